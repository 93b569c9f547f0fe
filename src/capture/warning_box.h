// Where the recorder's routing errors go: an entry in the system log and a warning box. Both sit
// behind a narrow service so that a test reads the texts instead of a modal box; the program's
// own form is SyslogAndBoxes over the message-box service the windows share.
#pragma once

#include "platform/forms/message_boxes.h"

#include <QString>

namespace kelvane::capture {

class ErrorReportService {
public:
    virtual ~ErrorReportService() = default;
    virtual void LogError(const QString& entry) = 0;
    // A box with an exclamation icon and an OK button.
    virtual void ShowWarning(const QString& title, const QString& text) = 0;

    // syslog and the application's Qt message boxes.
    static ErrorReportService& System();
};

// syslog (the system's stand-in for the application event log) and a message-box service.
class SyslogAndBoxes final : public ErrorReportService {
public:
    explicit SyslogAndBoxes(forms::MessageBoxes& boxes) : boxes_(boxes) {}
    void LogError(const QString& entry) override;
    void ShowWarning(const QString& title, const QString& text) override;

private:
    forms::MessageBoxes& boxes_;
};

} // namespace kelvane::capture
