// The panels of the main window, one class each, each owning its controls and timers under the
// names the rest of the program uses. The panels are see-through: the skin behind them draws
// their plates. Each is placed on the design canvas at its own design rectangle.
//
// Panels still to be filled by their own features (the decks, the clock rows, the jukebox
// transport) hold their controls' places and the flags start-up switches.
#pragma once

#include "capture/wavein_recorder.h"
#include "platform/forms/list_box.h"
#include "platform/forms/timer.h"

#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>

namespace kelvane::forms {
class LayoutScaler;
}
namespace kelvane::meters {
class Meter;
}

namespace kelvane::mainwindow {

// Design rectangles of the panels on the 1022 x 770 canvas (the skin draws its plates there too).
namespace design {
inline constexpr QRect kClockArea{16, 52, 640, 250};
inline constexpr QRect kFrame9{16, 314, 640, 396};     // DJ console
inline constexpr QRect kFrame2{672, 52, 334, 250};     // playlist
inline constexpr QRect kFrame3{672, 310, 334, 52};     // jukebox button row
inline constexpr QRect kPicture10{672, 370, 334, 74};  // track display strip
inline constexpr QRect kPicture14{672, 452, 334, 150}; // picture strip
inline constexpr QRect kFrame8{672, 610, 334, 100};    // CD panel
inline constexpr QRect kPicture8{0, 718, 1022, 52};    // lower strip
} // namespace design

// The "Time Travel" clock: three rows of time circuits (destination, present, last departed) and
// the speedometer. Each row holds four displays (day, year, hour, minute); MorphDisplay10 is the
// speedometer.
class ClockArea : public QWidget {
public:
    ClockArea(QWidget* parent, forms::LayoutScaler& scaler);
    // The place of MorphDisplay n (1..13), hidden until start-up shows it.
    QWidget* MorphDisplay(int n) const { return displays_.at(static_cast<std::size_t>(n - 1)); }

    forms::Timer Timer1, Timer2, Timer3; // the present clock, its month name, the bottom row's copy
    qint16 JumpSpeed = 0;                // the speedometer reading of the jump, 0 to 88
    // The destination the keypad builds.
    QString DATAMONTH, DATADAY, DATAYEAR, DATAHOUR, DATAMIN;

private:
    std::array<QWidget*, 13> displays_{};
};

// The playlist frame: holds the jukebox's playlist.
class PlaylistFrame : public QWidget {
public:
    PlaylistFrame(QWidget* parent, forms::LayoutScaler& scaler);
};

// The jukebox button row.
class JukeboxButtonRow : public QWidget {
public:
    JukeboxButtonRow(QWidget* parent, forms::LayoutScaler& scaler);
    QPushButton* Command32; // "EXIT": hides the jukebox
};

// The track-display strip: holds the track position, time readouts and the title marquee.
class TrackDisplayStrip : public QWidget {
public:
    TrackDisplayStrip(QWidget* parent, forms::LayoutScaler& scaler);
};

// The picture strip: holds the song-folder slideshow.
class PictureStrip : public QWidget {
public:
    PictureStrip(QWidget* parent, forms::LayoutScaler& scaler);
};

// The audio-CD panel: the CD control's place and the two status labels. Drive3, Dir2 and File2
// are the hidden lists kept pointed at the drive that holds the audio CD.
class CdPanel : public QWidget {
public:
    CdPanel(QWidget* parent, forms::LayoutScaler& scaler);
    // Points Drive3 at a drive; Dir2 and File2 follow it.
    void setDrive3(const QString& drive);

    QLabel* Label31;     // the CD status
    QLabel* Label32;     // "Track: n"
    QWidget* MMControl1; // the CD control's button row
    QString Drive3;
    QString Dir2;
    QStringList File2;
};

// The DJ console: the two decks, the cross-fader, the effects and the recording buttons.
class DjPanel : public QWidget {
public:
    DjPanel(QWidget* parent, forms::LayoutScaler& scaler, capture::WaveInRecorder::Services meterCapture);
    QPushButton* Command44; // "Exit"
    meters::Meter* Meter;   // the two-needle VU meter
};

// The lower strip along the bottom of the window.
class LowerStrip : public QWidget {
public:
    LowerStrip(QWidget* parent, forms::LayoutScaler& scaler);
    QPushButton* Command4;  // "EXIT"
    QPushButton* Command13; // never shown: ends the program at once
};

} // namespace kelvane::mainwindow
