// Resident memory of the real program with two 10-minute mp3 loaded on the decks: app::Program as
// the entry builds it, the whole window up on the display the caller gives, its sound on a private
// PulseAudio server. The songs go onto the decks through the deck panel's own operations (added to
// each deck's list, then played, as a double-click or PLAY does), and the figure is read once both
// decks know their exact length and have played for a few seconds: VmRSS, with its parts (the
// process's own memory, file pages, memory shared with the display server) and VmHWM (the most it
// has been) beside it, from /proc/self/status. At "window up" the program's own executable is
// started beside it and measured alike, to show the two agree.
//
// The files are made by a separate run ("make"), so that the encoder's memory is not counted.
//
// usage: bench_memory make <work folder>
//        bench_memory measure <work folder>
#include "bench/support/first_frame_launch.h"
#include "bench/support/paired_runs.h"
#include "bench/support/proc_stats.h"
#include "bench/support/program_run.h"
#include "support/audio_fixtures.h"

#include <QCoreApplication>
#include <QDir>

#include <unistd.h>

#include <cstdio>

using namespace kelvane;

namespace {

const QString kDeck1 = QStringLiteral("Deck One - Ten Minutes.mp3");
const QString kDeck2 = QStringLiteral("Deck Two - Ten Minutes.mp3");

int make(const QDir& dir) {
    const bool ok =
        testing::encodeMp3(dir.filePath(kDeck1), {.seconds = 600, .amplitude = 0.3, .noiseFrom = 300},
                           testing::Mp3Mode::Cbr128) &&
        testing::encodeMp3(dir.filePath(kDeck2), {.seconds = 600, .frequency = 220, .noiseFrom = 120},
                           testing::Mp3Mode::VbrWithoutXing);
    std::printf("two 10-minute mp3 %s\n", ok ? "written" : "could not be written");
    return ok ? 0 : 1;
}

void printMemory(const char* when, const bench::ResidentMemory& m) {
    std::printf("%s: VmRSS %.1f MB (own %.1f, files %.1f, shared with the display %.1f), VmHWM %.1f MB\n",
                when, double(m.rssKb) / 1024, double(m.anonKb) / 1024, double(m.fileKb) / 1024,
                double(m.shmemKb) / 1024, double(m.hwmKb) / 1024);
}

// The program's own executable, started beside this process on the same display and sound server
// and measured at the same point (its first frame and 3 s), so that the figures of app::Program
// built here can be read as the executable's: its resident memory and its shared libraries.
bool checkAgainstExecutable(const QDir& dir, const bench::ResidentMemory& here) {
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/kelvane");
    const auto launch = bench::FirstFrameLaunch::Start(program, dir.filePath(QStringLiteral("kelvane.txt")));
    if (!launch) {
        std::printf("%s painted no first frame within 30 s\n", qPrintable(program));
        return false;
    }
    bench::RunEventLoop(3000);
    const auto there = bench::MemoryOf(launch->pid());
    if (!there)
        return false;
    std::printf(
        "  the program's executable beside it, window up, nothing loaded: VmRSS %.1f MB (%.1f MB here), "
        "%d shared libraries (%d here)\n",
        double(there->rssKb) / 1024, double(here.rssKb) / 1024, bench::SharedLibraryCount(launch->pid()),
        bench::SharedLibraryCount(getpid()));
    return true;
}

int measure(bench::ProgramRun& run, const QDir& dir) {
    bench::RunEventLoop(3000); // the start-up's timers and first ticks
    const auto windowUp = bench::MemoryOf(getpid());
    decks::DjConsole* console = run.form().djConsole();
    decks::DeckEngine* engine = run.form().services().decks;
    if (!windowUp || !console || !engine) {
        std::printf("no DJ console (the decks' library did not load) or no /proc/self/status\n");
        return 1;
    }
    printMemory("window up, nothing loaded", *windowUp);
    if (!checkAgainstExecutable(dir, *windowUp))
        return 1;

    decks::DeckPanel& panel = console->panel();
    panel.AddtoList(1, dir.filePath(kDeck1));
    panel.AddtoList(2, dir.filePath(kDeck2));
    panel.PlayFile(1, 1);
    panel.PlayFile(2, 1);
    if (!bench::RunEventLoopUntil(
            [&] { return !engine->DeckLengthPending(1) && !engine->DeckLengthPending(2); }, 60000)) {
        std::printf("the decks did not learn their lengths within 60 s\n");
        return 1;
    }
    bench::RunEventLoop(5000); // both playing, the readouts, analysers and meter running
    const auto loaded = bench::MemoryOf(getpid());
    if (!loaded)
        return 1;
    std::printf("deck lengths %d s and %d s, decks playing: %d and %d\n", engine->DeckLength(1),
                engine->DeckLength(2), engine->Decks[1].State, engine->Decks[2].State);
    printMemory("two 10-minute mp3 on the decks", *loaded);
    bench::PrintLastLine({bench::Verdict(QStringLiteral("resident memory, two 10-minute decks loaded"),
                                         double(loaded->rssKb) / 1024, 80, QStringLiteral(" MB"), 1) +
                          QStringLiteral(" (VmHWM %1 MB)").arg(double(loaded->hwmKb) / 1024, 0, 'f', 1)});
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return bench::ProgramBenchMain(argc, argv, "bench_memory", make, measure);
}
