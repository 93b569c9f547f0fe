// The now-playing window Form2: a small borderless window, without a taskbar button, that stands
// in for the main window while the jukebox's HIDE has put that away. Once a second it copies the
// main window's elapsed, total and volume readouts and the song title (or "DJ MIX IN PROGRESS"
// while the DJ console is shown); every 10 s, while the song's folder has pictures, it shows the
// slideshow's picture. A click on the picture or the panel brings the main window back maximised.
//
// Its skin, a small dark-metal panel with recessed readouts, is painted here to the window's size.
#pragma once

#include "platform/forms/timer.h"

#include <QImage>
#include <QLabel>
#include <QRect>
#include <QWidget>

#include <memory>

namespace kelvane::forms {
class LayoutScaler;
}

namespace kelvane::mainwindow {

// What the now-playing window reads of the jukebox that owns it, and the two things it asks of it.
class NowPlayingSource {
public:
    virtual QString ElapsedText() const = 0;    // the track display's elapsed readout
    virtual QString TotalText() const = 0;      // its total readout
    virtual QString VolumeText() const = 0;     // its volume readout
    virtual QString CurrentSong() const = 0;    // the current song's path, "" when none
    virtual bool DjConsoleShown() const = 0;    // whether the DJ console is shown
    virtual int FolderPictureCount() const = 0; // the slideshow's pictures, 0 before its first listing
    virtual QImage FolderPicture() const = 0;   // the slideshow's picture
    virtual const QWidget* MainWindow() const = 0;
    virtual void ChangeVolume(int step) = 0; // the jukebox player's volume by step
    virtual void ShowMainWindowMaximized() = 0;

protected:
    ~NowPlayingSource() = default;
};

// Window size on the design canvas: 7410 x 12930 twips; the skin 7410 x 12135 from the top.
inline constexpr QSize kForm2Size{494, 862};

// Where Form2 goes on a screen: at its right edge, 750 twips above its bottom. Where the screen
// has no room for that margin the window goes to the top; a screen shorter than the window scales
// it down to the screen's height (its aspect kept). None of it falls off the screen.
QRect Form2Placement(const QRect& screen, QSize size = kForm2Size);

class NowPlayingWindow : public QWidget {
    Q_OBJECT
public:
    explicit NowPlayingWindow(NowPlayingSource& main);
    ~NowPlayingWindow() override;

    // Shows the window; the first time runs Load on the screen the main window is on.
    void ShowWindow();
    // The Load steps: placement on the given screen, the picture's place, the first copies.
    void Load(const QRect& screen);
    bool loaded() const { return loaded_; }
    // Stops the timers and closes the window (the main window's shut-down).
    void Unload();

    void Timer2_Timer();
    void Timer1_Timer();
    void Picture2_Click(); // also the picture's click
    void VolumeUp();
    void VolumeDown();

    forms::Timer Timer2; // 1 s: the copies
    forms::Timer Timer1; // 10 s: the picture, on while the song's folder has pictures

    QWidget* Picture2;
    QLabel* Image1;
    QLabel* Label1; // the title
    QLabel* Label2; // elapsed
    QLabel* Label3; // total
    QLabel* Label4; // volume

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString title() const;

    NowPlayingSource& main_;
    std::unique_ptr<forms::LayoutScaler> scaler_;
    QRect image1Design_;
    bool loaded_ = false;
};

} // namespace kelvane::mainwindow
