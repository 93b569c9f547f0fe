// The forms timer the panels are written against. It keeps the classic control's rules, which differ
// from QTimer's: switching on a timer that already runs changes nothing (several features re-enable a
// running timer on every tick and would otherwise never fire), an interval of 0 never fires, and a new
// interval on a running timer restarts its count. Ticks come from a precise QTimer; a test drives a
// tick itself with fire(), which runs the same path a real tick takes. Two timers due together fire in
// either order.
#pragma once

#include <QObject>
#include <QTimer>

namespace kelvane::forms {

class Timer : public QObject {
    Q_OBJECT
public:
    explicit Timer(QObject* parent = nullptr);
    Timer(int intervalMs, bool enabled, QObject* parent = nullptr);

    bool Enabled() const { return enabled_; }
    // On: starts counting unless the timer already runs (a running timer keeps its count). Off: stops.
    void setEnabled(bool on);

    int Interval() const { return interval_; }
    // Milliseconds between ticks, 0 for never. A changed interval restarts the count of an enabled
    // timer; setting the interval it already has changes nothing. A negative interval is refused
    // (returns false, nothing changes).
    bool setInterval(int ms);

    // True while ticks can come: enabled with a non-zero interval.
    bool isActive() const { return enabled_ && interval_ > 0; }
    // Milliseconds until the next tick, -1 while no tick can come.
    int remainingTime() const { return isActive() ? timer_.remainingTime() : -1; }

    // Runs one tick now, synchronously, exactly as a real tick would: the count restarts and Tick is
    // emitted. A timer that could not tick (off, or interval 0) does nothing and returns false.
    bool fire();

signals:
    // The timer's tick (the classic control's Timer event).
    void Tick();

private:
    void restart();

    QTimer timer_;
    int interval_ = 0;
    bool enabled_ = false;
};

} // namespace kelvane::forms
