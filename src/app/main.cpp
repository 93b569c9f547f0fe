// The program's entry: builds the real services, runs the main window's start-up and shows it.
// Nothing from the command line or the environment is read.
#include "app/output_probe.h"
#include "mainwindow/form1.h"
#include "platform/cdaudio/cd_device.h"
#include "platform/cdaudio/cd_drives.h"
#include "platform/forms/message_boxes.h"
#include "platform/forms/settings.h"

#include <QApplication>
#include <QDateTime>
#include <QStandardPaths>

int main(int argc, char** argv) {
    using namespace kelvane;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvane"));
    // The window has no taskbar button (a tool window), so the program ends by its own exit paths,
    // not when Qt counts no windows left.
    QApplication::setQuitOnLastWindowClosed(false);

    // PENDING(audio engine): the one engine every player, deck and the CD play through, and the
    // CD's voice as the CD device's sink.
    cdaudio::CdDevice cd;
    forms::QtMessageBoxes messageBoxes;
    mainwindow::QtProcessLauncher launcher;
    forms::SettingsStore settings;

    mainwindow::Form1Services services;
    services.programFolder = QCoreApplication::applicationDirPath();
    services.dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    services.clock = [] {
        return QDateTime::currentDateTime();
    };
    services.messageBoxes = &messageBoxes;
    services.cd = &cd;
    services.cdDrives = [] {
        return cdaudio::ListCdDrives();
    };
    services.outputDeviceProbe = [] {
        return app::CanOpenOutputDevice();
    };
    services.launcher = &launcher;
    services.settings = &settings;
    services.endProgram = [] {
        QCoreApplication::exit(0);
    };

    mainwindow::Form1 form(std::move(services));
    messageBoxes.setParent(&form);
    QApplication::setWindowIcon(mainwindow::ProgramIcon());
    form.Load();
    form.ShowMaximized();
    return QApplication::exec();
}
