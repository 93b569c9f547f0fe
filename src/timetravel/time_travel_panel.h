// The time machine of the main window: the three rows of time circuits (destination, present,
// last departed), the keypad with its entry box, the load and time-travel buttons, and the
// speedometer that climbs to 88 and falls back during a jump.
//
// The panel puts its controls straight onto the host (the window's skin picture), each at its
// place on the 1022 x 770 canvas through the layout scaler, under the host's other panels. The
// places come from a TimeTravelLayout: the designed one spreads the rows over the canvas and paints
// plates of its own behind the rows, the keypad and the speedometer; a host may pass its own.
//
// Everything runs on the UI thread, in click handlers and in ticks of forms::Timer; the clock, the
// sound player, the message boxes and what a keypad press does to other panels are given to it.
//
// Three timers copy what other steps write: Timer3 the present row into the last-departed row,
// Timer2 the month's name into the present row, Timer8 the entry into FFF. Once a tick has written
// what is already there, each rests until what it copies from changes (WakeCopies, the entry's
// edits), and its next tick then comes when it would have come.
#pragma once

#include "platform/forms/timer.h"
#include "timetravel/sound_player.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <functional>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kelvane::forms {
class LayoutScaler;
class MessageBoxes;
} // namespace kelvane::forms
namespace kelvane::segmentdisplay {
class MorphDisplay;
}

namespace kelvane::timetravel {

// What the panel does to the rest of the window. Any hook may be left empty.
struct TimeTravelHooks {
    std::function<void()> hideVolumeButtons;  // the jukebox's VOL- and VOL+ (Command35, Command17)
    std::function<void()> hidePanels;         // Picture10, Frame2, Frame3, the file browser Frame5, Picture14
    std::function<void()> disableMedia;       // the jukebox player Media: enabled = false
    std::function<void()> hideSlideshowFrame; // Frame6
    std::function<void()> hideSlideshowList;  // the song-folder picture list f
    std::function<void(int)> setWindowWidthTwips; // the main window's width
};

// Where the controls stand, in design pixels on the 1022 x 770 canvas, and their font sizes. The
// designed places (Designed) spread the rows over the whole canvas and paint the panel's own plates;
// a host that fits the time machine into a dashboard of its own passes its places and draws the
// plates itself (plates false).
struct TimeTravelLayout {
    struct Row {
        QRect label;                   // the month label
        int labelPixels;               // its font size
        std::array<QRect, 4> displays; // day, year, hour, minute
        QRect colon;
    };
    std::array<Row, 3> rows; // destination, present, last departed
    QRect speedometer;
    std::array<QRect, 10> keys; // letter(0) ... letter(9)
    int keyPixels;
    QRect entry; // AlarmSetting
    int entryPixels;
    QRect lamp;   // Picture5
    QRect load;   // Command8
    QRect travel; // Command3
    bool plates;  // the panel paints its plates behind the controls

    static TimeTravelLayout Designed();
};

struct TimeTravelServices {
    QString programFolder;            // where "0.wav" ... "9.wav" and "88 miles per hour.mp3" are
    std::function<QDateTime()> clock; // the present local time
    SoundPlayer* wmp1 = nullptr;      // plays the panel's sounds
    SoundPlayer* wmp2 = nullptr;      // stopped by Command10 only
    forms::MessageBoxes* messageBoxes = nullptr;
    TimeTravelHooks hooks;
};

class TimeTravelPanel : public QObject {
    Q_OBJECT
public:
    TimeTravelPanel(QWidget* host, forms::LayoutScaler& scaler, TimeTravelServices services,
                    QObject* parent = nullptr);
    TimeTravelPanel(QWidget* host, forms::LayoutScaler& scaler, TimeTravelServices services,
                    const TimeTravelLayout& layout, QObject* parent = nullptr);
    ~TimeTravelPanel() override;

    // Start-up: the speed count to 0; show the twelve row displays and hide the speedometer;
    // switch on Timer3, Timer2 and Timer1; empty the five destination parts.
    void ResetJumpSpeed() { JumpSpeed = 0; }
    void ShowDisplays();
    void StartClock();
    void ClearDestination();
    // Shows the ten keypad buttons (the window's housekeeping timer does this every second).
    void ShowKeypad();

    // MorphDisplay1 ... MorphDisplay13 (10 is the speedometer).
    segmentdisplay::MorphDisplay* MorphDisplay(int n) const;

    // Click handlers.
    void letter_Click(int index);
    void Command8_Click();  // black: load the destination
    void Command3_Click();  // red: time-travel sound, confirmation, jump
    void Command7_Click();  // start of the jump
    void Command2_Click();  // arrival
    void Command1_Click();  // never shown
    void Command16_Click(); // never shown
    void Command10_Click(); // never shown

    // Timer handlers (each timer's Tick runs its handler).
    void Timer1_Tick();  // present clock
    void Timer2_Tick();  // present month name
    void Timer3_Tick();  // the bottom row follows the present row
    void Timer9_Tick();  // colons on, entry checks
    void Timer10_Tick(); // colons off
    void Timer7_Tick() {}
    void Timer8_Tick(); // entry length limit and copy
    void Timer4_Tick(); // climb
    void Timer5_Tick(); // end of the climb
    void Timer6_Tick(); // fall

    forms::Timer Timer1, Timer2, Timer3, Timer9, Timer10, Timer7, Timer8, Timer4, Timer5, Timer6;
    // Switches Timer10 on half a second after the panel starts (and again half a second after a
    // Timer9 tick, when Timer10's ticks had drifted onto Timer9's), so that its ticks fall between
    // Timer9's and the colons are seen dark for half a second every two seconds.
    forms::Timer ColonPhase;

    // Hidden values of the panel.
    QString Text4, Text5, Text6, Text7, Text8;               // present hour, minute, year, day, month number
    QString FFF;                                             // copy of the entry, refreshed every second
    QString Text13;                                          // the pressed digits, emptied past 4
    QString DATAMONTH, DATADAY, DATAYEAR, DATAHOUR, DATAMIN; // the loaded destination
    QString Text9;                                           // last speedometer reading
    QString Text14, Text15, Label7;                          // read only by Command16
    qint16 JumpSpeed = 0;

    // Visible controls (children of the host).
    QLabel* Label1 = nullptr;   // destination month
    QLabel* Label2 = nullptr;   // present month
    QLabel* Label3 = nullptr;   // last departed month
    QLabel* Picture2 = nullptr; // colons of the three rows
    QLabel* Picture3 = nullptr;
    QLabel* Picture4 = nullptr;
    QLabel* Picture5 = nullptr; // the destination-loaded lamp
    QLineEdit* AlarmSetting = nullptr;
    std::array<QPushButton*, 10> letter{};
    QPushButton* Command8 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton *Command7 = nullptr, *Command2 = nullptr, *Command1 = nullptr, *Command16 = nullptr,
                *Command10 = nullptr;
    // Controls nothing uses.
    QComboBox* Combo1 = nullptr;
    QPushButton *Command5 = nullptr, *Command6 = nullptr;
    QLabel *Label8 = nullptr, *Label23 = nullptr;
    QFrame* Frame4 = nullptr;
    QLineEdit* Text19 = nullptr;

    // The digit a keypad button enters ("1" for letter(0) ... "0" for letter(9)).
    static QString KeyDigit(int index);

private:
    template <class W> W* Own(W* widget);
    void BuildPlates(QWidget* host, forms::LayoutScaler& scaler);
    void BuildRows(QWidget* host, forms::LayoutScaler& scaler, const TimeTravelLayout& layout);
    void BuildKeypad(QWidget* host, forms::LayoutScaler& scaler, const TimeTravelLayout& layout);
    void BuildInert(QWidget* host, forms::LayoutScaler& scaler);
    void KeepDesign(int n, const QRect& place);
    void ScaleDigits(double factor);
    QDateTime Now() const;
    void PlaySound(const QString& fileName);
    void ShowColons(bool shown);
    // The present row's month label and displays 3, 6, 2 and 1, which Timer3 copies.
    std::array<QString, 5> RowSources() const;
    // Wakes Timer2 and Timer3 where their next tick would change what is shown; every step that
    // writes what they copy from calls it.
    void WakeCopies();
    static void Call(const std::function<void()>& hook) {
        if (hook)
            hook();
    }

    TimeTravelServices services_;
    std::array<segmentdisplay::MorphDisplay*, 13> displays_{};

    // A display's field of digits (main value or exponent) as designed.
    struct DigitField {
        int count = 0, style = 0, height = 0, width = 0, segmentGap = 0, digitGap = 0, x = 0, y = 0;
    };
    // The design size of each display and its two fields: the layout scales the display, and
    // ScaleDigits scales its digits with it, as the scaler scales fonts.
    struct DisplayDesign {
        QSize size;
        DigitField main, exponent;
    };
    std::array<DisplayDesign, 13> designs_{};
    std::vector<QPointer<QWidget>> owned_;
    qint64 colonsLitAt_ = -1;       // clock time of the last Timer9 tick, ms since the epoch
    std::array<QString, 5> copied_; // what Timer3 copied last
};

} // namespace kelvane::timetravel
