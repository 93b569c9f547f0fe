// Error reports a test reads instead of the system log and a modal box.
#pragma once

#include "capture/warning_box.h"

#include <QStringList>

#include <ostream>

// Readable failures for Qt's strings.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << l.join(", ").toStdString();
}

namespace kelvane::testing {

class FakeReports final : public capture::ErrorReportService {
public:
    QStringList log;
    QStringList boxes; // "title|text"
    void LogError(const QString& entry) override { log << entry; }
    void ShowWarning(const QString& title, const QString& text) override { boxes << title + '|' + text; }
    void clear() {
        log.clear();
        boxes.clear();
    }
};

} // namespace kelvane::testing
