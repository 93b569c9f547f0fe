/*
 * Turns the three signals into one call on the UI thread. The handler writes a byte to a
 * non-blocking pipe, and a socket notifier on its read end calls received() from the event loop.
 * That runs the action set by whenReceived(), or holds it as pending until one is set. The
 * destructor gives back the default action only where this handler is still installed.
 */
#include "app/termination_signals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace kelvane::app {

namespace {

constexpr std::array kSignals{SIGTERM, SIGINT, SIGHUP};

int g_pipe[2] = {-1, -1};
volatile std::sig_atomic_t g_received = 0;

void RestoreDefault(int signal) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    ::sigaction(signal, &fallback, nullptr);
}

void OnSignal(int signal) {
    // write() may change errno, and the code the signal interrupted may be about to read it.
    const int saved = errno;
    if (g_received) {
        // Delivered with its default action as soon as this handler returns (it is blocked here).
        RestoreDefault(signal);
        ::raise(signal);
    } else {
        g_received = 1;
        const char byte = 1;
        // Non-blocking: a full pipe makes the write fail instead of stalling the handler, and one
        // byte is enough because received() drains them all.
        [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    }
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals() {
    // Without a pipe no handler is installed, notifier_ stays null and the signals keep their
    // earlier actions.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::received);
    for (const int signal : kSignals) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(signal, &action, nullptr);
    }
}

TerminationSignals::~TerminationSignals() {
    for (const int signal : kSignals) {
        struct sigaction current {};
        // A handler installed by other code after this one is left alone.
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == OnSignal)
            RestoreDefault(signal);
    }
    // Deleted before the pipe closes, so the notifier never watches a closed descriptor.
    delete notifier_;
    for (int& fd : g_pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    // A later instance then treats its first signal as a first one again.
    g_received = 0;
}

void TerminationSignals::whenReceived(std::function<void()> action) {
    action_ = std::move(action);
    if (pending_ && action_) {
        pending_ = false;
        action_();
    }
}

void TerminationSignals::received() {
    char bytes[16];
    // Reads until the empty non-blocking pipe fails, so the notifier is not woken by leftover
    // bytes.
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    notifier_->setEnabled(false); // acted on once; a second signal ends the process itself
    if (action_)
        action_();
    else
        pending_ = true;
}

} // namespace kelvane::app
