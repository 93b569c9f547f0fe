// The system's error reports. The message-box service never stacks the same text twice, which
// matters here: a nested event loop can route another failing message while a box is open.
#include "capture/warning_box.h"

#include <syslog.h>

namespace kelvane::capture {

void SyslogAndBoxes::LogError(const QString& entry) {
    ::syslog(LOG_USER | LOG_ERR, "%s", entry.toUtf8().constData());
}

void SyslogAndBoxes::ShowWarning(const QString& title, const QString& text) {
    boxes_.show(text, forms::MsgButtons::OK, forms::MsgIcon::Exclamation, title);
}

ErrorReportService& ErrorReportService::System() {
    static forms::QtMessageBoxes boxes;
    static SyslogAndBoxes reports(boxes);
    return reports;
}

} // namespace kelvane::capture
