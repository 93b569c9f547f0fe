// Auto DJ: the "Auto DJ" push button of the DJ console and the hand-over from one deck to the other.
// The deck panel's readouts timer decides when: with the button set, a playing deck ten seconds or
// less before its end calls NextSong, once per hand-over (the panel's AutoDjStarted flag, cleared
// when a deck is stopped at its end). NextSong fades the cross-fader towards the other deck and
// starts the next item of the other deck's list, so the two decks alternate, each walking its own
// list in order and stopping after its last item.
#pragma once

#include "decks/mixing/mixing_decks.h"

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

    // The hand-over for the deck that is ending (1 or 2): fade towards the other deck, whether or not
    // a next track follows, then play the other deck's next item when its list has one.
    void NextSong(int ChanFinalizado);

private:
    QPointer<CrossFader> fader_;
    DeckPlaylists* lists_;
    QPointer<QPushButton> button_;
    bool ownsButton_;
};

} // namespace kelvane::decks
