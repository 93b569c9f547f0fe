// The DJ console's running cost: both decks playing 60 s mp3 files through the deck library and the
// audio engine (rendering offline, one 256-frame period at a time, as the device callback would),
// while the console's UI work runs every 100 ms of audio: the readouts timer, the fade step and
// the spectrum analysers (both decks' spectrum reads and bar drawing), each followed by painting.
//
// Prints the audio side's cost per period and the UI side's cost per second of audio, each as a
// share (targets: under 10 % and under 2 %). The render figure includes the offline readiness
// check, so it is an upper bound of the callback's cost.
#include "bench/support/both_decks.h"
#include "bench/support/paired_runs.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <vector>

using namespace kelvane;
using Clock = std::chrono::steady_clock;

namespace {

double Since(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::printf("usage: bench_decks WORKDIR\n");
        return 2;
    }
    bench::BothDecks both;
    if (!both.start(QDir(QString::fromLocal8Bit(argv[1])), KELVANE_BENCH_PROGRAM_DIR))
        return 1;
    audio::Engine& engine = both.engine;
    decks::DeckEngine& deck = both.deck;
    decks::DjConsole& console = *both.console;
    decks::DeckPanel& panel = console.panel();
    both.window.show();
    QApplication::processEvents();
    std::vector<float> period(2 * audio::kPeriodFrames);

    const long long frames = 50LL * audio::kSampleRate; // inside the 60 s, before the end step
    const long long tickFrames = audio::kSampleRate / 10;
    double audioSeconds = 0, uiSeconds = 0;
    long long periods = 0, ticks = 0, nextTick = 0;
    for (long long done = 0; done < frames; done += audio::kPeriodFrames) {
        const auto start = Clock::now();
        engine.render(period);
        audioSeconds += Since(start);
        ++periods;
        if (done >= nextTick) {
            nextTick += tickFrames;
            const auto ui = Clock::now();
            panel.Timer150().fire();
            console.SFader().TimeDJ().fire();
            console.analyzers().Timer200().fire();
            QApplication::processEvents(); // the analysers' and readouts' repaint
            uiSeconds += Since(ui);
            ++ticks;
        }
    }
    const double periodSeconds = double(audio::kPeriodFrames) / audio::kSampleRate;
    const double audioShare = 100.0 * (audioSeconds / double(periods)) / periodSeconds;
    const double uiShare = 100.0 * uiSeconds / (double(frames) / audio::kSampleRate);
    std::printf("decks playing: %d and %d, underruns %llu\n", deck.Decks[1].State, deck.Decks[2].State,
                static_cast<unsigned long long>(engine.underruns()));
    std::printf("audio: %lld periods, mean %.1f us of %.1f us (target < 10%%)\n", periods,
                1e6 * audioSeconds / double(periods), 1e6 * periodSeconds);
    std::printf("UI: %lld ticks of 100 ms, mean %.1f us each (target < 2%% of a second)\n", ticks,
                1e6 * uiSeconds / double(ticks));
    deck.FreeBass();
    bench::PrintLastLine(
        {bench::Verdict(QStringLiteral("decks, audio"), audioShare, 10, QStringLiteral("% of a period"), 2),
         bench::Verdict(QStringLiteral("decks, UI"), uiShare, 2, QStringLiteral("% of a second"), 2)});
    return 0;
}
