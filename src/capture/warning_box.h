// Where the recorder's routing errors go: an entry in the system log and a warning box. Both sit
// behind a narrow service so that a test reads the texts instead of a modal box.
#pragma once

#include <QString>

namespace kelvane::capture {

class ErrorReportService {
public:
    virtual ~ErrorReportService() = default;
    virtual void LogError(const QString& entry) = 0;
    // A modal box with a warning icon and an OK button.
    virtual void ShowWarning(const QString& title, const QString& text) = 0;

    // syslog and a Qt message box (one box per text at a time: a nested event loop must not
    // stack the same warning twice).
    static ErrorReportService& System();
};

} // namespace kelvane::capture
