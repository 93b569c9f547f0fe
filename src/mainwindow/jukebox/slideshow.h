// The song-folder slideshow: once a second (Timer60) the folder of the jukebox's song is listed
// for its "*.jpg" pictures (any case of the extension, sorted by name) into the hidden file list f;
// every 10 s (Timer18) the next picture is selected and shown in Image4 inside Frame6; every 20 s
// (Timer17) the frame is hidden. The same second tick keeps the time-travel keypad shown and the
// volume label current.
#pragma once

#include "platform/forms/list_box.h"
#include "platform/forms/timer.h"

#include <QImage>
#include <QLabel>
#include <QRect>

#include <functional>
#include <optional>

namespace kelvane::forms {
class LayoutScaler;
}

namespace kelvane::mediaplayer {
class MediaPlayer;
}

namespace kelvane::mainwindow {

// The "*.jpg" files of a folder (the extension in any case), sorted by name; nothing when the
// folder cannot be listed.
std::optional<QStringList> ListPictures(const QString& folder);

class Slideshow : public QObject {
    Q_OBJECT
public:
    // picture14: the picture strip, whose box Frame6 fills; frame3: the jukebox row, which holds f;
    // lblVolume: the label the second tick writes the volume into.
    Slideshow(mediaplayer::MediaPlayer& media, QWidget* picture14, QWidget* frame3, QLabel* lblVolume,
              std::function<void()> refreshKeypad, QObject* parent = nullptr);

    void RegisterLayout(forms::LayoutScaler& scaler);

    // Text20 = the folder of the player's song.
    void ShowSongFolder();
    // Start-up: Image4 keeps its picture stretched to its size and takes 0, 0 with a width of its
    // width / 1.1 and a height of its width / 1.2 (halves to even).
    void FitImage4();

    void Timer60_Timer();
    void Timer18_Timer();
    void Timer17_Timer();
    void f_Click();
    void Command38_Click();

    forms::Timer Timer60; // 1 s: list the folder, keypad, volume label
    forms::Timer Timer18; // 10 s: next picture
    forms::Timer Timer17; // 20 s: hide the frame

    QWidget* Frame6;
    QLabel* Image4;
    forms::ListBox* f;
    QString Text20;       // the song's folder, ending in "/"; "" when no song is loaded
    QString Text21;       // the picture count as text, "" before the first listing
    int PictureCount = 0; // entries of f at the last listing

    // The picture Image4 shows (null before the first).
    const QImage& picture() const { return picture_; }

private:
    mediaplayer::MediaPlayer& media_;
    QLabel* lblVolume_;
    std::function<void()> refreshKeypad_;
    QString listedFolder_;
    QImage picture_;
    QRect image4Design_;
    forms::LayoutScaler* scaler_ = nullptr;
};

} // namespace kelvane::mainwindow
