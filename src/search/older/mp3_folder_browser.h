// The main window's mp3-folder browser: juke, a list of one folder's "*.mp3*" files, shown by the
// hidden buttons Command14 (which first asks for the folder, "Set Working Folder", and keeps it in
// Text12 with a final "/") and Command15, both of which hide the keypad and the jukebox's
// Command11 and Back buttons. A double-click on a file plays it through the keypad's player. The
// main window's once-a-second housekeeping hides juke again; nothing in the program shows the two
// buttons.
#pragma once

#include "search/browser/file_list.h"

#include <QPushButton>
#include <QRect>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

namespace kelvane::forms {
class LayoutScaler;
}
namespace kelvane::mediaplayer {
class MediaPlayer;
}

namespace kelvane::search {

struct Mp3FolderBrowserServices {
    mediaplayer::MediaPlayer* wmp1 = nullptr;                // the keypad's player
    std::function<QString(const QString& title)> pickFolder; // a folder picker: "" when cancelled
    std::function<void()> hideKeypad; // the keypad's digits and the jukebox's Command11 and Back hidden
};

// Where its controls go on the main window.
struct Mp3FolderBrowserPlaces {
    QRect juke;
    QRect Command14;
    QRect Command15;
};

class Mp3FolderBrowser : public QObject {
    Q_OBJECT
public:
    Mp3FolderBrowser(Mp3FolderBrowserServices services, QWidget* mainWindow,
                     const Mp3FolderBrowserPlaces& places, QObject* parent = nullptr);

    void RegisterLayout(forms::LayoutScaler& scaler);

    void Command14_Click();
    void Command15_Click();
    void juke_DblClick();

    QPushButton* Command14; // hidden
    QPushButton* Command15; // hidden
    FileList* juke;         // hidden until a button shows it
    QString Text12;         // the folder chosen last, with a final "/"; "" until one is

private:
    void showJuke();

    Mp3FolderBrowserServices services_;
    std::vector<std::pair<QWidget*, QRect>> layout_;
};

} // namespace kelvane::search
