// The program's entry: builds the real services, runs the main window's start-up and shows it.
// Nothing from the command line is read; from the environment only the start-up benchmark's
// measuring hook (app/first_frame_hook.h). SIGTERM, SIGINT and SIGHUP end it as EXIT does.
#include "app/first_frame_hook.h"
#include "app/program.h"
#include "app/termination_signals.h"
#include "audio/realtime.h"

#include <QApplication>

#include <fontconfig/fontconfig.h>

#include <thread>

int main(int argc, char** argv) {
    kelvane::audio::realtime::KeepProcessMemoryMapped();
    // Fontconfig's configuration (its files and caches, 7-10 ms) loads beside the application's
    // construction, which does not need it: the window's build does, from its first font on. The
    // library takes a configuration loaded on any thread, once.
    std::thread fontConfiguration([] { FcInit(); });
    QApplication app(argc, argv);
    kelvane::app::TerminationSignals termination; // from here a signal waits for the event loop
    fontConfiguration.join();
    kelvane::app::Program::SetUpApplication();
    kelvane::app::Program program;
    QObject::connect(&program.form(), &kelvane::mainwindow::Form1::firstFramePainted,
                     &kelvane::app::SignalFirstFrameWhenFlushed);
    termination.whenReceived([&program] { program.form().Command4_Click(); });
    program.start();
    return QApplication::exec();
}
