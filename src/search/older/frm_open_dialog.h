// frm_Open_Dialog, the older open-file window "Open Media File": the file-browser panel's drive,
// folder and file lists in a small fixed window at the bottom-right corner of the screen. Its file
// list keeps the pattern "*.mp3" whatever its type box shows (the box does nothing); "Add" appends
// the selected files to the jukebox's playlist, each once, and closes the window, "Cancel" closes
// it. Nothing in the program opens it.
#pragma once

#include "search/browser/file_browser.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

class QCloseEvent;

namespace kelvane::search {

class frm_Open_Dialog : public QWidget {
    Q_OBJECT
public:
    // owner: the window it stands over (it has no taskbar button of its own).
    explicit frm_Open_Dialog(FileBrowserServices services, QWidget* owner = nullptr);

    void Load();   // placed at the bottom-right corner of the screen
    void Unload(); // closed
    void cmdAdd_Click();
    void CancelButton_Click();
    void Horizental1() { lists_->Horizental1(); }

    QLabel* Label1; // "Look in:"
    DriveList* Drive1;
    FolderList* Dir1;
    forms::ListBox* lstFiles;
    QLabel* Label2; // "File Type"
    QComboBox* Combo1;
    FileList* File1; // hidden; "*.mp3"
    QPushButton* cmdAdd;
    QPushButton* CancelButton;
    QLabel* FolderError; // why the current folder could not be read

    FileBrowser& lists() { return *lists_; }

signals:
    void Unloaded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void placeBottomRight();

    FileBrowserServices services_;
    FileBrowser* lists_;
    bool placeWhenShown_ = false;
};

} // namespace kelvane::search
