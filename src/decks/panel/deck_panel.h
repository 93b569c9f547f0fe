// The deck panel: the two DJ decks of the console panel Frame9 as the user works them. Each deck
// has a track list ("Song", "Artist"), "Add file" and "Add Dir" buttons, "Play", "Pause" and "Stop",
// the position bar SPos, the time readout LTiempo and the loaded song's artist and title. The panel
// fills the lists (titles and artists from the ID3v1 tag or the file name), turns presses into deck
// operations of the deck engine, and runs the readouts timer Timer150: every 100 ms, for each
// playing deck, it shows the time and position, starts Auto DJ ten seconds before the track's end
// and stops the track two seconds before it (streams loop and never end by themselves).
//
// The panel also draws the console's deck and mixer housings and holds the places of the parts it
// hosts: the analysers analyzer(1) and analyzer(2), the cross-fader SFader and the "Auto DJ" button
// CAutoDJ (its own check button until the host hands in another). Starting a deck pauses the
// jukebox player Media. "DJ MIX" (Command42) lives on the lower button strip, where the host
// places it. Everything runs on the UI thread but "Add Dir"'s listing and tag reading, which a
// FolderReader does on its own thread, its rows added to the list in batches as they come.
#pragma once

#include "decks/deck_engine.h"
#include "decks/panel/browse_folder.h"
#include "decks/panel/folder_reader.h"
#include "decks/panel/media_controls.h"
#include "platform/forms/timer.h"

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTreeWidget>

#include <array>
#include <cstdint>
#include <functional>

namespace kelvane::forms {
class LayoutScaler;
}

namespace kelvane::decks {

// SPos(d): the position as a percentage, 0 to 100, large step 5, small step 1. Click is raised by
// the user's mouse click (or the end of a drag) on the bar, never by a value code writes, so the
// readouts timer can move the bar without seeking.
class PositionBar : public QSlider {
    Q_OBJECT
public:
    explicit PositionBar(QWidget* parent = nullptr);

signals:
    void Click();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};

struct DeckPanelServices {
    DeckEngine* engine = nullptr;      // required: the decks' operations and records
    MediaControls* Media = nullptr;    // the jukebox player, paused when a deck starts
    DeckDialogs* dialogs = nullptr;    // DOpen and BrowseFolder; null: Qt's own dialogs
    std::function<void()> StartVU;     // the needle meter's StartVU, for "DJ MIX"
    std::function<void()> hideTitle;   // hides the jukebox title label lbltitle, for "DJ MIX"
    std::function<void(int)> NextSong; // Auto DJ's hand-over for the deck that is ending
};

class DeckPanel : public QObject {
    Q_OBJECT
public:
    // Makes the decks' controls inside frame9 and places them through scaler (which must scale the
    // window frame9 lies in). The housings are drawn on a plate below every other child of frame9.
    // The panel object belongs to parent (frame9 when null); its controls belong to frame9.
    DeckPanel(QWidget* frame9, forms::LayoutScaler& scaler, DeckPanelServices services,
              QObject* parent = nullptr);
    ~DeckPanel() override;

    // Public routines of the main window.
    void AddtoList(int NList, const QString& FileName);
    void PlaySelected(int index);
    void PlayFile(int index, int NList);

    // Button and list handlers, d = the deck (1 or 2).
    void AddFile_Click(int d);
    void AddDir_Click(int d);
    void cmdPlay1_Click(int d);
    void cmdPause1_Click(int d);
    void cmdStop1_Click(int d);
    void SPos_Click(int d);
    void List1_DblClick(int d);
    void Command42_Click(); // "DJ MIX"
    // One tick of the readouts timer.
    void Timer150_Tick();

    // Controls of deck d (1 or 2).
    QTreeWidget* List1(int d) const { return decks_.at(idx(d)).list; }
    QPushButton* AddFileButton(int d) const { return decks_.at(idx(d)).addFile; } // Cmd45, Command46
    QPushButton* AddDirButton(int d) const { return decks_.at(idx(d)).addDir; }   // Cmd46, Command45
    QPushButton* cmdPlay1(int d) const { return decks_.at(idx(d)).play; }
    QPushButton* cmdPause1(int d) const { return decks_.at(idx(d)).pause; }
    QPushButton* cmdStop1(int d) const { return decks_.at(idx(d)).stop; }
    PositionBar* SPos(int d) const { return decks_.at(idx(d)).position; }
    QLabel* LTiempo(int d) const { return decks_.at(idx(d)).time; }
    QLabel* LArtist(int d) const { return decks_.at(idx(d)).artist; }
    QLabel* LSong(int d) const { return decks_.at(idx(d)).song; }
    QLabel* DirectoryLabel(int d) const { return decks_.at(idx(d)).directory; } // Label34, Label35
    QAbstractButton* CAutoDJ() const { return autoDj_; }
    QPushButton* Command42() const { return djMix_; }
    forms::Timer& Timer150() { return timer150_; }

    // Item count of deck d's list (for Auto DJ).
    int ListCount(int d) const;

    // Places a part the panel hosts in its place on the console (reparented into the panel's frame
    // and registered with the scaler): the analyser of deck d, the cross-fader, and an "Auto DJ"
    // button that replaces the panel's own (the panel then reads that one).
    void placeAnalyzer(int d, QWidget* analyzer);
    void placeFader(QWidget* fader);
    void useAutoDjButton(QAbstractButton* button);
    // Places "DJ MIX" on the lower button strip at its design rectangle there.
    void placeDjMix(QWidget* strip, const QRect& design);

    void setNextSong(std::function<void(int)> nextSong) { services_.NextSong = std::move(nextSong); }

    int TargetDeck = 1;         // the deck of the add button pressed last
    bool AutoDjStarted = false; // one flag for both decks: Auto DJ has started the other deck

signals:
    // Every file of an "Add Dir" folder for deck d is in the list.
    void FolderAdded(int d);
    // A deck has loaded a stream or started playing.
    void DeckStirred();

private:
    struct Deck {
        QTreeWidget* list = nullptr;
        QPushButton *addFile = nullptr, *addDir = nullptr, *play = nullptr, *pause = nullptr, *stop = nullptr;
        PositionBar* position = nullptr;
        QLabel *time = nullptr, *artist = nullptr, *song = nullptr, *directory = nullptr;
    };
    static std::size_t idx(int d) { return static_cast<std::size_t>(d == 2 ? 1 : 0); }
    void buildDeck(int d);
    void addRows(int d, const QList<DeckListRow>& rows);
    void applyScale(double scaleX, double scaleY);
    void playItem(int index, QTreeWidgetItem* item, int itemIndex);
    void pauseMedia();
    DeckDialogs& dialogs();
    DeckChannel& record(int d) { return services_.engine->Decks[static_cast<std::size_t>(d)]; }

    QPointer<QWidget> frame_;
    forms::LayoutScaler& scaler_;
    DeckPanelServices services_;
    QtDeckDialogs qtDialogs_;
    std::array<Deck, 2> decks_{};
    QWidget* plate_ = nullptr;
    QPointer<QAbstractButton> autoDj_;
    QPointer<QPushButton> djMix_;
    forms::Timer timer150_;
    FolderReader folderReader_; // last: its thread stops before anything it hands rows to goes
};

// mm:ss with each part written with at least two digits; negative parts show as 0.
QString DeckTimeText(std::int32_t minutes, std::int32_t seconds);

} // namespace kelvane::decks
