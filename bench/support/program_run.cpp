// The program on its private sound server.
#include "bench/support/program_run.h"

#include "audio/realtime.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

namespace kelvane::bench {

// Only the server's folder is fixed here; nothing starts until start().
ProgramRun::ProgramRun(const QString& workFolder)
    : server_(QDir(workFolder).filePath(QStringLiteral("server"))) {}

ProgramRun::~ProgramRun() {
    program_.reset(); // the program's sound client goes before its server
}

bool ProgramRun::start(QString* error) {
    if (!testing::PulseServer::installed()) {
        *error = QStringLiteral("pulseaudio, pactl and parec are needed (scripts/setup.sh installs them)");
        return false;
    }
    if (!server_.start(error))
        return false;
    // The server is up and chosen for this process before the program is built, so the program's
    // sound setup meets it.
    server_.useInThisProcess();
    program_ = std::make_unique<app::Program>();
    bool painted = false;
    // Connected before program_->start() so that a frame painted during start-up is not missed. It
    // is disconnected before returning, because the lambda holds a reference to a local.
    const QMetaObject::Connection seen = QObject::connect(
        &program_->form(), &mainwindow::Form1::firstFramePainted, [&painted] { painted = true; });
    program_->start();
    const bool inTime = RunEventLoopUntil([&painted] { return painted; }, 30000, 10);
    QObject::disconnect(seen);
    if (!inTime) {
        *error = QStringLiteral("the main window painted no frame within 30 s");
        return false;
    }
    return true;
}

void RunEventLoop(int ms) {
    QEventLoop loop;
    // A precise timer keeps the wait close to ms; the local loop quits when the timer fires.
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// done() is asked before any wait, so a condition that already holds returns at once. The timeout
// is checked only between polls, so the wait can pass timeoutMs by up to pollMs.
bool RunEventLoopUntil(const std::function<bool()>& done, int timeoutMs, int pollMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() >= timeoutMs)
            return false;
        RunEventLoop(pollMs);
    }
    return true;
}

int ProgramBenchMain(int argc, char** argv, const char* name, int (*make)(const QDir&),
                     int (*measure)(ProgramRun&, const QDir&)) {
    // Exactly two arguments must follow the program name; anything else prints the usage and exits
    // with 2.
    const QByteArray what = argc == 3 ? QByteArray(argv[1]) : QByteArray();
    if (what != "make" && what != "measure") {
        std::fprintf(stderr, "usage: %s make|measure <work folder>\n", name);
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[2]));
    // The process set up as the entry (app/main.cpp) sets it up, in the same order.
    audio::realtime::KeepProcessMemoryMapped();
    if (what == "make") {
        QCoreApplication app(argc, argv);
        return make(dir);
    }
    QApplication app(argc, argv);
    app::Program::SetUpApplication();
    // Declared after app, so the program and its server are destroyed before the QApplication.
    ProgramRun run(dir.path());
    QString error;
    if (!run.start(&error)) {
        std::printf("the program did not start: %s\n", qPrintable(error));
        return 1;
    }
    return measure(run, dir);
}

} // namespace kelvane::bench
