#include "platform/forms/timer.h"

namespace kelvane::forms {

Timer::Timer(QObject* parent) : QObject(parent) {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setSingleShot(false);
    connect(&timer_, &QTimer::timeout, this, [this] {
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

void Timer::restart() {
    if (isActive())
        timer_.start(interval_);
    else
        timer_.stop();
}

bool Timer::fire() {
    if (!isActive())
        return false;
    // After a real tick the next one is a full interval away; a tick fired by hand keeps that rule.
    timer_.start(interval_);
    emit Tick();
    return true;
}

} // namespace kelvane::forms
