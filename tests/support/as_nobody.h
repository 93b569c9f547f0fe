// Runs a piece of a test as a user without rights to what the test made unreadable. The tests run as
// root in CI, where permissions stop nothing: as root the piece runs in a child process that has
// become the unprivileged user 65534 ("nobody"), and its report comes back through a pipe; as
// anyone else it runs in place. None when the child cannot become that user.
#pragma once

#include "support/child_report.h"

#include <QByteArray>

#include <optional>
#include <unistd.h>

namespace kelvane::testing {

template <typename Piece> std::optional<QByteArray> RunAsNobody(Piece piece) {
    if (::geteuid() != 0)
        return piece();
    const std::optional<QByteArray> report = ReportFromChild([&piece] {
        return ::setgid(65534) == 0 && ::setuid(65534) == 0 ? piece() : QByteArray("no setuid");
    });
    if (report == "no setuid")
        return std::nullopt;
    return report;
}

} // namespace kelvane::testing
