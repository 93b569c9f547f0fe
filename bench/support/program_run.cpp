// The program on its private sound server.
#include "bench/support/program_run.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace kelvane::bench {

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
    server_.useInThisProcess();
    program_ = std::make_unique<app::Program>();
    bool painted = false;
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
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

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

} // namespace kelvane::bench
