// The real process launcher.
#include "mainwindow/services.h"

#include <QProcess>

namespace kelvane::mainwindow {

bool QtProcessLauncher::start(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

} // namespace kelvane::mainwindow
