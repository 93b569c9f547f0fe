// The real process launcher.
#include "mainwindow/services.h"

#include <QProcess>
#include <QStandardPaths>

namespace kelvane::mainwindow {

// QStandardPaths searches the PATH directories, giving "" when none holds the name.
QString QtProcessLauncher::findExecutable(const QString& name) const {
    return QStandardPaths::findExecutable(name);
}

// startDetached runs the program as its own process, arguments passed unchanged.
bool QtProcessLauncher::start(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

} // namespace kelvane::mainwindow
