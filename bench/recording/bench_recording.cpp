// Recording the program's own mix while both decks play: the DJ console's two decks play 60 s mp3
// files through the deck library and the audio engine (rendering offline, one 256-frame period at
// a time, as the device callback would), in turns without recording and while the capture control
// records the speakers to MP3 at 192 kbps. Every run renders at the same pace
// (twenty times real time, and never more than a second ahead of the encoder), so the feed
// between them never overflows, and only the render calls are timed.
//
// Prints the encoder thread's CPU time as a share of one core over the recorded audio (target:
// under 5 %), and what a period costs the thread while recording against the same round's periods
// without (target: within 5 %). A period's CPU time is read around each render call; the clock's
// own cost (a system call, about as much as the period here) is measured in the same round and
// taken off both sides, so that the figure compares what the periods cost. Each round gives one
// change, its two sides' medians compared; the figure is the median round's change.
#include "bench/support/both_decks.h"
#include "bench/support/paired_runs.h"
#include "platform/audiocapture/audio_capture.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

using namespace kelvane;
using Clock = std::chrono::steady_clock;

namespace {

// The CPU time of this process's thread of that name, in seconds (0 when there is none).
double ThreadCpuSeconds(const char* name) {
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + "/comm"));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name)
            continue;
        QFile schedstat(tasks.filePath(tid + "/schedstat")); // nanoseconds on a CPU first
        if (schedstat.open(QIODevice::ReadOnly))
            return schedstat.readAll().split(' ').value(0).toDouble() / 1e9;
    }
    return 0;
}

// The calling thread's CPU time: what a period costs, without the time the machine's other work
// takes the core away.
double ThreadCpuNow() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double Median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// The medians of one side of a round: CPU and wall time of a period.
struct Side {
    double cpu = 0;
    double wall = 0;
};

// What reading the thread's CPU clock around nothing costs, the median of many reads.
double ClockCost() {
    std::vector<double> costs(4000);
    for (double& cost : costs) {
        const double start = ThreadCpuNow();
        cost = ThreadCpuNow() - start;
    }
    return Median(std::move(costs));
}

// Renders `seconds` of audio at twenty times real time, a pace at which the decoders are always
// ahead (an offline render waits for them, which would count in the period's cost otherwise).
// With a capture, it also waits until the encoder is at most a second behind. Neither wait is
// timed.
Side Render(audio::Engine& engine, double seconds, const audiocapture::AudioCapture* capture) {
    std::vector<float> period(2 * audio::kPeriodFrames);
    const long long periods = (long long)(seconds * audio::kSampleRate) / audio::kPeriodFrames;
    std::vector<double> cpu, wall;
    cpu.reserve(std::size_t(periods));
    wall.reserve(std::size_t(periods));
    const auto begin = Clock::now();
    for (long long i = 0; i < periods; ++i) {
        const auto wallStart = Clock::now();
        const double start = ThreadCpuNow();
        engine.render(period);
        cpu.push_back(ThreadCpuNow() - start);
        wall.push_back(std::chrono::duration<double>(Clock::now() - wallStart).count());
        if (i % 43 == 42) { // every quarter of a second
            const double rendered = double(i + 1) * audio::kPeriodFrames / audio::kSampleRate;
            std::this_thread::sleep_until(begin + std::chrono::duration<double>(rendered / 20));
            while (capture && capture->RecordedSeconds() < rendered - 1.0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return {Median(std::move(cpu)), Median(std::move(wall))};
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::printf("usage: bench_recording WORKDIR\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    bench::BothDecks both;
    if (!both.start(dir, KELVANE_BENCH_PROGRAM_DIR))
        return 1;
    audio::Engine& engine = both.engine;
    decks::DeckEngine& deck = both.deck;
    // Rounds of three seconds without and three seconds with a recording, one right after the
    // other, so that both sides of a round see the same machine: the rest of the machine's load
    // changes over a run.
    audiocapture::AudioCapture capture(engine);
    capture.setCaptureSpeaker(true);
    capture.setOutputFormat(audiocapture::OutputFormat::MP3);
    capture.setMP3BitRate(192);
    capture.setMP3SampleRate(44100);
    capture.setMP3Channels(2);
    capture.setVolume(1.0);
    constexpr int kRounds = 12;
    std::vector<double> clock, withoutCpu, withCpu, withoutWall, withWall, changes;
    double encoderCpu = 0, recorded = 0, lost = 0;
    for (int round = 0; round < kRounds; ++round) {
        const double clockCost = ClockCost();
        const Side without = Render(engine, 3, nullptr);
        capture.setOutputFile(dir.filePath(QStringLiteral("test%1.mp3").arg(round)));
        if (!capture.StartRecord()) {
            std::printf("cannot record: %s\n", qPrintable(capture.LastError()));
            return 1;
        }
        const Side with = Render(engine, 3, &capture);
        while (capture.RecordedSeconds() < 3 - 0.01)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        encoderCpu += ThreadCpuSeconds("kelvane-rec");
        capture.StopRecord();
        recorded += capture.RecordedSeconds();
        lost += capture.LostSeconds();
        clock.push_back(clockCost);
        withoutCpu.push_back(without.cpu - clockCost);
        withCpu.push_back(with.cpu - clockCost);
        withoutWall.push_back(without.wall);
        withWall.push_back(with.wall);
        changes.push_back(100.0 * (with.cpu - without.cpu) / (without.cpu - clockCost));
    }

    const double periodSeconds = double(audio::kPeriodFrames) / audio::kSampleRate;
    const bench::Spread offCpu = bench::SpreadOf(withoutCpu), onCpu = bench::SpreadOf(withCpu);
    const bench::Spread offWall = bench::SpreadOf(withoutWall), onWall = bench::SpreadOf(withWall);
    const double encoderShare = 100.0 * encoderCpu / recorded;
    std::printf("decks playing: %d and %d, underruns %llu, lost while recording %.3f s\n",
                deck.Decks[1].State, deck.Decks[2].State, static_cast<unsigned long long>(engine.underruns()),
                lost);
    const auto us = [](bench::Spread s) {
        return bench::Spread{1e6 * s.min, 1e6 * s.median};
    };
    std::printf("reading the CPU clock, median of a round: %s (taken off each period below)\n",
                qPrintable(bench::Describe(us(bench::SpreadOf(clock)), 2, " us")));
    std::printf("period CPU, median of a round, without recording: %s, of %.1f us\n",
                qPrintable(bench::Describe(us(offCpu), 2, " us")), 1e6 * periodSeconds);
    std::printf("period CPU, median of a round, while recording:   %s\n",
                qPrintable(bench::Describe(us(onCpu), 2, " us")));
    std::printf("period wall, clock reads included, median of a round, without: %s; recording: %s\n",
                qPrintable(bench::Describe(us(offWall), 2, " us")),
                qPrintable(bench::Describe(us(onWall), 2, " us")));
    const bench::Spread change = bench::SpreadOf(changes);
    std::printf("period CPU while recording against without, each round: %s, max %+.1f %%\n",
                qPrintable(bench::Describe(change, 1, " %")),
                *std::max_element(changes.begin(), changes.end()));
    std::printf("encoder thread: %.3f s of CPU for %.1f s of MP3 192 kbps\n", encoderCpu, recorded);
    deck.FreeBass();
    bench::PrintLastLine({bench::Verdict(QStringLiteral("recording: encoder"), encoderShare, 5,
                                         QStringLiteral("% of a core"), 2),
                          bench::Verdict(QStringLiteral("audio period against no recording (CPU)"),
                                         change.median, 5, QStringLiteral("%"), 2)});
    return 0;
}
