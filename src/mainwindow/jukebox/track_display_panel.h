// The jukebox's track display: the track slider TimeSlider follows the player every 25 ms
// (Timer11) and seeks it when the user drags it, the elapsed and total labels and their large
// copies, the title marquee lbltitle stepped every 800 ms (Timer16), the web address shown when
// the pointer is over the track slider, and the balance slider Slider1.
//
// A player that stands (not playing, its length known) shows the same at every tick of Timer11:
// after a second of ticks that read nothing new, the timer rests until the player's next command
// (which the user's drag of the slider is too). The second covers what the player's worker still
// settles after a command.
//
// The controls live in the main window's containers: lbltitle in the playlist frame, the sliders
// and the large readouts in the track strip, the small labels in the lower strip.
#pragma once

#include "controls/slider.h"
#include "mainwindow/jukebox/track_display.h"
#include "platform/forms/timer.h"

#include <QLabel>
#include <QRect>

#include <utility>
#include <vector>

namespace kelvane::forms {
class LayoutScaler;
}
namespace kelvane::mediaplayer {
class MediaPlayer;
}

namespace kelvane::mainwindow {

// The address Label13 shows once the pointer has been over the track slider. The product has no
// site of its own, so it names a reserved domain that can never point at somebody else's.
inline const QString kWebAddress = QStringLiteral("https://kelvane.example/");

class TrackDisplayPanel : public QObject {
    Q_OBJECT
public:
    // frame2: the playlist frame; picture10: the track strip; picture8: the lower strip.
    TrackDisplayPanel(mediaplayer::MediaPlayer& media, QWidget* frame2, QWidget* picture10, QWidget* picture8,
                      QObject* parent = nullptr);

    // Hands every control and its design rectangle to the main window's layout scaler.
    void RegisterLayout(forms::LayoutScaler& scaler) const;

    void Timer11_Timer();
    void Timer16_Timer();
    // Timer11's steps on any player (the search preview's runs them on its own): the slider's Value,
    // then its Max, then the elapsed and total labels.
    void ShowPosition(mediaplayer::MediaPlayer& player);
    // The large readouts take the hidden labels' texts.
    void CopyReadouts();
    void TimeSlider_Change(int value);
    void TimeSlider_MouseMove();
    void Slider1_Change(int value);

    forms::Timer Timer11; // 25 ms: position and times; off until start-up or PLAY
    forms::Timer Timer16; // 800 ms: the marquee and the large copies; off until start-up or PLAY

    controls::Slider* TimeSlider;
    controls::Slider* Slider1;
    QLabel* lbltitle;  // the marquee, in the playlist frame
    QLabel* Label4;    // large copies in the track strip: elapsed,
    QLabel* Label19;   // total,
    QLabel* Label20;   // volume
    QLabel* Label11;   // hidden, lower strip: elapsed
    QLabel* Label10;   // hidden, lower strip: total
    QLabel* lblVolume; // hidden, lower strip: the volume, written by the slideshow's second tick
    QLabel* Label13;   // lower strip: the web address

private:
    // What a tick of Timer11 shows is made of these.
    struct Reading {
        double position = 0, duration = 0;
        bool noFile = true;
        bool operator==(const Reading&) const = default;
    };

    mediaplayer::MediaPlayer& media_;
    Reading shown_;
    int standingTicks_ = 0; // ticks in a row that read what the one before read, the player standing
    TitleMarquee marquee_;
    std::vector<std::pair<QWidget*, QRect>> layout_;
};

// The font of the digital readouts: DSEG7 Classic italic where it is installed or bundled, a
// monospaced face otherwise.
QFont DigitalFont(int pixelSize);

} // namespace kelvane::mainwindow
