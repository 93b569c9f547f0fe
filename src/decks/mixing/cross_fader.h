// The cross-fader of the DJ console, SFader: one track bar from -100 (deck 1 alone) through 0 (both
// decks at full volume) to 100 (deck 2 alone) that sets both decks' volumes by a linear law. Every
// value the bar takes, whether the user moves it or code sets it, goes through the law; ActVol
// applies it once more for the present value (the deck engine calls it after every load, so a new
// stream starts at the fader's volume).
//
// The bar also carries the automatic fade: while FadeDirection is 1 or -1, each tick of TimeDJ
// (100 ms) moves the bar one unit towards deck 2's or deck 1's end, and the fade ends at that end.
// A mouse click on the bar ends a fade, so the bar then moves only by hand.
//
// The bar is painted as a dashboard fader: a dark slot in brushed metal with amber scale marks and
// a metal cap with a red-orange index line. Geometry (groove and cap) comes from the widget's style,
// so what the mouse grabs is where the cap is drawn.
#pragma once

#include "decks/mixing/mixing_decks.h"
#include "platform/forms/timer.h"

#include <QSlider>

#include <array>

namespace kelvane::decks {

// One volume the law sets: which deck, to what.
struct DeckVolume {
    int deck;
    int volume;
    bool operator==(const DeckVolume&) const = default;
};

// The volume law for bar value v (-100..100), in the order the two volumes are set: the deck the
// bar points to (deck 1 for v <= 0, deck 2 for v > 0) gets full volume and is set second.
std::array<DeckVolume, 2> VolumeLaw(int v);

class CrossFader : public QSlider {
    Q_OBJECT
public:
    static constexpr int kMin = -100;
    static constexpr int kMax = 100;

    // decks may be null (no volumes are set until one is given).
    explicit CrossFader(DeckVolumes* decks = nullptr, QWidget* parent = nullptr);
    ~CrossFader() override;

    void setDecks(DeckVolumes* decks) { decks_ = decks; }

    // Applies the volume law once for the bar's present value.
    void ActVol();

    // 0: no fade; 1: fading towards deck 2 (the bar moves to 100); -1: towards deck 1 (to -100).
    int FadeDirection() const { return fadeDirection_; }
    // Any other value is refused: returns false and nothing changes.
    bool setFadeDirection(int direction);

    // The fade step timer, 100 ms, running from construction.
    forms::Timer& TimeDJ() { return timeDJ_; }

    // One fade step, what each TimeDJ tick runs.
    void FadeStep();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A mouse click on the bar (it has already ended any fade).
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    DeckVolumes* decks_;
    forms::Timer timeDJ_;
    int fadeDirection_ = 0;
    bool pressedInside_ = false;
};

} // namespace kelvane::decks
