// The real services, wired to the main window.
#include "app/program.h"

#include "platform/cdaudio/cd_drives.h"
#include "platform/files/native_path.h"

#include <QApplication>
#include <QDateTime>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace kelvane::app {

namespace {

// The executable's folder by its own bytes: Qt's applicationDirPath would lose those of a folder
// whose name is not UTF-8.
QString ProgramFolder() {
    std::error_code failed;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", failed);
    return failed ? QCoreApplication::applicationDirPath() : files::PathFromFs(exe.parent_path());
}

} // namespace

void Program::SetUpApplication() {
    QApplication::setApplicationName(QStringLiteral("Kelvane"));
    QApplication::setQuitOnLastWindowClosed(false);
}

Program::Program() {
    // Without a device the players stay silent; the start-up's probe tells the user.
    QString error;
    if (!engine_.start(&error))
        std::fprintf(stderr, "kelvane: %s\n", qPrintable(error));
    mainwindow::Form1Services services;
    services.programFolder = ProgramFolder();
    services.dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    services.clock = [] {
        return QDateTime::currentDateTime();
    };
    services.messageBoxes = &messageBoxes_;
    services.engine = &engine_;
    services.decks = &decks_;
    services.engineLink = &engineLink_;
    services.waveIn = &waveIn_;
    services.meterCapture.reports = &meterReports_;
    services.cd = &cd_;
    services.cdDrives = [] {
        return cdaudio::ListCdDrives();
    };
    // The engine's own open device answers the question: some drivers open one device at a time.
    services.outputDeviceProbe = [this] {
        return engine_.deviceOpen() || audio::Engine::canOpenOutputDevice();
    };
    services.launcher = &launcher_;
    services.settings = &settings_;
    services.endProgram = [this] {
        // During start-up no event loop runs yet, so leaving it would do nothing and the window
        // would still be shown; the only ending there is a failed start: end at once.
        if (starting_)
            std::_Exit(EXIT_FAILURE);
        QCoreApplication::exit(0);
    };
    form_ = std::make_unique<mainwindow::Form1>(std::move(services));
    messageBoxes_.setParent(form_.get());
    QApplication::setWindowIcon(mainwindow::ProgramIcon());
}

Program::~Program() {
    // The window goes before the devices it was given.
    form_.reset();
}

void Program::start() {
    starting_ = true;
    form_->Load();
    starting_ = false;
    form_->ShowMaximized();
}

} // namespace kelvane::app
