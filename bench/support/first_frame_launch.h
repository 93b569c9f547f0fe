// A program started as a user starts it (its executable, no arguments, this process's environment)
// and timed from just before it is spawned until it signals its first frame through the program's
// measuring hook (app/first_frame_hook.h): the write end of a pipe in KELVANE_FIRST_FRAME_FD. The
// start-up benchmark times the program and a bare Qt window this way; the benchmarks that measure
// app::Program in their own process check their figures against the executable's own.
#pragma once

#include <QString>

#include <sys/types.h>

#include <optional>

namespace kelvane::bench {

class FirstFrameLaunch {
public:
    // Spawns `program` with its stderr appended to `stderrFile` and waits at most timeoutMs for its
    // first frame; nullopt when it could not be spawned or painted nothing in time (it is ended).
    static std::optional<FirstFrameLaunch> Start(const QString& program, const QString& stderrFile,
                                                 int timeoutMs = 30000);
    ~FirstFrameLaunch(); // ends the process (SIGKILL, so it writes nothing at exit) and reaps it
    FirstFrameLaunch(FirstFrameLaunch&& other) noexcept;
    FirstFrameLaunch& operator=(FirstFrameLaunch&&) = delete;
    FirstFrameLaunch(const FirstFrameLaunch&) = delete;

    pid_t pid() const { return pid_; }
    double msToFirstFrame() const { return ms_; }

private:
    FirstFrameLaunch(pid_t pid, double ms) : pid_(pid), ms_(ms) {}
    pid_t pid_ = -1;
    double ms_ = 0;
};

} // namespace kelvane::bench
