// The panels of the main window, one class each, each owning its controls and timers under the
// names the rest of the program uses. The panels are see-through: the skin behind them draws
// their plates. Each is placed on the design canvas at its own design rectangle.
//
// The time machine's controls stand straight on the window, in the clock area and its right-hand
// column (TimeLayout); the skin draws their plates there.
#pragma once

#include "capture/wavein_recorder.h"
#include "platform/forms/list_box.h"
#include "platform/forms/timer.h"
#include "timetravel/time_travel_panel.h"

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
inline constexpr QRect kClockArea{16, 8, 640, 298};    // time circuits, speedometer and keypad
inline constexpr QRect kFrame9{16, 314, 640, 396};     // DJ console
inline constexpr QRect kFrame7{16, 314, 640, 396};     // music search, shown over the DJ console
inline constexpr QRect kFrame2{672, 52, 334, 250};     // playlist
inline constexpr QRect kFrame3{672, 310, 334, 52};     // jukebox button row
inline constexpr QRect kPicture10{672, 370, 334, 74};  // track display strip
inline constexpr QRect kPicture14{672, 452, 334, 150}; // picture strip
inline constexpr QRect kFrame8{672, 610, 334, 100};    // CD panel
inline constexpr QRect kPicture8{0, 718, 1022, 52};    // lower strip
} // namespace design

// The time machine's places inside the clock area: the three rows on the left, the SPEED box and
// the keypad plate in the right-hand column. The row displays are drawn at their native size (cells
// of 28 x 48 pixels, which do not scale), so their places are at least that large.
timetravel::TimeTravelLayout TimeLayout();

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

// The DJ console's panel: the needle meter and "Exit"; the console itself (decks, cross-fader,
// effects) fills the rest.
class DjPanel : public QWidget {
public:
    DjPanel(QWidget* parent, forms::LayoutScaler& scaler, wavein::WaveInDriver& waveIn,
            capture::WaveInRecorder::Services meterCapture);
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
