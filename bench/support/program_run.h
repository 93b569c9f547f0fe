// The real program for the benchmarks of the whole window: app::Program built as the entry builds
// it (the application set up by Program::SetUpApplication, the real services, Form1's start-up,
// the window shown maximised), its sound on a private PulseAudio server with a null sink, as a
// desktop has one, so that the output device and the VU meter's capture run as they do for a user.
// The caller makes the QApplication first, on the display it was given.
#pragma once

#include "app/program.h"
#include "support/pulse_server.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QString>

#include <functional>
#include <memory>

namespace kelvane::bench {

class ProgramRun {
public:
    // The sound server keeps its socket, configuration and log in workFolder/server.
    explicit ProgramRun(const QString& workFolder);
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // Starts the sound server, builds and starts the program, and runs the event loop until the
    // main window has painted its first frame (at most 30 s). False, with the reason, otherwise.
    bool start(QString* error);

    app::Program& program() { return *program_; }
    // Ends the program as the entry's return does (its window, then its services); the server stays.
    void end() { program_.reset(); }
    mainwindow::Form1& form() { return program_->form(); }
    // For a peer process that plays to the same server (mpg123).
    QProcessEnvironment soundClientEnvironment() const { return server_.clientEnvironment(); }
    const testing::PulseServer& soundServer() const { return server_; }

private:
    testing::PulseServer server_;
    std::unique_ptr<app::Program> program_;
};

// Runs the event loop for `ms`: the program's timers and events run as in its own loop, and
// nothing else wakes it.
void RunEventLoop(int ms);
// Runs the event loop until done() holds, asked every pollMs; false when timeoutMs pass first.
bool RunEventLoopUntil(const std::function<bool()>& done, int timeoutMs, int pollMs = 100);

// The main of a benchmark of the whole program: "<name> make <work folder>" makes its files, in a
// process of its own so that making them weighs on no figure (the encoder's memory, its CPU);
// "<name> measure <work folder>" sets the application up as the entry does, starts the program
// (ProgramRun::start) and measures.
int ProgramBenchMain(int argc, char** argv, const char* name, int (*make)(const QDir&),
                     int (*measure)(ProgramRun&, const QDir&));

} // namespace kelvane::bench
