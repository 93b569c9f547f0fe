// Auto DJ: the "Auto DJ" push button of the DJ console and the steps that hand over from one deck to
// the other. When the deck panel's readouts timer finds a playing deck ten seconds or less before its
// end with the button set, NextSong fades the cross-fader towards the other deck and starts the next
// item of the other deck's list. One flag for both decks, AutoDjStarted, lets that happen once per
// hand-over: it is set when Auto DJ starts the other deck and cleared when a deck is stopped at its
// end. The two decks thus alternate, each walking its own list in order and stopping after its last
// item.
#pragma once

#include "decks/mixing_decks.h"

#include <QObject>
#include <QPointer>
#include <QPushButton>

namespace kelvane::decks {

class CrossFader;

class AutoDj : public QObject {
    Q_OBJECT
public:
    // Creates CAutoDJ as a child of buttonParent (null: the caller places and owns it). fader and
    // lists may be null: NextSong then skips what needs them.
    AutoDj(CrossFader* fader, DeckPlaylists* lists, QWidget* buttonParent, QObject* parent = nullptr);
    ~AutoDj() override;

    void setFader(CrossFader* fader);
    void setPlaylists(DeckPlaylists* lists) { lists_ = lists; }

    // The check box drawn as a push button: caption "Auto DJ", tool tip "Auto Mix Directories".
    QPushButton* CAutoDJ() const { return button_; }
    bool isOn() const;

    bool AutoDjStarted() const { return started_; }

    // The hand-over for the deck that is ending (1 or 2): fade towards the other deck, whether or not
    // a next track follows, then play the other deck's next item when its list has one.
    void NextSong(int ChanFinalizado);

    // The readouts timer's Auto DJ step for a playing deck, with the position and length (whole
    // seconds) that tick read: with the button set and no hand-over under way, a deck at
    // pos + 10 >= len gets NextSong and the flag is set. Returns true when it handed over.
    bool ReadoutsStep(int deck, int pos, int len);

    // The readouts timer stopped a deck at its end: the next hand-over may come.
    void DeckStoppedAtEnd() { started_ = false; }

private:
    QPointer<CrossFader> fader_;
    DeckPlaylists* lists_;
    QPointer<QPushButton> button_;
    bool ownsButton_;
    bool started_ = false;
};

} // namespace kelvane::decks
