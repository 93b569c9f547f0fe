// The forms timer the panels are written against. It keeps the classic control's rules, which differ
// from QTimer's: switching on a timer that already runs changes nothing (several features re-enable a
// running timer on every tick and would otherwise never fire), an interval of 0 never fires, and a new
// interval on a running timer restarts its count. Ticks come from a precise QTimer; a test drives a
// tick itself with fire(), which runs the same path a real tick takes. Two timers due together fire in
// either order.
#pragma once

#include <QElapsedTimer>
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
    int remainingTime() const;

    // Runs one tick now, synchronously, exactly as a real tick would: the count restarts and Tick is
    // emitted. A timer that could not tick (off, or interval 0) does nothing and returns false.
    bool fire();

    // For an owner whose ticks do nothing until something happens that it hears of: rest() keeps the
    // timer on and its count going but stops waking the thread for ticks; wake() lets ticks come again,
    // the first when it would have come had the timer never rested. Any other change of the timer, or a
    // tick fired by hand, ends the rest as well. An idle thread that is not woken costs nothing.
    void rest();
    void wake();
    bool resting() const { return resting_; }

signals:
    // The timer's tick (the classic control's Timer event).
    void Tick();

private:
    void restart();
    // Milliseconds from now to the next tick of the count, which went on while resting.
    int restingRemaining() const;

    QTimer timer_;
    int interval_ = 0;
    bool enabled_ = false;
    bool resting_ = false;
    qint64 restingDue_ = 0; // while resting: when the next tick was due (clock_ ms)
    QElapsedTimer clock_;
};

} // namespace kelvane::forms
