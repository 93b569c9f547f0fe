// The file-browser panel Frame5: the user picks a drive (Drive1), a folder (Dir1) and a file type
// (Combo2), selects any number of the matching files in lstFiles and "Add" (cmdAdd) appends their
// paths to the jukebox's playlist, each once; "Add" and "EXIT" (Command37) hide the panel, which
// keeps its drive, folder, type and selection for the next time the jukebox's ADD shows it.
#pragma once

#include "search/browser/file_browser.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QWidget>

#include <utility>
#include <vector>

namespace kelvane::forms {
class LayoutScaler;
}

namespace kelvane::search {

class FileBrowserPanel : public QObject {
    Q_OBJECT
public:
    // The panel goes on mainWindow at its design rectangle frame5, hidden.
    FileBrowserPanel(FileBrowserServices services, QWidget* mainWindow, const QRect& frame5,
                     QObject* parent = nullptr);

    // Every control of the panel with its design rectangle and font.
    void RegisterLayout(forms::LayoutScaler& scaler);

    void Show();                // the jukebox's ADD: Frame5 shown
    void Combo2_Click();        // a type chosen: the folder listed again for it
    void cmdAdd_Click(int = 0); // "Add"
    void Command37_Click();     // "EXIT"
    void Horizental1() { lists_->Horizental1(); }

    QWidget* Frame5;
    QLabel* Label17; // "Look in:"
    DriveList* Drive1;
    FolderList* Dir1;
    FileList* File1; // hidden
    forms::ListBox* lstFiles;
    QLabel* Label9; // "File Type:"
    QComboBox* Combo2;
    QPushButton* cmdAdd;    // "Add"
    QPushButton* Command37; // "EXIT"
    QLabel* FolderError;    // why the current folder could not be read

    FileBrowser& lists() { return *lists_; }

private:
    FileBrowserServices services_;
    QRect frame5_;
    FileBrowser* lists_;
    std::vector<std::pair<QWidget*, QRect>> layout_;
};

} // namespace kelvane::search
