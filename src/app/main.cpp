// The program's entry: builds the real services, runs the main window's start-up and shows it.
// Nothing from the command line or the environment is read.
#include "app/program.h"
#include "audio/realtime.h"

#include <QApplication>

int main(int argc, char** argv) {
    kelvane::audio::realtime::KeepProcessMemoryMapped();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvane"));
    // The window has no taskbar button (a tool window), so the program ends by its own exit paths,
    // not when Qt counts no windows left.
    QApplication::setQuitOnLastWindowClosed(false);
    kelvane::app::Program program;
    program.start();
    return QApplication::exec();
}
