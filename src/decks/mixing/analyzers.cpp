// The spectrum analysers: bar drawing into the strip and the copy onto each deck's picture. See
// analyzers.h.
#include "decks/mixing/analyzers.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kelvane::decks {

namespace {

constexpr QRgb kRamp[13] = {0xCF2810, 0xD05800, 0xD06000, 0xD07000, 0xC0780F, 0xDFA01F, 0xD0B020,
                            0xBFD82F, 0x90D820, 0x2FC810, 0x30B810, 0x3FB010, 0x30980F};

// The bar picture repeated: three columns wide, and tall enough for any visible part of a bar to be
// one plain copy from it.
QImage tiled(const QImage& bar) {
    const int rows = bar.height() + SpectrumAnalyzers::kBaseRow;
    QImage out(SpectrumAnalyzers::kBarWidth, rows, QImage::Format_RGB32);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < out.width(); ++x)
            out.setPixel(x, y, bar.pixel(x % bar.width(), y % bar.height()));
    return out;
}

// Rounded half to even. A value nothing can draw (not a number) counts as silence, and anything
// beyond a million pixels is as tall as a million, which keeps the conversion defined.
long long barRows(float v) {
    if (std::isnan(v))
        v = 1.0f;
    v = std::clamp(v, -1e6f, 1e6f);
    return static_cast<long long>(std::nearbyint(v));
}

} // namespace

SpectrumAnalyzer::SpectrumAnalyzer(QWidget* parent)
    : QWidget(parent), picture_(kWidth, kHeight, QImage::Format_RGB32) {
    picture_.fill(Qt::black);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SpectrumAnalyzer::copyFrom(const QImage& source, const QRect& src) {
    // A copy that changes no pixel (a silent deck, tick after tick) draws and repaints nothing.
    const QRect covered = QRect(QPoint(0, 0), src.size()).intersected(picture_.rect());
    if (source.format() == picture_.format() && source.depth() == 32 &&
        source.rect().contains(src.topLeft()) &&
        source.rect().contains(src.topLeft() + covered.bottomRight())) {
        bool same = true;
        for (int y = 0; same && y <= covered.bottom(); ++y) {
            const auto* from =
                reinterpret_cast<const QRgb*>(source.constScanLine(src.top() + y)) + src.left();
            const auto* to = reinterpret_cast<const QRgb*>(picture_.constScanLine(y));
            same = std::equal(from, from + covered.width(), to);
        }
        if (same)
            return;
    }
    QPainter p(&picture_);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(0, 0), source, src);
    p.end();
    update();
}

void SpectrumAnalyzer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(rect(), picture_);
}

SpectrumAnalyzers::SpectrumAnalyzers(DeckSpectra* decks, SpectrumAnalyzer* analyzer1,
                                     SpectrumAnalyzer* analyzer2, QObject* parent)
    : QObject(parent), decks_(decks), analyzers_{analyzer1, analyzer2},
      abuff_(kStripWidth, kStripHeight, QImage::Format_RGB32), gph_(BarPicture()),
      timer200_(100, true, this) {
    abuff_.fill(Qt::black);
    connect(&timer200_, &forms::Timer::Tick, this, &SpectrumAnalyzers::Timer200Tick);
}

SpectrumAnalyzer* SpectrumAnalyzers::analyzer(int deck) const {
    if (deck != 1 && deck != 2)
        return nullptr;
    return analyzers_[deck - 1].data();
}

QImage SpectrumAnalyzers::BarPicture() {
    QImage bar(2, 26, QImage::Format_RGB32);
    for (int row = 0; row < 13; ++row) {
        const QRgb colour = 0xFF000000u | kRamp[row];
        for (int x = 0; x < 2; ++x) {
            bar.setPixel(x, row, colour);
            bar.setPixel(x, 25 - row, colour);
        }
    }
    return bar;
}

void SpectrumAnalyzers::DrawBars(QImage& strip, const QImage& barPicture, const DeckSpectrum& spectrum) {
    const QImage source = tiled(barPicture);
    QPainter p(&strip);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (int j = 1; j <= 256; ++j) {
        // Single precision, as the deck record holds the magnitudes.
        const float v = spectrum[static_cast<std::size_t>(j)] * 130.0f + 1.0f;
        const long long height = barRows(v);
        const long long top = kBaseRow - barRows(v);
        if (height <= 0)
            continue;
        // The block's bottom edge is always row 20; what lies above the strip is cut off.
        const long long first = std::max(top, 0LL);
        if (first >= kBaseRow)
            continue;
        const int srcRow = static_cast<int>((first - top) % barPicture.height());
        const int rows = static_cast<int>(kBaseRow - first);
        p.drawImage(QPoint(kBarPitch * j, static_cast<int>(first)), source,
                    QRect(0, srcRow, kBarWidth, rows));
    }
}

void SpectrumAnalyzers::Timer200Tick() {
    if (!decks_)
        return;
    bool drew = false;
    for (int d = 1; d <= 2; ++d) {
        decks_->ReadDeckSpectrum(d);
        const DeckSpectrum& spectrum = decks_->Spectrum(d);
        SpectrumAnalyzer* target = analyzer(d);
        // The picture is drawn from the spectrum alone: the same spectrum onto the picture it was drawn
        // onto last, untouched since, would draw the same pixels (a deck that stands, ten times a
        // second).
        Drawn& drawn = drawn_[d - 1];
        if (target && drawn.target == target && drawn.pictureKey == target->picture().cacheKey() &&
            drawn.spectrum == spectrum)
            continue;
        DrawBars(abuff_, gph_, spectrum);
        if (target)
            target->copyFrom(abuff_, QRect(0, 0, kCopyWidth, kCopyHeight));
        abuff_.fill(Qt::black);
        drawn = target ? Drawn{target, target->picture().cacheKey(), spectrum} : Drawn{};
        drew = true;
    }
    if (!drew && !decks_->DeckPlaying(1) && !decks_->DeckPlaying(2))
        timer200_.rest();
}

} // namespace kelvane::decks
