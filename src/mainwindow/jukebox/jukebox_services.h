// What the jukebox panels are given rather than reaching for: the jukebox player, message boxes,
// the program's folder, the song-list file dialogs, and the calls into the rest of the main window
// (the CD device, the search preview, the file browser, the keypad, the window itself).
//
// The jukebox plays through the main window's media player `Media`, which it is handed.
#pragma once

#include <QString>

#include <functional>
#include <memory>

class QFileDialog;
class QWidget;

namespace kelvane::forms {
class MessageBoxes;
}
namespace kelvane::mediaplayer {
class MediaPlayer;
}

namespace kelvane::mainwindow {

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

// Qt's own (not the desktop's) file dialogs, over parent's window in the standard look of every
// dialog (forms::StandardDialog): their patterns match whatever the case of the name.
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
    mediaplayer::MediaPlayer* media = nullptr; // the jukebox player Media
    forms::MessageBoxes* messageBoxes = nullptr;
    QString programFolder; // where "instructions.mp3" lies
    FileDialogs fileDialogs;
    JukeboxHooks hooks;
};

} // namespace kelvane::mainwindow
