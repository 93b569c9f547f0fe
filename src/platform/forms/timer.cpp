#include "platform/forms/timer.h"

#include <algorithm>

namespace kelvane::forms {

Timer::Timer(QObject* parent) : QObject(parent) {
    timer_.setParent(this); // so that a look at the event loop's timers finds whose they are
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setSingleShot(false);
    clock_.start();
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (timer_.interval() != interval_)
            timer_.start(interval_); // the first tick after a rest came after part of an interval
        if (isActive())
            emit Tick();
    });
}

Timer::Timer(int intervalMs, bool enabled, QObject* parent) : Timer(parent) {
    setInterval(intervalMs);
    setEnabled(enabled);
}

void Timer::setEnabled(bool on) {
    if (on == enabled_)
        return; // re-enabling a running timer must not restart its count
    enabled_ = on;
    restart();
}

bool Timer::setInterval(int ms) {
    if (ms < 0)
        return false;
    if (ms == interval_)
        return true;
    interval_ = ms;
    restart();
    return true;
}

int Timer::remainingTime() const {
    if (!isActive())
        return -1;
    return resting_ ? restingRemaining() : timer_.remainingTime();
}

void Timer::restart() {
    resting_ = false;
    if (isActive())
        timer_.start(interval_);
    else
        timer_.stop();
}

bool Timer::fire() {
    if (!isActive())
        return false;
    // After a real tick the next one is a full interval away; a tick fired by hand keeps that rule.
    resting_ = false;
    timer_.start(interval_);
    emit Tick();
    return true;
}

void Timer::rest() {
    if (resting_ || !isActive())
        return;
    restingDue_ = clock_.elapsed() + std::max(timer_.remainingTime(), 0);
    timer_.stop();
    resting_ = true;
}

int Timer::restingRemaining() const {
    const qint64 late = clock_.elapsed() - restingDue_;
    if (late <= 0)
        return int(-late);
    return int((interval_ - late % interval_) % interval_);
}

void Timer::wake() {
    if (!resting_)
        return;
    resting_ = false;
    timer_.start(restingRemaining());
}

} // namespace kelvane::forms
