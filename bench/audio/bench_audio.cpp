// Audio benchmarks. Subcommands, each given a work folder:
//   make DIR     writes the files the others use (60 s mp3 x2 and wav, 10-minute mp3 x2)
//   render DIR   offline render of 60 s of two mp3 voices and one wav voice, against
//                `ffmpeg -threads 1 -i FILE -f null -` on the same files; prints the time ratio
//   mixcost DIR  the cost of mixing one 256-frame period of six voices, as a share of the period
//   memory DIR   resident memory after two media players have each loaded a 10-minute mp3
// Each prints its figure on its last line.
#include "audio/engine.h"
#include "platform/mediaplayer/media_player.h"
#include "support/audio_fixtures.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace kelvane::audio;
namespace fx = kelvane::testing;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

int make(const QDir& dir) {
    const fx::Tone song{.seconds = 60, .frequency = 440, .amplitude = 0.3, .noiseFrom = 20};
    bool ok = fx::encodeMp3(dir.filePath("a.mp3"), song, fx::Mp3Mode::Cbr128);
    ok = ok && fx::encodeMp3(dir.filePath("b.mp3"), {.seconds = 60, .frequency = 330, .noiseFrom = 30},
                             fx::Mp3Mode::VbrWithoutXing);
    ok = ok && fx::writeSineWav(dir.filePath("c.wav"), {.seconds = 60, .frequency = 550});
    ok = ok &&
         fx::encodeMp3(dir.filePath("long1.mp3"), {.seconds = 600, .noiseFrom = 300}, fx::Mp3Mode::Cbr128);
    ok = ok && fx::encodeMp3(dir.filePath("long2.mp3"), {.seconds = 600, .frequency = 220},
                             fx::Mp3Mode::VbrWithoutXing);
    std::printf("fixtures %s\n", ok ? "written" : "FAILED");
    return ok ? 0 : 1;
}

int render(const QDir& dir) {
    const QStringList files = {dir.filePath("a.mp3"), dir.filePath("b.mp3"), dir.filePath("c.wav")};
    double ffmpeg = 1e9;
    for (int run = 0; run < 3; ++run) {
        const auto start = Clock::now();
        for (const QString& f : files) {
            const QByteArray cmd = "ffmpeg -nostdin -hide_banner -loglevel error -threads 1 -i '" +
                                   QFile::encodeName(f) + "' -f null -";
            if (std::system(cmd.constData()) != 0) {
                std::printf("ffmpeg failed\n");
                return 1;
            }
        }
        ffmpeg = std::min(ffmpeg, seconds(start));
    }
    double ours = 1e9;
    double oursCpu = 1e9;
    for (int run = 0; run < 3; ++run) {
        const double cpu0 = cpuSeconds();
        const auto start = Clock::now();
        {
            Engine engine(Engine::Options{.openDevice = false});
            for (const QString& f : files) {
                Voice* v = engine.createVoice(f);
                if (!v->open(f)) {
                    std::printf("cannot open %s\n", qPrintable(f));
                    return 1;
                }
                v->play();
            }
            std::vector<float> block(2 * 4096);
            for (long long done = 0; done < 60LL * kSampleRate; done += 4096) {
                engine.render(block);
            }
        }
        ours = std::min(ours, seconds(start));
        oursCpu = std::min(oursCpu, cpuSeconds() - cpu0);
    }
    std::printf("ffmpeg -threads 1, three files one after the other: %.3f s\n", ffmpeg);
    std::printf("offline render of 60 s, three voices: %.3f s wall, %.3f s cpu (cpu ratio %.2f)\n", ours,
                oursCpu, oursCpu / ffmpeg);
    std::printf("render ratio (wall, target <= 1.15): %.2f\n", ours / ffmpeg);
    return 0;
}

int mixcost(const QDir& dir) {
    Engine engine(Engine::Options{.openDevice = false});
    const QStringList files = {"a.mp3", "b.mp3", "c.wav", "a.mp3", "b.mp3", "c.wav"};
    for (const QString& f : files) {
        Voice* v = engine.createVoice(f);
        if (!v->open(dir.filePath(f))) {
            return 1;
        }
        v->setLoop(true);
        v->setPan(0.3f);
        v->setVolume(0.7f);
        v->play();
    }
    std::vector<float> period(2 * kPeriodFrames);
    for (int i = 0; i < 200; ++i) {
        engine.render(period); // fills the rings
    }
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
    for (double t : times) {
        sum += t;
    }
    const double periodSeconds = double(kPeriodFrames) / kSampleRate;
    const double mean = sum / periods;
    std::printf("six voices, 256-frame period (%.2f ms): mean %.1f us, median %.1f us, 99th %.1f us\n",
                periodSeconds * 1e3, mean * 1e6, times[periods / 2] * 1e6, times[periods * 99 / 100] * 1e6);
    std::printf("underruns: %llu\n", static_cast<unsigned long long>(engine.underruns()));
    std::printf("mixing cost share of the period (target < 10%%): %.2f%%\n", 100.0 * mean / periodSeconds);
    return 0;
}

long residentKb() {
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').first().toLong();
        }
    }
    return -1;
}

int memory(const QDir& dir) {
    const long before = residentKb();
    Engine engine(Engine::Options{.openDevice = false});
    kelvane::mediaplayer::MediaPlayer one(engine, "Media");
    kelvane::mediaplayer::MediaPlayer two(engine, "WindowsMediaPlayer1");
    one.setURL(dir.filePath("long1.mp3"));
    two.setURL(dir.filePath("long2.mp3"));
    std::vector<float> block(2 * 4096);
    for (int i = 0; i < 20; ++i) {
        engine.render(block); // both lengths are known once playback has begun
    }
    two.controls.setCurrentPosition(450);
    engine.render(block);
    const long after = residentKb();
    std::printf("lengths %.2f s and %.2f s\n", one.currentMedia.duration(), two.currentMedia.duration());
    std::printf("resident before the engine %.1f MB\n", before / 1024.0);
    std::printf("resident memory with two 10-minute mp3s loaded (target <= 120 MB): %.1f MB\n",
                after / 1024.0);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s make|render|mixcost|memory DIR\n", argv[0]);
        return 2;
    }
    const QString what = QString::fromLocal8Bit(argv[1]);
    const QDir dir(QString::fromLocal8Bit(argv[2]));
    if (what == "make") {
        return make(dir);
    }
    if (what == "render") {
        return render(dir);
    }
    if (what == "mixcost") {
        return mixcost(dir);
    }
    if (what == "memory") {
        return memory(dir);
    }
    return 2;
}
