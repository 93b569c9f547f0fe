// The search panel Frame7: the user picks a drive (Drive2) and a file type (Combo3), "Search"
// (cmdsearch) finds every such file on the drive with its title and artist, the results fill LstV1,
// a heading click sorts them, a double-click previews one through WindowsMediaPlayer1 with the
// jukebox's readouts following it, and "ADD" (Command39) appends the selected file to the playlist.
// "Search" (Command41, beside the transport buttons) shows the panel; STOP (Command43) and EXIT
// (Command40) stop the preview and hand the jukebox back.
//
// The walk runs on a thread of its own so that the UI thread keeps its event loop (the sound, the
// clock and every timer go on). Meanwhile the panel looks and acts as the search always has: the
// wait cursor, "SEARCHING" on the disabled button, and the main window takes no input. The results
// arrive in one batch when the walk has ended.
//
// While a preview runs, Timer21 keeps the jukebox's track slider and readouts on the preview player
// and Timer23 keeps the jukebox stopped (StopJukebox on every tick) and scrolls the previewed path
// through the title label. Only the jukebox's PLAY and a playlist double-click switch them off
// (StopPreviewTimers).
#pragma once

#include "mainwindow/jukebox/track_display.h"
#include "platform/forms/timer.h"
#include "search/core/music_search.h"
#include "search/core/volumes.h"
#include "search/panel/result_list.h"
#include "search/panel/search_thread.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kelvane::forms {
class LayoutScaler;
class MessageBoxes;
} // namespace kelvane::forms
namespace kelvane::mainwindow {
class JukeboxPanel;
}
namespace kelvane::mediaplayer {
class MediaPlayer;
}

namespace kelvane::search {

struct SearchServices {
    mainwindow::JukeboxPanel* jukebox = nullptr;             // Media, its display, markers, modes, playlist
    mediaplayer::MediaPlayer* WindowsMediaPlayer1 = nullptr; // the preview player
    forms::MessageBoxes* messageBoxes = nullptr;
    QString programFolder;             // where "Registry1.dat" goes,
    QString dataFolder;                // or here, where the program's folder is read-only
    std::function<bool()> openCdAudio; // tray icon, CD probe, CD device, mixer probe: the mixer opened
    std::function<std::vector<Volume>()> volumes; // the drives; empty: the mounted volumes
    SearchRun run;                                // empty: RunSearch
    CpuToLeave audioCpu;                          // the audio thread's CPU, which RunSearch leaves free
};

// Where the panel goes: Frame7 on the main window, Command41 in a strip of buttons.
struct SearchContainers {
    QWidget* mainWindow = nullptr;
    QRect frame7; // Frame7's design rectangle on the main window
    QWidget* command41Strip = nullptr;
    QRect command41; // Command41's design rectangle in its strip
    // Frame7's controls made only by BuildFrame (or when the panel first needs them), for a window
    // that shows its first frame before the hidden panel is made; made at once otherwise.
    bool frameLater = false;
};

// The drive list: refilled each time it drops down, so that a medium put in since shows.
class DriveList : public QComboBox {
    Q_OBJECT
public:
    DriveList(std::function<std::vector<Volume>()> volumes, QWidget* parent);
    // Fills the list again, keeping the chosen drive when it is still there.
    void Refresh();
    // The chosen drive, none when the list is empty.
    const Volume* Drive() const;
    // Chooses the drive that holds a folder (the one mounted deepest above it); false, changing
    // nothing, when none does.
    bool ChooseDriveOf(const QString& folder);
    void showPopup() override;

private:
    std::function<std::vector<Volume>()> volumes_;
    std::vector<Volume> drives_;
};

class SearchPanel : public QObject {
    Q_OBJECT
public:
    SearchPanel(SearchServices services, SearchContainers containers, QObject* parent = nullptr);
    ~SearchPanel() override;

    // Every control of the panel with its design rectangle and font; Frame7's, when they are made
    // later, as they are made (the scaler outlives the panel).
    void RegisterLayout(forms::LayoutScaler& scaler);
    // Makes Frame7's controls, once; until then the pointers to them below are null.
    void BuildFrame();
    // The type start-up chooses in Combo3, now or as the control is made.
    void ChooseStartType(int index);

    void Command41_Click(); // "Search": shows Frame7
    void cmdsearch_Click(); // "Search" on the panel: runs a search
    void Command43_Click(); // STOP
    void Command40_Click(); // EXIT
    void Command39_Click(); // ADD
    void LstV1_ColumnClick(int column);
    void LstV1_DblClick();
    void Timer20_Timer();
    void Timer21_Timer();
    void Timer23_Timer();

    // The jukebox's PLAY and playlist double-click: the preview's timers off.
    void StopPreviewTimers();
    // Reports a drive that has gone (a medium taken out) when that is what ended the search.
    void ShowDriveEmptyError(WalkEnd end);

    bool searching() const { return search_.running(); }

    // The results of the last search, in walk order (entry i of each describes one file), shared
    // with the result list.
    const QStringList& FoundNames() const;
    const std::vector<SearchResult>& SearchResults() const;
    // Where the last search wrote "Registry1.dat" ("" when it did not).
    QString recordPath() const { return recordPath_; }

    QWidget* Frame7;
    QLabel* Label22 = nullptr; // "Look in:"
    DriveList* Drive2 = nullptr;
    QLabel* Label27 = nullptr; // "File Type:"
    QComboBox* Combo3 = nullptr;
    QPushButton* cmdsearch = nullptr;
    QPushButton* Command39 = nullptr; // ADD
    QPushButton* Command43 = nullptr; // STOP
    QPushButton* Command40 = nullptr; // EXIT
    QLabel* Label26 = nullptr;        // the status line
    QLabel* Label24 = nullptr;        // the caption
    ResultList* LstV1 = nullptr;
    QPushButton* Command41; // shows the panel

    forms::Timer Timer20; // 300 ms from start-up: ADD shows once a preview plays
    forms::Timer Timer21; // 800 ms while previewing: the slider and readouts
    forms::Timer Timer23; // 850 ms while previewing: the jukebox kept stopped, the marquee

signals:
    // A search has ended and its results are shown (or its failure reported).
    void SearchFinished();

private:
    // Names, places and gives a font to a control, and keeps its design rectangle for the layout.
    void Place(QWidget* control, const char* name, const QRect& rect, const QFont& font);
    QPushButton* AddButton(QWidget* container, const char* name, const QString& caption, const QRect& rect,
                           void (SearchPanel::*handler)(), const QFont& font);
    void finishSearch(const SearchJob& job);
    void setStatus(const QColor& colour, const QString& text);
    QString selectedPath() const;

    SearchServices services_;
    SearchContainers containers_;
    std::vector<std::pair<QWidget*, QRect>> layout_;
    forms::LayoutScaler* scaler_ = nullptr; // once the layout is registered
    int startType_ = -1;
    mainwindow::TitleMarquee marquee_; // the preview's own, apart from the jukebox's
    SearchThread search_;
    QString recordPath_;
    std::shared_ptr<const ResultTable> results_;
};

} // namespace kelvane::search
