// The spectrum analysers of the DJ console: one small bar display per deck. Every 100 ms Timer200
// reads both decks' spectra and, for each deck, draws one bar per FFT bin into the hidden strip
// abuff, copies the strip's top-left 215 x 23 pixels onto the deck's analyser picture, and clears
// the strip. Bars stand at a pitch of 4 pixels (bin j at columns 4j to 4j + 2) with their bottom edge
// at row 20; a bar is a block copied from the bar picture gph, a 2 x 26 colour ramp from red at the
// top through yellow to green in the middle and back.
//
// The bar picture is sampled as if tiled: a block's third column repeats the picture's (identical)
// columns, and rows past the picture's 26 continue the mirror-symmetric ramp from its top, so a loud
// bar stays a full, unbroken bar.
//
// Each analyser keeps its picture at design size (137 x 31 pixels) and shows it scaled to the
// widget, so its look follows the window's scaling without changing which bins it shows.
//
// A tick that draws nothing new while neither deck plays leaves the pictures as the next ticks
// would: the timer then rests until a deck loads or plays (DecksStirred).
#pragma once

#include "decks/mixing/mixing_decks.h"
#include "platform/forms/timer.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

namespace kelvane::decks {

// analyzer(d): a black picture that keeps what is drawn on it.
class SpectrumAnalyzer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 137;
    static constexpr int kHeight = 31;

    explicit SpectrumAnalyzer(QWidget* parent = nullptr);

    // The persistent picture, at design size.
    const QImage& picture() const { return picture_; }
    // Copies the source's area src onto the picture at (0, 0) (a plain copy, clipped to the picture)
    // and repaints, unless the copy would change no pixel.
    void copyFrom(const QImage& source, const QRect& src);

    QSize sizeHint() const override { return {kWidth, kHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
};

class SpectrumAnalyzers : public QObject {
    Q_OBJECT
public:
    static constexpr int kStripWidth = 369;
    static constexpr int kStripHeight = 45;
    static constexpr int kBarWidth = 3;
    static constexpr int kBarPitch = 4;
    static constexpr int kBaseRow = 20;
    static constexpr int kCopyWidth = 215;
    static constexpr int kCopyHeight = 23;

    // decks may be null (ticks then draw nothing). The analysers belong to the window that shows them.
    SpectrumAnalyzers(DeckSpectra* decks, SpectrumAnalyzer* analyzer1, SpectrumAnalyzer* analyzer2,
                      QObject* parent = nullptr);

    void setDecks(DeckSpectra* decks) { decks_ = decks; }

    // analyzer(1), analyzer(2); null for any other number or once the widget is gone.
    SpectrumAnalyzer* analyzer(int deck) const;

    // The drawing buffer shared by both decks, and the bar picture.
    const QImage& abuff() const { return abuff_; }
    const QImage& gph() const { return gph_; }

    // The 100 ms timer, running from construction.
    forms::Timer& Timer200() { return timer200_; }

    // One tick: deck 1, then deck 2, whatever their state.
    void Timer200Tick();
    // A deck has loaded or started: its spectrum may change again.
    void DecksStirred() { timer200_.wake(); }

    // The bar picture: 2 x 26, the ramp's 13 colours in rows 0 to 12 and mirrored in rows 13 to 25.
    static QImage BarPicture();
    // Draws one bar per bin 1..256 of spectrum into strip (which keeps what it had elsewhere).
    static void DrawBars(QImage& strip, const QImage& barPicture, const DeckSpectrum& spectrum);

private:
    // What a deck's analyser was last drawn from, and its picture as that left it.
    struct Drawn {
        const SpectrumAnalyzer* target = nullptr;
        qint64 pictureKey = 0;
        DeckSpectrum spectrum{};
    };

    DeckSpectra* decks_;
    QPointer<SpectrumAnalyzer> analyzers_[2];
    Drawn drawn_[2];
    QImage abuff_;
    QImage gph_;
    forms::Timer timer200_;
};

} // namespace kelvane::decks
