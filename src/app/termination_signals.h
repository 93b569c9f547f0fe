// SIGTERM, SIGINT and SIGHUP (a logout, a service stop, Ctrl+C in a terminal) end the program the
// way its EXIT button does, so that the playlist is written and a recording is completed. The
// handler only writes a byte to a pipe the UI thread watches; the action runs there, in the event
// loop, like any other event. A second signal ends the process at once: the first one has not got
// the program to its end, and whoever sends the second wants it gone. A signal the parent set to be
// ignored (nohup's SIGHUP, a background job's SIGINT) stays ignored.
#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace kelvane::app {

class TerminationSignals : public QObject {
public:
    // Catches the signals from now on; needs the application's event dispatcher.
    TerminationSignals();
    // The signals' default action again.
    ~TerminationSignals() override;

    // What a signal does once the event loop sees it; until it is set, the signal waits.
    void whenReceived(std::function<void()> action);

private:
    void received();

    QSocketNotifier* notifier_ = nullptr;
    std::function<void()> action_;
    bool pending_ = false; // seen before an action was set
};

} // namespace kelvane::app
