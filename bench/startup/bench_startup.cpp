// Start-up from exec to the first painted frame: the program's own executable, as a user starts it,
// against a bare Qt Widgets window of the same size (bench_bare_window), on the display the caller
// gives. Each launch gets the write end of a pipe in KELVANE_FIRST_FRAME_FD (the program's measuring
// hook, app/first_frame_hook.h) and is timed from just before it is spawned until its byte arrives;
// then its CPU time so far and the shared libraries it has mapped are read and it is killed (so the program
// writes no files). The program's sound goes to a private PulseAudio server, as on a desktop. The two run in
// pairs, the order alternating, after one unmeasured launch of each.
//
// usage: bench_startup <program> <bare window> <work folder> [pairs]
#include "bench/support/paired_runs.h"
#include "bench/support/proc_stats.h"
#include "support/pulse_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

using namespace kelvane;

namespace {

struct Launch {
    double ms = 0;
    double cpuMs = 0; // user + system of every thread until the first frame
    int libraries = 0;
};

// Spawns `program` with the hook's pipe, waits at most 30 s for its first frame, and kills it.
std::optional<Launch> launchOnce(const std::string& program, const std::string& stderrFile) {
    int fds[2];
    if (pipe(fds) != 0)
        return std::nullopt;
    fcntl(fds[0], F_SETFD, FD_CLOEXEC); // only the write end goes to the child
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        if (std::string(*e).rfind("KELVANE_FIRST_FRAME_FD=", 0) != 0)
            env.emplace_back(*e);
    }
    env.push_back("KELVANE_FIRST_FRAME_FD=" + std::to_string(fds[1]));
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = program;
    char* argv[] = {path.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrFile.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return std::nullopt;
    }
    pollfd p{fds[0], POLLIN, 0};
    char byte = 0;
    const bool signalled = poll(&p, 1, 30000) == 1 && read(fds[0], &byte, 1) == 1;
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    close(fds[0]);
    Launch launch{ms, 0, 0};
    if (signalled) {
        launch.cpuMs = 1000 * bench::ProcessCpu(pid).value_or(bench::CpuTimes{}).total();
        launch.libraries = bench::SharedLibraryCount(pid);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    usleep(300000); // the display forgets the window before the next launch
    if (!signalled)
        return std::nullopt;
    return launch;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_startup <program> <bare window> <work folder> [pairs]\n");
        return 2;
    }
    const std::string program = argv[1], bare = argv[2];
    const QDir work(QString::fromLocal8Bit(argv[3]));
    const int pairs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 7;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "no DISPLAY: run it through bench/startup/run.sh, which starts one\n");
        return 1;
    }
    testing::PulseServer server(work.filePath(QStringLiteral("server")));
    QString error;
    if (!testing::PulseServer::installed() || !server.start(&error)) {
        std::fprintf(stderr, "no sound server: %s\n", qPrintable(error));
        return 1;
    }
    server.useInThisProcess(); // inherited by both launches; the bare window makes no sound
    const std::string log = QFile::encodeName(work.filePath(QStringLiteral("stderr.txt"))).toStdString();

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
                        !a ? program.c_str() : bare.c_str(), log.c_str());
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
    const bench::Spread o = bench::SpreadOf(ours), p = bench::SpreadOf(peer);
    std::printf("program, exec to first frame: %s; CPU until then %s; %d shared libraries mapped\n",
                qPrintable(bench::Describe(o, 1, " ms")),
                qPrintable(bench::Describe(bench::SpreadOf(ourCpu), 0, " ms")), ourLibraries);
    std::printf("bare Qt window, exec to first frame: %s; CPU until then %s; %d shared libraries mapped\n",
                qPrintable(bench::Describe(p, 1, " ms")),
                qPrintable(bench::Describe(bench::SpreadOf(peerCpu), 0, " ms")), peerLibraries);
    std::printf("ratio: of the minimums %.2fx, of the medians %.2fx, per pair %s\n", o.min / p.min,
                o.median / p.median, qPrintable(bench::Describe(bench::SpreadOf(ratios), 2, "x")));
    bench::PrintLastLine({bench::Verdict(QStringLiteral("exec to first frame against a bare Qt window"),
                                         o.min / p.min, 2, QStringLiteral("x"), 2)});
    return 0;
}
