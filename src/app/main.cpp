// The program's entry: builds the real services, runs the main window's start-up and shows it.
// Nothing from the command line is read; from the environment only the start-up benchmark's
// measuring hook (app/first_frame_hook.h).
#include "app/first_frame_hook.h"
#include "app/program.h"
#include "audio/realtime.h"

#include <QApplication>

int main(int argc, char** argv) {
    kelvane::audio::realtime::KeepProcessMemoryMapped();
    QApplication app(argc, argv);
    kelvane::app::Program::SetUpApplication();
    kelvane::app::Program program;
    QObject::connect(&program.form(), &kelvane::mainwindow::Form1::firstFramePainted,
                     &kelvane::app::SignalFirstFrame);
    program.start();
    return QApplication::exec();
}
