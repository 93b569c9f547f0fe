// Auto DJ: the push button, the hand-over to the other deck. See auto_dj.h.
#include "decks/mixing/auto_dj.h"

#include "decks/mixing/cross_fader.h"

#include <QPushButton>

namespace kelvane::decks {

AutoDj::AutoDj(CrossFader* fader, DeckPlaylists* lists, QWidget* buttonParent, QObject* parent)
    : QObject(parent), fader_(fader), lists_(lists),
      button_(new QPushButton(QStringLiteral("Auto DJ"), buttonParent)),
      ownsButton_(buttonParent == nullptr) {
    button_->setObjectName(QStringLiteral("CAutoDJ"));
    button_->setCheckable(true);
    button_->setChecked(false);
    button_->setToolTip(QStringLiteral("Auto Mix Directories"));
}

AutoDj::~AutoDj() {
    // A button nobody took as a child is ours to delete; one placed in a window belongs to it.
    if (ownsButton_ && button_ && !button_->parent())
        delete button_.data();
}

void AutoDj::setFader(CrossFader* fader) {
    fader_ = fader;
}

bool AutoDj::isOn() const {
    return button_ && button_->isChecked();
}

void AutoDj::NextSong(int ChanFinalizado) {
    const int other = ChanFinalizado == 1 ? 2 : 1;
    if (fader_)
        fader_->setFadeDirection(ChanFinalizado == 1 ? 1 : -1);
    if (!lists_)
        return;
    const int count = lists_->ListCount(other);
    if (count <= 0)
        return;
    const long long next = static_cast<long long>(lists_->CurrentItem(other)) + 1;
    // Only an index inside the list plays (a deck that loaded nothing has 0, so item 1 follows).
    if (next >= 1 && next <= count)
        lists_->PlayFile(other, static_cast<int>(next));
}

} // namespace kelvane::decks
