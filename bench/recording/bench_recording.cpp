// Recording the program's own mix while both decks play: the DJ console's two decks play 60 s mp3
// files through the deck library and the audio engine, in turns without recording and while the
// capture control records the speakers to MP3 at 192 kbps. Two runs, one after the other:
//   - the audio thread, on a real device: the engine's output opened through SDL's pulseaudio
//     driver on a private PulseAudio server with a null sink, as a desktop has one. Rounds of 3 s
//     without and 3 s with a recording, alternating which goes first; each side's CPU time of SDL's
//     device thread (schedstat, which counts SDL's and libpulse's work around the callback) over
//     the 256-frame periods its wall time holds (wall / 5.805 ms). Each round gives one change; the
//     figure is the median round's change (target: within 5 %), with the encoder thread's share
//     of a core beside it;
//   - the callback's own mix, offline: the engine rendering one 256-frame period at a time on this
//     thread, as the device callback would, at twenty times real time (never more than a second
//     ahead of the encoder, so the feed between them never overflows). A period's CPU time is read
//     around each render call; the clock's own cost (a system call, about as much as the period
//     here) is measured in the same round and taken off both sides. Each round gives one change,
//     its two sides' medians compared. This run also gives the encoder thread's CPU as a share of
//     one core over the recorded audio (target: under 5 %).
// The period target is judged on what recording adds per period (the offline run's change in µs,
// whose noise is a fraction of it) against the device thread's least disturbed period; the paired
// device rounds' own change and the callback's percentage are printed beside it.
#include "bench/support/both_decks.h"
#include "bench/support/paired_runs.h"
#include "platform/audiocapture/audio_capture.h"
#include "support/pulse_server.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>
#include <thread>
#include <vector>

using namespace kelvane;
using Clock = std::chrono::steady_clock;

namespace {

// The CPU time of this process's first thread whose name begins with `name`, in seconds (0 when
// there is none). SDL numbers its device threads ("SDLAudioP2").
double ThreadCpuSeconds(const char* name) {
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + "/comm"));
        if (!comm.open(QIODevice::ReadOnly) || !comm.readAll().startsWith(name))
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

// The capture control as the recording window sets it: the speakers to MP3 192 kbps, stereo.
void SetUp(audiocapture::AudioCapture& capture) {
    capture.setCaptureSpeaker(true);
    capture.setOutputFormat(audiocapture::OutputFormat::MP3);
    capture.setMP3BitRate(192);
    capture.setMP3SampleRate(44100);
    capture.setMP3Channels(2);
    capture.setVolume(1.0);
}

constexpr double kPeriodSeconds = double(audio::kPeriodFrames) / audio::kSampleRate;

// The figures of one run: the period's change while recording (median round, in % and in us), the
// least disturbed round's period without recording, and the encoder's share of a core.
struct Figures {
    double change = 0;
    double changeUs = 0;
    double periodUs = 0;
    double encoderShare = 0;
    bool noisy = false; // the rounds' changes spread wider than the median change
};

// The callback's own mix, rendered offline; see the top of the file.
std::optional<Figures> Offline(const QDir& dir) {
    bench::BothDecks both;
    if (!both.start(dir, KELVANE_BENCH_PROGRAM_DIR))
        return std::nullopt;
    audio::Engine& engine = both.engine;
    decks::DeckEngine& deck = both.deck;
    // Rounds of three seconds without and three seconds with a recording, one right after the
    // other, so that both sides of a round see the same machine: the rest of the machine's load
    // changes over a run.
    audiocapture::AudioCapture capture(engine);
    SetUp(capture);
    constexpr int kRounds = 12;
    std::vector<double> clock, withoutCpu, withCpu, withoutWall, withWall, changes, changesUs;
    double encoderCpu = 0, recorded = 0, lost = 0;
    for (int round = 0; round < kRounds; ++round) {
        const double clockCost = ClockCost();
        const Side without = Render(engine, 3, nullptr);
        capture.setOutputFile(dir.filePath(QStringLiteral("test%1.mp3").arg(round)));
        if (!capture.StartRecord()) {
            std::printf("cannot record: %s\n", qPrintable(capture.LastError()));
            return std::nullopt;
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
        changesUs.push_back(1e6 * (with.cpu - without.cpu));
    }

    const bench::Spread offCpu = bench::SpreadOf(withoutCpu), onCpu = bench::SpreadOf(withCpu);
    const bench::Spread offWall = bench::SpreadOf(withoutWall), onWall = bench::SpreadOf(withWall);
    std::printf("offline, the callback's own mix:\n");
    std::printf("decks playing: %d and %d, underruns %llu, lost while recording %.3f s\n",
                deck.Decks[1].State, deck.Decks[2].State, static_cast<unsigned long long>(engine.underruns()),
                lost);
    const auto us = [](bench::Spread s) {
        return bench::Spread{1e6 * s.min, 1e6 * s.median};
    };
    std::printf("reading the CPU clock, median of a round: %s (taken off each period below)\n",
                qPrintable(bench::Describe(us(bench::SpreadOf(clock)), 2, " us")));
    std::printf("period CPU, median of a round, without recording: %s, of %.1f us\n",
                qPrintable(bench::Describe(us(offCpu), 2, " us")), 1e6 * kPeriodSeconds);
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
    return Figures{change.median, bench::SpreadOf(changesUs).median, 1e6 * offCpu.min,
                   100.0 * encoderCpu / recorded};
}

// One side of a device round: the device thread's CPU and the wall time, in seconds, and the
// encoder thread's CPU (0 without a recording).
struct DeviceSide {
    double cpu = 0;
    double wall = 0;
    double encoder = 0;
};

DeviceSide Play(double seconds, audiocapture::AudioCapture* capture) {
    const double encoderStart = capture ? ThreadCpuSeconds("kelvane-rec") : 0;
    const double start = ThreadCpuSeconds("SDLAudioP");
    const auto wallStart = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double cpu = ThreadCpuSeconds("SDLAudioP") - start;
    const double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();
    return {cpu, wall, capture ? ThreadCpuSeconds("kelvane-rec") - encoderStart : 0};
}

// The audio thread on a real device; see the top of the file.
std::optional<Figures> RealDevice(const QDir& dir) {
    if (!testing::PulseServer::installed()) {
        std::printf("pulseaudio, pactl and parec are needed (scripts/setup.sh installs them)\n");
        return std::nullopt;
    }
    testing::PulseServer server(dir.filePath(QStringLiteral("server")));
    QDir().mkpath(dir.filePath(QStringLiteral("server")));
    QString error;
    if (!server.start(&error)) {
        std::printf("%s\n", qPrintable(error));
        return std::nullopt;
    }
    server.useInThisProcess();
    bench::BothDecks both(true);
    if (!both.start(dir, KELVANE_BENCH_PROGRAM_DIR))
        return std::nullopt;
    if (ThreadCpuSeconds("SDLAudioP") == 0) {
        std::printf("no SDL device thread found\n");
        return std::nullopt;
    }
    audiocapture::AudioCapture capture(both.engine);
    SetUp(capture);
    constexpr int kRounds = 12;
    std::vector<double> withoutUs, withUs, changes, changesUs;
    double encoderCpu = 0, encoderWall = 0, lost = 0;
    for (int round = 0; round < kRounds; ++round) {
        DeviceSide without, with;
        const auto recordSide = [&] {
            capture.setOutputFile(dir.filePath(QStringLiteral("device%1.mp3").arg(round)));
            if (!capture.StartRecord()) {
                std::printf("cannot record: %s\n", qPrintable(capture.LastError()));
                return false;
            }
            with = Play(3, &capture);
            capture.StopRecord();
            lost += capture.LostSeconds();
            return true;
        };
        if (round % 2 == 0) {
            without = Play(3, nullptr);
            if (!recordSide())
                return std::nullopt;
        } else {
            if (!recordSide())
                return std::nullopt;
            without = Play(3, nullptr);
        }
        // Per 256-frame period of audio time: the wall time the side lasted over 5.805 ms.
        const double off = without.cpu / (without.wall / kPeriodSeconds);
        const double on = with.cpu / (with.wall / kPeriodSeconds);
        withoutUs.push_back(1e6 * off);
        withUs.push_back(1e6 * on);
        changes.push_back(100.0 * (on - off) / off);
        changesUs.push_back(1e6 * (on - off));
        encoderCpu += with.encoder;
        encoderWall += with.wall;
    }
    const bench::Spread change = bench::SpreadOf(changes), changeUs = bench::SpreadOf(changesUs);
    const bench::Spread off = bench::SpreadOf(withoutUs), on = bench::SpreadOf(withUs);
    const double maxChange = *std::max_element(changes.begin(), changes.end());
    std::printf(
        "real device, SDL's device thread (pulseaudio, null sink), periods from wall time / %.3f ms:\n",
        1e3 * kPeriodSeconds);
    std::printf("decks playing: %d and %d, underruns %llu (device %llu), lost while recording %.3f s\n",
                both.deck.Decks[1].State, both.deck.Decks[2].State,
                static_cast<unsigned long long>(both.engine.underruns()),
                static_cast<unsigned long long>(both.engine.deviceUnderruns()), lost);
    std::printf("device buffer %d frames\n", both.engine.deviceFrames());
    std::printf("thread CPU per period, each round, without recording: %s\n",
                qPrintable(bench::Describe(off, 2, " us")));
    std::printf("thread CPU per period, each round, while recording:   %s\n",
                qPrintable(bench::Describe(on, 2, " us")));
    std::printf("change while recording, each round: %s, max %+.1f %%; %s, max %+.2f us\n",
                qPrintable(bench::Describe(change, 1, " %")), maxChange,
                qPrintable(bench::Describe(changeUs, 2, " us")),
                *std::max_element(changesUs.begin(), changesUs.end()));
    std::printf("the least disturbed rounds (the minimums) while recording against without: %+.1f %%\n",
                100.0 * (on.min - off.min) / off.min);
    if (maxChange - change.min > std::abs(change.median))
        std::printf("the rounds' changes spread wider (%.1f points) than the median change: too noisy to "
                    "judge the effect itself\n",
                    maxChange - change.min);
    const double encoderShare = 100.0 * encoderCpu / encoderWall;
    std::printf("encoder thread: %.3f s of CPU in %.1f s of recording, %.2f %% of a core\n", encoderCpu,
                encoderWall, encoderShare);
    both.deck.FreeBass();
    return Figures{change.median, changeUs.median, off.min, encoderShare,
                   maxChange - change.min > std::abs(change.median)};
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::printf("usage: bench_recording WORKDIR\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    const auto offline = Offline(dir);
    if (!offline)
        return 1;
    const auto device = RealDevice(dir);
    if (!device)
        return 1;
    // The paired device rounds swing by tens of per cent, far more than the recording adds; what it
    // adds is measured offline, where the noise is a fraction of it, and set against the device
    // thread's least disturbed period (the smallest, so the share is not understated).
    const double added = 100.0 * offline->changeUs / device->periodUs;
    std::printf("what recording adds to the audio thread's period: %.2f us (offline) of the device "
                "thread's %.1f us (its least disturbed round) = %+.2f %%\n",
                offline->changeUs, device->periodUs, added);
    const QString beside = QStringLiteral(" (%1 us of %2 us; paired device rounds %3 %%4; the callback's "
                                          "own mix alone, offline, %5 %)")
                               .arg(offline->changeUs, 0, 'f', 2)
                               .arg(device->periodUs, 0, 'f', 1)
                               .arg(device->change, 0, 'f', 1)
                               .arg(device->noisy ? QStringLiteral(", too noisy to judge") : QString())
                               .arg(offline->change, 0, 'f', 1);
    bench::PrintLastLine({bench::Verdict(QStringLiteral("recording: encoder"), offline->encoderShare, 5,
                                         QStringLiteral("% of a core"), 2),
                          bench::Verdict(QStringLiteral("audio thread's period against no recording"), added,
                                         5, QStringLiteral("%"), 2) +
                              beside});
    return 0;
}
