// The audio engine's costs, with its peer measured in the same run:
//   - the offline render of 60 s of four mp3 voices (the two decks, the jukebox, one effect) against
//     ffmpeg's bare decode of the same four files. Both sides count CPU time, user + system, of
//     every thread: the engine's process from before the engine is made until it has ended (its
//     workers joined), ffmpeg's own "-benchmark" figures for its decode alone (they leave out its
//     start-up and the opening of the file). Wall time is printed beside it. The two sides run in
//     pairs, one after the other, so that a busy machine weighs on both.
//   - the cost of mixing one 256-frame period of six voices, as a share of the period.
//
// usage: bench_audio WORKDIR [pairs]   (WORKDIR gets the mp3 files; 7 pairs by default)
//        bench_audio --render-once WORKDIR   one engine render of the files already made there and
//                                             nothing else, for a profiler
#include "audio/engine.h"
#include "bench/support/paired_runs.h"
#include "support/audio_fixtures.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

using namespace kelvane;
using namespace kelvane::audio;
namespace fx = kelvane::testing;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRenderSeconds = 60;

struct Cost {
    double cpu = 0;  // user + system, seconds
    double wall = 0; // seconds
};

double seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// User + system time of this process: every thread, those that have ended included.
double processCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The two decks' songs, the jukebox's and an effect's: CBR and VBR without a Xing header (whose
// exact length needs the pass over the packets), each with noise from some point on so that the
// encoder's bit rate moves.
const QStringList kFiles = {QStringLiteral("deck1.mp3"), QStringLiteral("deck2.mp3"),
                            QStringLiteral("jukebox.mp3"), QStringLiteral("effect.mp3")};

bool makeFiles(const QDir& dir) {
    const double s = kRenderSeconds;
    return fx::encodeMp3(dir.filePath(kFiles[0]),
                         {.seconds = s, .frequency = 440, .amplitude = 0.3, .noiseFrom = 20},
                         fx::Mp3Mode::Cbr128) &&
           fx::encodeMp3(dir.filePath(kFiles[1]), {.seconds = s, .frequency = 330, .noiseFrom = 30},
                         fx::Mp3Mode::VbrWithoutXing) &&
           fx::encodeMp3(dir.filePath(kFiles[2]),
                         {.seconds = s, .frequency = 550, .amplitude = 0.4, .noiseFrom = 10},
                         fx::Mp3Mode::Cbr128) &&
           fx::encodeMp3(dir.filePath(kFiles[3]),
                         {.seconds = s, .frequency = 660, .amplitude = 0.2, .noiseFrom = 0},
                         fx::Mp3Mode::VbrWithoutXing);
}

// ffmpeg decoding the four files to nothing, one thread, one file after the other; its own
// "bench: utime=... stime=... rtime=..." line for each, summed.
std::optional<Cost> ffmpegDecode(const QDir& dir) {
    static const QRegularExpression bench(
        QStringLiteral("bench: utime=([0-9.]+)s stime=([0-9.]+)s rtime=([0-9.]+)s"));
    Cost total;
    for (const QString& name : kFiles) {
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"), QStringLiteral("-nostats"),
                      QStringLiteral("-threads"), QStringLiteral("1"), QStringLiteral("-benchmark"),
                      QStringLiteral("-i"), dir.filePath(name), QStringLiteral("-f"), QStringLiteral("null"),
                      QStringLiteral("-")});
        if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0)
            return std::nullopt;
        const auto m = bench.match(QString::fromLocal8Bit(ffmpeg.readAllStandardError()));
        if (!m.hasMatch())
            return std::nullopt;
        total.cpu += m.captured(1).toDouble() + m.captured(2).toDouble();
        total.wall += m.captured(3).toDouble();
    }
    return total;
}

// The engine rendering 60 s of the four files offline: made, the files opened and played, the
// render, the engine ended.
std::optional<Cost> engineRender(const QDir& dir, unsigned long long* underruns) {
    const double cpu0 = processCpuSeconds();
    const auto start = Clock::now();
    {
        Engine engine(Engine::Options{.openDevice = false});
        for (const QString& name : kFiles) {
            Voice* v = engine.createVoice(name);
            if (!v || !v->open(dir.filePath(name)))
                return std::nullopt;
            v->play();
        }
        std::vector<float> block(2 * 4096);
        for (long long done = 0; done < kRenderSeconds * static_cast<long long>(kSampleRate); done += 4096)
            engine.render(block);
        *underruns = engine.underruns();
    }
    return Cost{processCpuSeconds() - cpu0, seconds(start)};
}

std::optional<QString> render(const QDir& dir, int pairs) {
    unsigned long long underruns = 0;
    // One unmeasured run of each first: the files in the page cache, the libraries bound.
    if (!ffmpegDecode(dir) || !engineRender(dir, &underruns)) {
        std::printf("render: ffmpeg or the engine could not decode the files\n");
        return std::nullopt;
    }
    std::vector<double> oursCpu, oursWall, peerCpu, peerWall, ratios;
    for (int pair = 0; pair < pairs; ++pair) {
        std::optional<Cost> ours, peer;
        // Which side goes first alternates, so that neither always runs on a machine the other warmed.
        if (pair % 2 == 0) {
            peer = ffmpegDecode(dir);
            ours = engineRender(dir, &underruns);
        } else {
            ours = engineRender(dir, &underruns);
            peer = ffmpegDecode(dir);
        }
        if (!ours || !peer) {
            std::printf("render: a run failed\n");
            return std::nullopt;
        }
        oursCpu.push_back(ours->cpu);
        oursWall.push_back(ours->wall);
        peerCpu.push_back(peer->cpu);
        peerWall.push_back(peer->wall);
        ratios.push_back(ours->cpu / peer->cpu);
        std::printf("pair %d: engine %.3f s CPU (%.3f s wall), ffmpeg %.3f s CPU (%.3f s wall): %.2fx\n",
                    pair + 1, ours->cpu, ours->wall, peer->cpu, peer->wall, ratios.back());
    }
    const bench::Spread ourCpu = bench::SpreadOf(oursCpu), theirCpu = bench::SpreadOf(peerCpu);
    std::printf("engine, 60 s render of four mp3 voices: CPU %s, wall %s, underruns %llu\n",
                qPrintable(bench::Describe(ourCpu, 3, "s")),
                qPrintable(bench::Describe(bench::SpreadOf(oursWall), 3, "s")), underruns);
    std::printf("ffmpeg -threads 1, decode of the same four files: CPU %s, wall %s\n",
                qPrintable(bench::Describe(theirCpu, 3, "s")),
                qPrintable(bench::Describe(bench::SpreadOf(peerWall), 3, "s")));
    std::printf("CPU ratio: of the minimums %.2fx, of the medians %.2fx, per pair %s\n",
                ourCpu.min / theirCpu.min, ourCpu.median / theirCpu.median,
                qPrintable(bench::Describe(bench::SpreadOf(ratios), 2, "x")));
    return bench::Verdict(QStringLiteral("render CPU against ffmpeg's decode"), ourCpu.min / theirCpu.min,
                          1.3, QStringLiteral("x"), 2);
}

std::optional<QString> mixcost(const QDir& dir) {
    Engine engine(Engine::Options{.openDevice = false});
    for (const QString& name : kFiles + kFiles.mid(0, 2)) {
        Voice* v = engine.createVoice(name);
        if (!v || !v->open(dir.filePath(name)))
            return std::nullopt;
        v->setLoop(true);
        v->setPan(0.3f);
        v->setVolume(0.7f);
        v->play();
    }
    std::vector<float> period(2 * kPeriodFrames);
    for (int i = 0; i < 200; ++i)
        engine.render(period); // fills the rings
    // render() of one period with the frames ready is the device callback's work plus the offline
    // readiness check, so this figure is an upper bound of the callback's cost.
    const int periods = 20000;
    std::vector<double> times;
    times.reserve(periods);
    for (int i = 0; i < periods; ++i) {
        const auto start = Clock::now();
        engine.render(period);
        times.push_back(seconds(start));
    }
    std::sort(times.begin(), times.end());
    double sum = 0;
    for (double t : times)
        sum += t;
    const double periodSeconds = double(kPeriodFrames) / kSampleRate;
    const double mean = sum / periods;
    std::printf("six voices, 256-frame period (%.2f ms): mean %.1f us, median %.1f us, 99th %.1f us, "
                "underruns %llu\n",
                periodSeconds * 1e3, mean * 1e6, times[periods / 2] * 1e6, times[periods * 99 / 100] * 1e6,
                static_cast<unsigned long long>(engine.underruns()));
    return bench::Verdict(QStringLiteral("mixing six voices"), 100.0 * mean / periodSeconds, 10,
                          QStringLiteral("% of a period"), 2);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--render-once") {
        unsigned long long underruns = 0;
        return engineRender(QDir(QString::fromLocal8Bit(argv[2])), &underruns) ? 0 : 1;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s WORKDIR [pairs]\n", argv[0]);
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    const int pairs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    if (!makeFiles(dir)) {
        std::printf("cannot write the mp3 files in %s\n", argv[1]);
        return 1;
    }
    const auto renderVerdict = render(dir, pairs);
    const auto mixVerdict = mixcost(dir);
    if (!renderVerdict || !mixVerdict)
        return 1;
    bench::PrintLastLine({*renderVerdict, *mixVerdict});
    return 0;
}
