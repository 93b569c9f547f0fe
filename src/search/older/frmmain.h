// frmmain, the older search window "Search MP3": a drive list, "Search", a status line and the
// result list of the music search, for mp3 files only. It keeps results of its own, writes no
// search record, and leaves the jukebox alone; a double-click on a result names it as playing
// through its player class, whose play operations do nothing. Nothing in the program shows it.
//
// Its search runs on a thread of its own, as the search panel's does: the window shows the wait
// cursor and takes no input until the results come.
#pragma once

#include "search/older/mp3_functions.h"
#include "search/panel/result_list.h"
#include "search/panel/search_panel.h"
#include "search/panel/search_thread.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QCloseEvent;

namespace kelvane::forms {
class MessageBoxes;
}

namespace kelvane::search {

struct FrmmainServices {
    forms::MessageBoxes* messageBoxes = nullptr;
    std::function<std::vector<Volume>()> volumes; // the drives; empty: the mounted volumes
    SearchRun run;                                // empty: RunSearch
    // The main window's report of a drive that has gone (its own status line and box).
    std::function<void(WalkEnd end)> ShowDriveEmptyError;
};

class frmmain : public QWidget {
    Q_OBJECT
public:
    explicit frmmain(FrmmainServices services, QWidget* parent = nullptr);
    ~frmmain() override;

    void Load();          // the player object made, nothing playing
    void ShowMaximized(); // centred on the screen, then maximised
    void Unload();

    void cmdsearch_Click();
    void LstV1_ColumnClick(int column);
    void LstV1_DblClick();
    void Command1_Click(); // "S&top"

    bool searching() const { return search_.running(); }

    // The file names of the last search, in walk order.
    const QStringList& FoundNames() const;
    std::unique_ptr<clsMP3Functions> MP3Functions;
    bool playing = false;

    DriveList* Drive1;
    QPushButton* cmdsearch;
    QPushButton* Command1; // "S&top", hidden until something plays
    QLabel* Label1;        // the status line
    ResultList* LstV1;

signals:
    void SearchFinished();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void finishSearch(const SearchJob& job);
    void setStatus(const QColor& colour, const QString& text);

    FrmmainServices services_;
    SearchThread search_;
    bool unloaded_ = false;
    std::shared_ptr<const ResultTable> results_;
};

} // namespace kelvane::search
