// Times the program's start-up: from entering main to the main window's first painted frame,
// with the same services the program builds. Prints the time in milliseconds on one line.
#include "app/program.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvane"));
    QApplication::setQuitOnLastWindowClosed(false);
    kelvane::app::Program program;
    double ms = -1;
    QObject::connect(&program.form(), &kelvane::mainwindow::Form1::firstFramePainted, [&] {
        ms = clock.nsecsElapsed() / 1e6;
        // Leave once the frame is out, without the shut-down steps (they would write files).
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    });
    QTimer::singleShot(10000, [] { QCoreApplication::exit(1); });
    program.start();
    const int rc = QApplication::exec();
    if (rc != 0 || ms < 0) {
        std::fprintf(stderr, "no frame painted\n");
        return 1;
    }
    std::printf("%.1f\n", ms);
    return 0;
}
