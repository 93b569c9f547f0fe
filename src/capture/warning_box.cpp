// The system's error reports: syslog stands in for the application event log.
#include "capture/warning_box.h"

#include <QMessageBox>
#include <QSet>

#include <syslog.h>

namespace kelvane::capture {
namespace {

class SystemReports final : public ErrorReportService {
public:
    void LogError(const QString& entry) override {
        ::syslog(LOG_USER | LOG_ERR, "%s", entry.toUtf8().constData());
    }
    void ShowWarning(const QString& title, const QString& text) override {
        const QString key = title + QChar(0) + text;
        if (showing_.contains(key))
            return;
        showing_.insert(key);
        QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok);
        box.exec();
        showing_.remove(key);
    }

private:
    QSet<QString> showing_;
};

} // namespace

ErrorReportService& ErrorReportService::System() {
    static SystemReports reports;
    return reports;
}

} // namespace kelvane::capture
