// Runs a piece of a test as a user without rights to what the test made unreadable. The tests run as
// root in CI, where permissions stop nothing: as root the piece runs in a child process that has
// become the unprivileged user 65534 ("nobody"), and its report comes back through a pipe; as
// anyone else it runs in place. None when the child cannot become that user.
#pragma once

#include <QByteArray>

#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace kelvane::testing {

template <typename Piece> std::optional<QByteArray> RunAsNobody(Piece piece) {
    if (::geteuid() != 0)
        return piece();
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        ::close(pipeFds[0]);
        const QByteArray out =
            ::setgid(65534) == 0 && ::setuid(65534) == 0 ? piece() : QByteArray("no setuid");
        [[maybe_unused]] const auto n = ::write(pipeFds[1], out.constData(), std::size_t(out.size()));
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    QByteArray report;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        report.append(buffer, qsizetype(got));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (report == "no setuid")
        return std::nullopt;
    return report;
}

} // namespace kelvane::testing
