// Spawning a program with the first-frame hook's pipe; see first_frame_launch.h.
#include "bench/support/first_frame_launch.h"

#include "platform/files/native_path.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

// The POSIX process environment, copied below into the child's own.
extern char** environ;

namespace kelvane::bench {

namespace {

// SIGKILL lets the child run no exit code; waitpid reaps it so no zombie is left.
void endProcess(pid_t pid) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

} // namespace

std::optional<FirstFrameLaunch> FirstFrameLaunch::Start(const QString& program, const QString& stderrFile,
                                                        int timeoutMs) {
    int fds[2];
    if (pipe(fds) != 0)
        return std::nullopt;
    // The write end stays inheritable so the child gets it under the same number written into its
    // environment.
    fcntl(fds[0], F_SETFD, FD_CLOEXEC); // only the write end goes to the child
    std::vector<std::string> env;
    // Any inherited KELVANE_FIRST_FRAME_FD is dropped so the child sees only this pipe's
    // descriptor.
    for (char** e = environ; *e; ++e) {
        if (std::string(*e).rfind("KELVANE_FIRST_FRAME_FD=", 0) != 0)
            env.emplace_back(*e);
    }
    env.push_back("KELVANE_FIRST_FRAME_FD=" + std::to_string(fds[1]));
    // envp points into the strings of env, so env must outlive the posix_spawn call.
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = files::NativePath(program).toStdString();
    const std::string log = files::NativePath(stderrFile).toStdString();
    char* argv[] = {path.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);

    // Timing starts before posix_spawn, so the figure includes spawning and loading the
    // executable.
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // Once the parent closes its copy, the child holds the only write end. A child that exits
    // without writing then makes read return 0, not block.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return std::nullopt;
    }
    pollfd p{fds[0], POLLIN, 0};
    char byte = 0;
    // Any first byte counts, whatever its value. A timeout (poll 0), a poll error or end of file
    // from an exited child all give false.
    const bool signalled = poll(&p, 1, timeoutMs) == 1 && read(fds[0], &byte, 1) == 1;
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    close(fds[0]);
    // A launch that painted nothing is killed and reaped, so no process outlives a failed Start.
    if (!signalled) {
        endProcess(pid);
        return std::nullopt;
    }
    return FirstFrameLaunch(pid, ms);
}

FirstFrameLaunch::~FirstFrameLaunch() {
    if (pid_ > 0)
        endProcess(pid_);
}

// The moved-from object gets pid -1, so only one destructor kills the process.
FirstFrameLaunch::FirstFrameLaunch(FirstFrameLaunch&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), ms_(other.ms_) {}

} // namespace kelvane::bench
