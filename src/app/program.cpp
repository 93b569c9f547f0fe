// The real services, wired to the main window.
#include "app/program.h"

#include "app/start_up_heap.h"
#include "audio/realtime.h"
#include "ondemand/libraries.h"
#include "ondemand/resident_pages.h"
#include "platform/cdaudio/cd_drives.h"
#include "platform/files/native_path.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDateTime>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>

#include <malloc.h>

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

// The dashboard's drawings are kept across runs in the user's cache folder.
Program::Program() : skin_(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)) {
    // Two things the window's build then finds done, made on a thread beside it. Qt's accessibility
    // connects to the session bus when the first control is captioned, and the window's thread
    // would wait for it (10-25 ms on a desktop; without a bus, libdbus tries to launch one): the
    // connection made here is the one Qt keeps for the process. Then the heap the build grows into
    // is mapped (StartUpHeap), after the connection: launching a bus forks the process, and after a
    // fork every page is copied again on its next write. The dashboard's picture, at the size the
    // window is shown at (ShowMaximized), takes its memory from that heap too (Skin::prepare), where
    // it fits below the blocks that get mappings of their own.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize shown = screen ? screen->availableGeometry().size() : QSize();
    std::size_t reserved = 16 * 1024 * 1024;
    if (const std::size_t picture = mainwindow::Skin::PictureBytes(shown);
        reserved + picture <= audio::realtime::kLargestHeapBlock)
        reserved += picture;
    const StartUpHeap heap = StartUpHeap::Reserve(reserved);
    // The libraries loaded before the first frame (SDL's, on the engine's thread) keep the pages
    // their loading read until the thread after the start-up hands them back with the loader tables.
    ondemand::HoldReleases();
    startUpHelper_ = std::async(std::launch::async, [heap] {
        QDBusConnection::sessionBus();
        heap.map();
    });
    // The dashboard at the size the window is shown at, drawn while the rest starts.
    skin_.prepare(shown);
    // The program's icon, for every window made from here on.
    QApplication::setWindowIcon(mainwindow::ProgramIcon());
    // The output device opens on a thread of its own while the window is built (SDL and the
    // libraries it pulls in load there); the window's start-up waits for it (start()). Nothing the
    // window's construction does touches the device: the players only take voices, which the
    // engine hands out whether its device runs or not.
    engineStarted_ = std::async(std::launch::async, [this] {
        QString error;
        return engine_.start(&error) ? QString() : error;
    });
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
    services.skin = &skin_;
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
    // FFmpeg and what it pulls in are left out of the executable's start-up (ondemand/); once the
    // window's first frame is painted whole (the event loop is back) they load on a thread of their
    // own, so that the first song opens at once. Then the library pages only the loading read (the
    // loader's tables) and the memory the start-up used and freed (the skin's drawing, the panels'
    // first layouts) go back to the system, once: the process otherwise keeps what it has mapped
    // (main.cpp).
    QObject::connect(form_.get(), &mainwindow::Form1::firstFramePainted, form_.get(), [this] {
        QTimer::singleShot(0, form_.get(), [this] {
            if (!afterStartUp_.joinable())
                afterStartUp_ = std::thread([this] {
                    ondemand::LoadFfmpeg(nullptr);
                    ondemand::ReleaseLoaderTables();
                    startUpHelper_.wait(); // the heap it maps is the heap handed back here
                    malloc_trim(0);
                });
        });
    });
    messageBoxes_.setParent(form_.get());
}

Program::~Program() {
    // The window goes before the devices it was given.
    form_.reset();
    if (afterStartUp_.joinable())
        afterStartUp_.join();
}

void Program::start() {
    // Without a device the players stay silent; the start-up's probe tells the user.
    if (const QString error = engineStarted_.get(); !error.isEmpty())
        std::fprintf(stderr, "kelvane: %s\n", qPrintable(error));
    starting_ = true;
    form_->Load();
    starting_ = false;
    form_->ShowMaximized();
}

} // namespace kelvane::app
