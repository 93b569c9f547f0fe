// Start-up from exec to the first painted frame: the program's own executable, as a user starts it,
// against a bare Qt Widgets window of the same size (bench_bare_window), on the display the caller
// gives. Each launch gets the write end of a pipe in KELVANE_FIRST_FRAME_FD (the program's measuring
// hook, app/first_frame_hook.h) and is timed from just before it is spawned until its byte arrives;
// then its CPU time so far and the shared libraries it has mapped are read and it is killed (so the program
// writes no files). The program's sound goes to a private PulseAudio server, and both run on the session
// bus run.sh gives them, as on a desktop. The two run in pairs, the order alternating, after one
// unmeasured launch of each.
//
// The program keeps its dashboard's drawing for the screen's size in its cache folder (XDG_CACHE_HOME,
// private to the launches), and the unmeasured launch fills it: the measured pairs, and the verdict,
// are a user's every start but the first. That first start is shown beside them: pairs in which the
// cache folder is removed before the program's launch (printed, not the verdict); so are pairs without
// the session bus.
//
// usage: bench_startup <program> <bare window> <work folder> [pairs]
#include "bench/support/first_frame_launch.h"
#include "bench/support/paired_runs.h"
#include "bench/support/proc_stats.h"
#include "platform/files/native_path.h"
#include "support/pulse_server.h"

#include <QCoreApplication>
#include <QDir>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

using namespace kelvane;

namespace {

struct Launch {
    double ms = 0;
    double cpuMs = 0; // user + system of every thread until the first frame
    int libraries = 0;
};

// Launches `program` until its first frame (at most 30 s), reads its CPU so far and its libraries,
// and ends it.
std::optional<Launch> launchOnce(const QString& program, const QString& stderrFile) {
    std::optional<Launch> launch;
    if (const auto run = bench::FirstFrameLaunch::Start(program, stderrFile)) {
        launch = Launch{run->msToFirstFrame(),
                        1000 * bench::ProcessCpu(run->pid()).value_or(bench::CpuTimes{}).total(),
                        bench::SharedLibraryCount(run->pid())};
    }
    usleep(300000); // the display forgets the window before the next launch
    return launch;
}

// The cache folder the launches share, emptied: the program's next launch starts without its cache.
void RemoveCache() {
    const QString folder = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!folder.isEmpty())
        QDir(folder).removeRecursively();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_startup <program> <bare window> <work folder> [pairs]\n");
        return 2;
    }
    const QString program = files::PathFromNative(argv[1]), bare = files::PathFromNative(argv[2]);
    const QDir work(files::PathFromNative(argv[3]));
    const int pairs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 7;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "no DISPLAY: it runs on the display its caller gives\n");
        return 1;
    }
    if (qEnvironmentVariableIsEmpty("XDG_CACHE_HOME")) {
        std::fprintf(stderr, "no XDG_CACHE_HOME: the launches' cache folder is set by run.sh\n");
        return 1;
    }
    testing::PulseServer server(work.filePath(QStringLiteral("server")));
    QString error;
    if (!testing::PulseServer::installed() || !server.start(&error)) {
        std::fprintf(stderr, "no sound server: %s\n", qPrintable(error));
        return 1;
    }
    server.useInThisProcess(); // inherited by both launches; the bare window makes no sound
    const QString log = work.filePath(QStringLiteral("stderr.txt"));

    std::vector<double> ours, peer, ratios, ourCpu, peerCpu;
    int ourLibraries = 0, peerLibraries = 0;
    for (int pair = -1; pair < pairs; ++pair) {
        std::optional<Launch> a, b;
        if (pair % 2 == 0) {
            b = launchOnce(bare, log);
            a = launchOnce(program, log);
        } else {
            a = launchOnce(program, log);
            b = launchOnce(bare, log);
        }
        if (!a || !b) {
            std::printf("%s painted no first frame within 30 s (its stderr is in %s)\n",
                        qPrintable(!a ? program : bare), qPrintable(log));
            return 1;
        }
        if (pair < 0)
            continue; // the unmeasured first pair: the files in the page cache
        ours.push_back(a->ms);
        peer.push_back(b->ms);
        ratios.push_back(a->ms / b->ms);
        ourCpu.push_back(a->cpuMs);
        peerCpu.push_back(b->cpuMs);
        ourLibraries = a->libraries;
        peerLibraries = b->libraries;
        std::printf("pair %d: program %.1f ms, bare Qt window %.1f ms: %.2fx\n", pair + 1, a->ms, b->ms,
                    ratios.back());
    }
    // Pairs beside the verdict, each after `prepare`: the program's times and its ratios.
    const auto sidePairs = [&](const auto& prepare, const char* label) -> std::optional<QString> {
        std::vector<double> times, sideRatios;
        for (int pair = 0; pair < std::max(1, pairs / 2); ++pair) {
            prepare();
            const std::optional<Launch> a = launchOnce(program, log), b = launchOnce(bare, log);
            if (!a || !b) {
                std::printf("%s painted no first frame within 30 s (its stderr is in %s)\n",
                            qPrintable(!a ? program : bare), qPrintable(log));
                return std::nullopt;
            }
            times.push_back(a->ms);
            sideRatios.push_back(a->ms / b->ms);
            std::printf("%s %d: program %.1f ms, bare Qt window %.1f ms: %.2fx\n", label, pair + 1, a->ms,
                        b->ms, sideRatios.back());
        }
        return QStringLiteral("%1; per pair %2")
            .arg(bench::Describe(bench::SpreadOf(times), 1, QStringLiteral(" ms")),
                 bench::Describe(bench::SpreadOf(sideRatios), 2, QStringLiteral("x")));
    };
    const std::optional<QString> cold = sidePairs(RemoveCache, "cold cache");
    // Without the session bus both launches fall back on launching one (libdbus forks the process
    // for it: Qt's accessibility in both, SDL in the program), which a desktop session never does.
    // These pairs come last: the variable stays unset.
    const std::optional<QString> busless =
        cold ? sidePairs([] { qunsetenv("DBUS_SESSION_BUS_ADDRESS"); }, "no session bus") : std::nullopt;
    if (!busless)
        return 1;
    const bench::Spread o = bench::SpreadOf(ours), p = bench::SpreadOf(peer);
    std::printf("program, exec to first frame: %s; CPU until then %s; %d shared libraries mapped\n",
                qPrintable(bench::Describe(o, 1, " ms")),
                qPrintable(bench::Describe(bench::SpreadOf(ourCpu), 0, " ms")), ourLibraries);
    std::printf("bare Qt window, exec to first frame: %s; CPU until then %s; %d shared libraries mapped\n",
                qPrintable(bench::Describe(p, 1, " ms")),
                qPrintable(bench::Describe(bench::SpreadOf(peerCpu), 0, " ms")), peerLibraries);
    std::printf("ratio: of the minimums %.2fx, of the medians %.2fx, per pair %s\n", o.min / p.min,
                o.median / p.median, qPrintable(bench::Describe(bench::SpreadOf(ratios), 2, "x")));
    std::printf("first start, the cache folder removed (not the verdict): %s\n", qPrintable(*cold));
    std::printf("without a session bus (not the verdict): %s\n", qPrintable(*busless));
    bench::PrintLastLine({bench::Verdict(QStringLiteral("exec to first frame against a bare Qt window"),
                                         o.min / p.min, 2, QStringLiteral("x"), 2)});
    return 0;
}
