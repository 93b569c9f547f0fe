// A piece of a test run in a child process of its own, for steps that change the process for good
// (a seccomp filter, another user): the child sends back what it found as bytes.
#pragma once

#include <QByteArray>

#include <functional>
#include <optional>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelvane::testing {

// Runs report() in a forked child and gives back the bytes it returned; none when no child could
// be made.
inline std::optional<QByteArray> ReportFromChild(const std::function<QByteArray()>& report) {
    int fds[2];
    if (::pipe(fds) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::close(fds[0]);
        const QByteArray out = report();
        for (qsizetype at = 0; at < out.size();) {
            const ssize_t put = ::write(fds[1], out.constData() + at, std::size_t(out.size() - at));
            if (put <= 0)
                break;
            at += put;
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray out;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(fds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, qsizetype(got));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return out;
}

} // namespace kelvane::testing
