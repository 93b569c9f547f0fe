// What the jukebox panels are given rather than reaching for: the jukebox player, message boxes,
// the program's folder, the song-list file dialogs, and the calls into the rest of the main window
// (the CD device, the search preview, the file browser, the keypad, the window itself).
//
// JukeboxMedia is the shape of the media player the jukebox drives (URL, the transport, position,
// duration, volume, balance, play state, enabled); the main window hands in its player `Media`.
#pragma once

#include <QString>

#include <functional>
#include <memory>

class QFileDialog;
class QWidget;

namespace kelvane::forms {
class MessageBoxes;
}

namespace kelvane::mainwindow {

class JukeboxMedia {
public:
    virtual ~JukeboxMedia() = default;

    // The path last written, "" before any. Writing starts that file at once; "" silences the player.
    virtual QString URL() const = 0;
    virtual void setURL(const QString& path) = 0;

    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    // Seconds from the start.
    virtual double currentPosition() const = 0;
    virtual void setCurrentPosition(double seconds) = 0;
    // Seconds; 0 until the length is known or when no file is loaded.
    virtual double duration() const = 0;

    // 0..100; the player keeps what it is given within that range.
    virtual int volume() const = 0;
    virtual void setVolume(int volume) = 0;
    // -100 full left, 0 centre, 100 full right.
    virtual int balance() const = 0;
    virtual void setBalance(int balance) = 0;

    // 0 nothing loaded yet, 1 stopped or played to its end (also a file that could not be played),
    // 2 paused, 3 playing.
    virtual int playState() const = 0;

    virtual bool enabled() const = 0;
    virtual void setEnabled(bool on) = 0;
};

// One request to the song-list file dialog; the answer is the chosen path, "" when cancelled.
struct FileDialogRequest {
    QString title;  // "" leaves the dialog's own title
    QString filter; // "Kelvane list Files|*.Klvn": a description, "|", the patterns
    QString defaultSuffix;
    bool confirmOverwrite = false; // ask before an existing file is replaced
};

struct FileDialogs {
    std::function<QString(const FileDialogRequest&)> open;
    std::function<QString(const FileDialogRequest&)> save;
};

// Qt's own (not the desktop's) file dialogs, modal to parent: their patterns match whatever the
// case of the name.
FileDialogs QtFileDialogs(QWidget* parent);
// The dialog QtFileDialogs runs for one request (open, or save when save is true).
std::unique_ptr<QFileDialog> MakeSongListDialog(QWidget* parent, const FileDialogRequest& request, bool save);

// Calls into the rest of the main window. Any left empty does nothing.
struct JukeboxHooks {
    std::function<void()> openCdAudio;       // the tray icon, CD probe and mixer probe steps
    std::function<void()> closeCdControl;    // the CD control: command "Close", then hidden
    std::function<void()> stopSearchPreview; // the search preview's two timers off
    std::function<void()> showFileBrowser;   // ADD: the file-browser panel
    std::function<void()> refreshKeypad;     // once a second: the mp3-folder list hidden, the keypad shown
    std::function<void()> hideMainWindow;    // HIDE
    std::function<void()> showMainWindowMaximized; // a click on the now-playing window
};

struct JukeboxServices {
    JukeboxMedia* media = nullptr;
    forms::MessageBoxes* messageBoxes = nullptr;
    QString programFolder; // where "instructions.mp3" lies
    FileDialogs fileDialogs;
    JukeboxHooks hooks;
};

} // namespace kelvane::mainwindow
