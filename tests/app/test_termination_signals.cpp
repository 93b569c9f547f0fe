// A termination signal runs the program's exit on the UI thread, once; a signal the parent set to be
// ignored stays ignored; a second signal ends the process; the default actions come back after.
#include "app/termination_signals.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <csignal>

using kelvane::app::TerminationSignals;

namespace {

void (*Disposition(int signal))(int) {
    struct sigaction action {};
    ::sigaction(signal, nullptr, &action);
    return action.sa_handler;
}

// The notifier sees the pipe's byte in the next turn of the event loop.
void TurnEventLoop() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

TEST(TerminationSignals, EachSignalRunsTheExitOnceOnTheEventLoop) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        int exits = 0;
        {
            TerminationSignals termination;
            termination.whenReceived([&] { ++exits; });
            ASSERT_EQ(std::raise(signal), 0);
            EXPECT_EQ(exits, 0) << "the handler itself does nothing but note it: " << signal;
            TurnEventLoop();
            EXPECT_EQ(exits, 1) << signal;
        }
        EXPECT_EQ(Disposition(signal), SIG_DFL) << signal;
    }
}

TEST(TerminationSignals, ASignalBeforeTheExitIsKnownWaitsForIt) {
    TerminationSignals termination;
    ASSERT_EQ(std::raise(SIGTERM), 0);
    TurnEventLoop();
    int exits = 0;
    termination.whenReceived([&] { ++exits; });
    EXPECT_EQ(exits, 1);
}

TEST(TerminationSignals, AnIgnoredSignalStaysIgnored) {
    std::signal(SIGHUP, SIG_IGN); // as nohup starts a program
    {
        TerminationSignals termination;
        EXPECT_EQ(Disposition(SIGHUP), SIG_IGN);
        EXPECT_NE(Disposition(SIGTERM), SIG_DFL);
    }
    EXPECT_EQ(Disposition(SIGHUP), SIG_IGN);
    std::signal(SIGHUP, SIG_DFL);
}

TEST(TerminationSignalsDeathTest, ASecondSignalEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TerminationSignals termination;
            termination.whenReceived([] {});
            std::raise(SIGTERM);
            std::raise(SIGTERM);
            std::_Exit(0); // not reached
        },
        testing::KilledBySignal(SIGTERM), "");
}

} // namespace
