// A time machine on a design-sized host under a driven clock. Time moves only when a test calls
// advance(): the clock steps 100 ms at a time and each running timer ticks (through fire()) when
// its interval has passed since it was switched on or last ticked, in the order given below. With
// honourRests, a timer that rests keeps its count but does not tick, as in the event loop.
#pragma once

#include "platform/forms/layout_scaler.h"
#include "platform/forms/message_boxes.h"
#include "segmentdisplay/morph_display.h"
#include "timetravel/time_travel_panel.h"

#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

namespace kelvane::timetravel::test {

// Records what the panel asks of its player.
class RecordingPlayer final : public SoundPlayer {
public:
    void stop() override { calls << QStringLiteral("stop"); }
    void setURL(const QString& url) override { calls << QStringLiteral("URL ") + url; }
    void play() override { calls << QStringLiteral("play"); }
    QStringList calls;
};

struct TimeMachine {
    struct Driven {
        forms::Timer* timer;
        int elapsed;
        bool wasActive;
        int ticks = 0;
    };

    // player: what plays the panel's sounds (a recording stand-in when none is given).
    explicit TimeMachine(QDateTime start = QDateTime(QDate(2018, 3, 3), QTime(9, 5)),
                         SoundPlayer* player = nullptr,
                         QString programFolder = QStringLiteral("/opt/kelvane"))
        : now(start), host(std::make_unique<QWidget>()), scaler(*new forms::LayoutScaler(host.get())) {
        host->resize(1022, 770);
        scaler.rescale(); // a hidden host gets no resize event
        TimeTravelServices services;
        services.programFolder = programFolder;
        services.clock = [this] {
            return now;
        };
        services.wmp1 = player ? player : &wmp1;
        services.wmp2 = &wmp2;
        services.messageBoxes = &boxes;
        services.hooks.hideVolumeButtons = [this] {
            hooks << QStringLiteral("volume");
        };
        services.hooks.hidePanels = [this] {
            hooks << QStringLiteral("panels");
        };
        services.hooks.disableMedia = [this] {
            hooks << QStringLiteral("media");
        };
        services.hooks.hideSlideshowFrame = [this] {
            hooks << QStringLiteral("Frame6");
        };
        services.hooks.hideSlideshowList = [this] {
            hooks << QStringLiteral("f");
        };
        services.hooks.setWindowWidthTwips = [this](int twips) {
            hooks << QString::number(twips);
        };
        panel = std::make_unique<TimeTravelPanel>(host.get(), scaler, services);
        // Fire order within one step: the climb before its check, as when both come due together.
        for (forms::Timer* t : {&panel->ColonPhase, &panel->Timer1, &panel->Timer2, &panel->Timer3,
                                &panel->Timer9, &panel->Timer10, &panel->Timer8, &panel->Timer4,
                                &panel->Timer5, &panel->Timer6, &panel->Timer7})
            timers.push_back({t, 0, t->isActive()});
    }
    ~TimeMachine() {
        panel.reset();
        host.reset();
    }

    // Start-up as the main window runs it.
    void startUp() {
        panel->ResetJumpSpeed();
        panel->ShowDisplays();
        panel->StartClock();
        panel->ClearDestination();
        panel->ShowKeypad();
        for (auto& t : timers)
            t.wasActive = t.timer->isActive();
    }

    void advance(int ms) {
        clicked();
        for (int step = 0; step < ms; step += 100) {
            now = now.addMSecs(100);
            for (auto& t : timers)
                t.wasActive = t.timer->isActive() && t.wasActive;
            for (auto& t : timers) {
                if (!t.timer->isActive()) {
                    t.elapsed = 0;
                    continue;
                }
                if (!t.wasActive)
                    continue; // switched on during this step: counts from now
                t.elapsed += 100;
                if (t.elapsed >= t.timer->Interval()) {
                    t.elapsed = 0;
                    tick(t);
                }
            }
            for (auto& t : timers) {
                if (!t.timer->isActive())
                    t.elapsed = 0;
                t.wasActive = t.timer->isActive();
            }
        }
    }

    // The UI thread held for ms (a long search): the clock runs on and no tick comes. Then each timer
    // that came due ticks once, in the order given (or the reverse), as precise timers do: one late
    // by less than its interval keeps its beat, one later than that counts again from its tick.
    void stall(int ms, bool reversed = false) {
        clicked();
        now = now.addMSecs(ms);
        std::vector<Driven*> due;
        for (auto& t : timers) {
            if (!t.timer->isActive())
                continue;
            const int late = t.elapsed + ms - t.timer->Interval();
            if (late < 0) {
                t.elapsed += ms;
                continue;
            }
            t.elapsed = late < t.timer->Interval() ? late : 0;
            due.push_back(&t);
        }
        if (reversed)
            std::reverse(due.begin(), due.end());
        for (Driven* t : due)
            tick(*t);
        clicked();
    }

    void tick(Driven& t) {
        if (honourRests && t.timer->resting())
            return;
        ++t.ticks;
        t.timer->fire();
    }
    // How often the timer has ticked.
    int ticks(const forms::Timer& timer) const {
        for (const Driven& t : timers)
            if (t.timer == &timer)
                return t.ticks;
        return 0;
    }

    // Timers switched on by a click count from the click.
    void clicked() {
        for (auto& t : timers) {
            if (!t.wasActive && t.timer->isActive())
                t.elapsed = 0;
            t.wasActive = t.timer->isActive();
        }
    }

    void press(const QString& digits) {
        for (QChar c : digits)
            panel->letter_Click(c == u'0' ? 9 : c.digitValue() - 1);
    }

    QString value(int n) const { return panel->MorphDisplay(n)->Value(); }
    // A row's month, day, year, hour, minute as shown.
    QStringList presentRow() const { return {panel->Label2->text(), value(3), value(6), value(2), value(1)}; }
    QStringList departedRow() const {
        return {panel->Label3->text(), value(13), value(5), value(4), value(8)};
    }
    QStringList destinationRow() const {
        return {panel->Label1->text(), value(7), value(9), value(11), value(12)};
    }

    bool honourRests = false;

    QDateTime now;
    std::unique_ptr<QWidget> host;
    forms::LayoutScaler& scaler; // owned by the host
    RecordingPlayer wmp1, wmp2;
    forms::TestMessageBoxes boxes;
    QStringList hooks;
    std::unique_ptr<TimeTravelPanel> panel;
    std::vector<Driven> timers;
};

} // namespace kelvane::timetravel::test
