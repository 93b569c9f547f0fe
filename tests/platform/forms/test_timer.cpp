#include "platform/forms/timer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>

using kelvane::forms::Timer;

namespace {

// Lets the clock move on so that a restarted count can be told from a running one. No tick is
// waited for: the intervals are far longer than this.
void letClockMove() {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 40) {
    }
}

} // namespace

TEST(Timer, EnablingARunningTimerKeepsItsCount) {
    Timer timer(10000, true);
    letClockMove();
    const int before = timer.remainingTime();
    ASSERT_GT(before, 0);
    ASSERT_LT(before, 10000 - 20);
    timer.setEnabled(true);
    timer.setEnabled(true);
    EXPECT_LE(timer.remainingTime(), before);
    EXPECT_TRUE(timer.Enabled());

    // The same interval again changes nothing either; a new one restarts the count.
    EXPECT_TRUE(timer.setInterval(10000));
    EXPECT_LE(timer.remainingTime(), before);
    EXPECT_TRUE(timer.setInterval(20000));
    EXPECT_GT(timer.remainingTime(), 19000);
    EXPECT_EQ(timer.Interval(), 20000);
}

TEST(Timer, DisablingStopsAndEnablingAgainStartsAFreshCount) {
    Timer timer(10000, true);
    letClockMove();
    timer.setEnabled(false);
    EXPECT_FALSE(timer.Enabled());
    EXPECT_EQ(timer.remainingTime(), -1);
    timer.setEnabled(true);
    EXPECT_GT(timer.remainingTime(), 10000 - 20);
}

TEST(Timer, IntervalZeroNeverFires) {
    Timer timer;
    QSignalSpy ticks(&timer, &Timer::Tick);
    EXPECT_EQ(timer.Interval(), 0);
    timer.setEnabled(true);
    EXPECT_TRUE(timer.Enabled()); // enabled, yet idle
    EXPECT_FALSE(timer.isActive());
    EXPECT_EQ(timer.remainingTime(), -1);
    EXPECT_FALSE(timer.fire());
    QCoreApplication::processEvents();
    EXPECT_EQ(ticks.count(), 0);

    // Giving an enabled timer an interval starts it; taking it away stops it.
    timer.setInterval(500);
    EXPECT_TRUE(timer.isActive());
    timer.setInterval(0);
    EXPECT_FALSE(timer.isActive());
    EXPECT_TRUE(timer.Enabled());
}

TEST(Timer, FireRunsOneTickOnlyWhenTheTimerCouldTick) {
    Timer timer(1000, false);
    int ticks = 0;
    QObject::connect(&timer, &Timer::Tick, [&] { ++ticks; });
    EXPECT_FALSE(timer.fire());
    EXPECT_EQ(ticks, 0);
    timer.setEnabled(true);
    EXPECT_TRUE(timer.fire());
    EXPECT_EQ(ticks, 1); // synchronously
    EXPECT_FALSE(timer.setInterval(-5));
    EXPECT_EQ(timer.Interval(), 1000);
}

TEST(Timer, ATickMaySwitchItsOwnTimerOffOrReenableIt) {
    Timer timer(1000, true);
    int ticks = 0;
    QObject::connect(&timer, &Timer::Tick, [&] {
        ++ticks;
        timer.setEnabled(true); // what several panels do on every tick
    });
    EXPECT_TRUE(timer.fire());
    EXPECT_TRUE(timer.isActive());
    QObject::disconnect(&timer, nullptr, nullptr, nullptr);
    QObject::connect(&timer, &Timer::Tick, [&] { timer.setEnabled(false); });
    EXPECT_TRUE(timer.fire());
    EXPECT_FALSE(timer.isActive());
    EXPECT_EQ(timer.remainingTime(), -1);
    EXPECT_EQ(ticks, 1);
}

TEST(Timer, ARestingTimerStaysOnAndKeepsItsCount) {
    Timer timer(10000, true);
    int ticks = 0;
    QObject::connect(&timer, &Timer::Tick, [&] { ++ticks; });
    letClockMove();
    const int before = timer.remainingTime();
    timer.rest();
    EXPECT_TRUE(timer.resting());
    EXPECT_TRUE(timer.Enabled());
    EXPECT_TRUE(timer.isActive());
    EXPECT_LE(timer.remainingTime(), before) << "the count goes on while resting";
    EXPECT_GT(timer.remainingTime(), 10000 - 1000);
    timer.wake();
    EXPECT_FALSE(timer.resting());
    EXPECT_LE(timer.remainingTime(), before) << "waking does not start a fresh count";
    EXPECT_EQ(ticks, 0);

    // A tick fired by hand, and any change of the timer, end a rest; an idle timer never rests.
    timer.rest();
    EXPECT_TRUE(timer.fire());
    EXPECT_FALSE(timer.resting());
    EXPECT_EQ(ticks, 1);
    timer.rest();
    EXPECT_TRUE(timer.setInterval(20000));
    EXPECT_FALSE(timer.resting());
    EXPECT_GT(timer.remainingTime(), 19000);
    timer.rest();
    timer.setEnabled(false);
    EXPECT_FALSE(timer.resting());
    EXPECT_EQ(timer.remainingTime(), -1);
    timer.rest();
    EXPECT_FALSE(timer.resting());
}
