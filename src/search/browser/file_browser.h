// The lists a user browses with to add files to the playlist, shared by the file-browser panel
// and the open-file window: the drive list Drive1 (the mounted volumes, as the search offers them),
// the folder list Dir1, the hidden file list File1 with its pattern, and lstFiles, the full paths
// of File1's files, several of which can be selected (click, Shift-click, Ctrl-click).
//
// Choosing a drive points Dir1 at its root; a new folder in Dir1 lists File1 there and fills
// lstFiles. A folder that cannot be read says so in FolderError and leaves every list usable.
#pragma once

#include "search/browser/file_list.h"
#include "search/browser/folder_list.h"
#include "search/core/volumes.h"
#include "search/panel/search_panel.h"

#include <QLabel>
#include <QObject>
#include <QStringList>

#include <functional>
#include <vector>

namespace kelvane::forms {
class ListBox;
}

namespace kelvane::search {

// What the file-browser panel and the open-file window are given.
struct FileBrowserServices {
    forms::ListBox* Playlist = nullptr;           // the jukebox's playlist
    std::function<std::vector<Volume>()> volumes; // the drives; empty: the mounted volumes
    QString startFolder;                          // where Dir1 starts; "": the working folder
};

// The file types the browser offers, in the type list's order.
const QStringList& BrowserFileTypes();

class FileBrowser : public QObject {
    Q_OBJECT
public:
    // The lists are made in parent. volumes: the drives (empty: the mounted volumes); startFolder:
    // where Dir1 starts ("": the working folder). lstFiles starts empty all the same.
    FileBrowser(QWidget* parent, std::function<std::vector<Volume>()> volumes, const QString& startFolder);

    void Drive1_Change();
    void Dir1_Change();
    void Dir1_MouseUp();
    // Mouse down, move and up over lstFiles: its tool-tip shows the entry that has the focus.
    void lstFiles_Mouse();
    // lstFiles scrolls sideways as far as its widest entry and a scroll bar.
    void Horizental1();
    // Appends every selected entry of lstFiles, first to last, to playlist, then drops the
    // duplicates the playlist now holds.
    void AddSelected(forms::ListBox& playlist) const;

    DriveList* Drive1;
    FolderList* Dir1;
    FileList* File1; // hidden
    forms::ListBox* lstFiles;
    QLabel* FolderError; // empty, or why the current folder could not be read

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showReadState();
};

} // namespace kelvane::search
