// The panels of the main window, one class each, each owning its controls and timers under the
// names the rest of the program uses. The panels are see-through: the skin behind them draws
// their plates. Each is placed on the design canvas at its own design rectangle.
//
// The time machine's controls stand straight on the window, in the clock area and its right-hand
// column (TimeLayout); the skin draws their plates there.
#pragma once

#include "capture/wavein_recorder.h"
#include "decks/panel/console_look.h"
#include "mainwindow/cd_control.h"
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
inline constexpr QRect kFrame5{16, 314, 640, 396};     // file browser, shown over the DJ console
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

// The audio-CD panel: the CD control, the two status labels, and the hidden drive, folder and
// file lists kept pointed at the drive that holds the audio CD (its tracks listed as
// "Track01.cda" ...).
class CdPanel : public QWidget {
public:
    // cd may be null: the control's buttons then stay disabled.
    CdPanel(QWidget* parent, forms::LayoutScaler& scaler, cdaudio::CdDevice* cd);
    // Points Drive3 at a drive; Dir2 follows the drive and File2 the folder: the disc's tracks.
    void setDrive3(const QString& drive);

    // The status labels from the control's mode and track.
    void MMControl1_StatusUpdate();
    // The status labels for a mode and track: 526 "Playing", 528 "Seeking", 525 "Stopped",
    // 530 "Load CD", any other mode keeps Label31; while it then reads "Playing", "Seeking" or
    // "Stopped", Label32 shows the track.
    void ShowStatus(int mode, int track);
    // Steps the CD to the track of File2's selected entry, one track at a time, and plays it.
    void File2_Click();

    QLabel* Label31;       // the CD status
    QLabel* Label32;       // "Track: n"
    CdControl* MMControl1; // the CD control and its buttons
    QString Drive3;        // the drive holding the audio CD
    QString Dir2;          // its root folder
    forms::ListBox* File2; // its track files; never shown

private:
    cdaudio::CdDevice* cd_;
};

// The DJ console's panel: the needle meter, "Exit" and the launchers of the CD burner and the
// volume mixer (in the mixer column, below the cross-fader); the console itself (decks, cross-fader,
// effects) fills the rest.
class DjPanel : public QWidget {
public:
    DjPanel(QWidget* parent, forms::LayoutScaler& scaler, wavein::WaveInDriver& waveIn,
            capture::WaveInRecorder::Services meterCapture);
    QPushButton* Command44;                 // "Exit"
    meters::Meter* Meter;                   // the two-needle VU meter
    decks::look::GlyphButton* cmdmp3burner; // starts the CD burner
    QPushButton* Command60;                 // starts the volume mixer
};

// The lower strip along the bottom of the window.
class LowerStrip : public QWidget {
public:
    LowerStrip(QWidget* parent, forms::LayoutScaler& scaler);
    QPushButton* Command4;  // "EXIT"
    QPushButton* Command13; // never shown: ends the program at once
};

} // namespace kelvane::mainwindow
