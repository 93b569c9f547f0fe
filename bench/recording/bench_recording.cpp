// Recording the program's own mix while both decks play: the DJ console's two decks play 60 s mp3
// files through the deck library and the audio engine (rendering offline, one 256-frame period at
// a time, as the device callback would), in turns without recording and while the capture control
// records the speakers to MP3 at 192 kbps. Every run renders at the same pace
// (twenty times real time, and never more than a second ahead of the encoder), so the feed
// between them never overflows, and only the render calls are timed.
//
// Prints the encoder thread's CPU time as a share of one core over the recorded audio (target:
// under 5 %), and the median CPU cost of a period while recording against the median without
// (target: within 5 %).
#include "bench/support/both_decks.h"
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

// Renders `seconds` of audio at twenty times real time, a pace at which the decoders are always
// ahead (an offline render waits for them, which would count in the period's cost otherwise);
// adds each period's CPU cost to costs. With a capture, it also waits until the encoder is at most
// a second behind. Neither wait is timed.
void Render(audio::Engine& engine, double seconds, const audiocapture::AudioCapture* capture,
            std::vector<double>& costs) {
    std::vector<float> period(2 * audio::kPeriodFrames);
    const long long periods = (long long)(seconds * audio::kSampleRate) / audio::kPeriodFrames;
    const auto begin = Clock::now();
    for (long long i = 0; i < periods; ++i) {
        const double start = ThreadCpuNow();
        engine.render(period);
        costs.push_back(ThreadCpuNow() - start);
        if (i % 43 == 42) { // every quarter of a second
            const double rendered = double(i + 1) * audio::kPeriodFrames / audio::kSampleRate;
            std::this_thread::sleep_until(begin + std::chrono::duration<double>(rendered / 20));
            while (capture && capture->RecordedSeconds() < rendered - 1.0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

double Median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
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
    std::vector<double> without, with;
    // Six rounds of three seconds without and three seconds with a recording, so that both see the
    // same machine: the rest of the machine's load changes over a run.
    audiocapture::AudioCapture capture(engine);
    capture.setCaptureSpeaker(true);
    capture.setOutputFormat(audiocapture::OutputFormat::MP3);
    capture.setMP3BitRate(192);
    capture.setMP3SampleRate(44100);
    capture.setMP3Channels(2);
    capture.setVolume(1.0);
    double encoderCpu = 0, recorded = 0, lost = 0;
    for (int round = 0; round < 6; ++round) {
        Render(engine, 3, nullptr, without);
        capture.setOutputFile(dir.filePath(QStringLiteral("test%1.mp3").arg(round)));
        if (!capture.StartRecord()) {
            std::printf("cannot record: %s\n", qPrintable(capture.LastError()));
            return 1;
        }
        Render(engine, 3, &capture, with);
        while (capture.RecordedSeconds() < 3 - 0.01)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        encoderCpu += ThreadCpuSeconds("kelvane-rec");
        capture.StopRecord();
        recorded += capture.RecordedSeconds();
        lost += capture.LostSeconds();
    }

    const double periodSeconds = double(audio::kPeriodFrames) / audio::kSampleRate;
    const auto mean = [](const std::vector<double>& v) {
        double sum = 0;
        for (double x : v)
            sum += x;
        return sum / double(v.size());
    };
    const double encoderShare = 100.0 * encoderCpu / recorded;
    const double periodChange = 100.0 * (Median(with) - Median(without)) / Median(without);
    std::printf("decks playing: %d and %d, underruns %llu, lost while recording %.3f s\n",
                deck.Decks[1].State, deck.Decks[2].State, static_cast<unsigned long long>(engine.underruns()),
                lost);
    std::printf("period CPU without recording: median %.2f us, mean %.2f us, of %.1f us\n",
                1e6 * Median(without), 1e6 * mean(without), 1e6 * periodSeconds);
    std::printf("period CPU while recording:   median %.2f us, mean %.2f us\n", 1e6 * Median(with),
                1e6 * mean(with));
    std::printf("encoder thread: %.3f s of CPU for %.1f s of MP3 192 kbps\n", encoderCpu, recorded);
    deck.FreeBass();
    std::printf(
        "recording: encoder %.2f%% of a core (target < 5%%), audio period %+.2f%% against no recording "
        "(median CPU, target within 5%%)\n",
        encoderShare, periodChange);
    return 0;
}
