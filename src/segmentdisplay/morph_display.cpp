// The seven-segment display control: lifecycle, drawing resources, digit layout and the value
// display. Painting is in morph_display_painting.cpp, the properties in morph_display_properties.cpp.
#include "segmentdisplay/morph_display.h"

#include "platform/forms/system_colors.h"

#include "segmentdisplay/pixels.h"
#include "segmentdisplay/regions.h"
#include "segmentdisplay/value_text.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace kelvane::segmentdisplay {

// ---------------------------------------------------------------------------------------------
// Lifecycle

MorphDisplay::MorphDisplay(QWidget* parent) : QWidget(parent) {
    Initialize();
    // A new instance: every property at its default, nothing built or drawn.
}

// Initialize runs first, so properties are read with the point and the colon already marked as not
// drawn.
MorphDisplay::MorphDisplay(const forms::PropertyBag& bag, QWidget* parent) : QWidget(parent) {
    Initialize();
    ReadProperties(bag);
}

MorphDisplay::~MorphDisplay() {
    Terminate();
}

void MorphDisplay::Initialize() {
    // paintEvent fills every rect it is given, either from the surface or with black, so Qt need
    // not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A negative left means no point or colon is on the surface; UpdateDecimalPoint and
    // UpdateColon erase the old mark only when it is 0 or more.
    pointLeft_ = -1;
    colonLeft_ = -1;
}

void MorphDisplay::Terminate() {
    for (std::size_t i = 0; i < segmentRegions_.size(); ++i) {
        segmentRegions_[i] = QRegion();
        segmentRegionsExp_[i] = QRegion();
    }
    litBrush_ = burnInBrush_ = litBrushNeg_ = burnInBrushNeg_ = 0;
    backBuffer_ = QImage();
    horzSegmentSurface_ = QImage();
    vertSegmentSurface_ = QImage();
    horzSegmentSurfaceExp_ = QImage();
    vertSegmentSurfaceExp_ = QImage();
    dotSurface_ = QImage();
    DeletePatternBrush();
}

const QImage& MorphDisplay::surfaceImage() {
    // Held steps are drawn first, so a caller gets the finished picture even while the control is
    // hidden.
    DrawHeld();
    return surface_;
}

// While visible, this returns false and the caller draws at once. While hidden, steps collect as
// bits: holding kChangedCells and then kRebuild leaves held_ equal to kRebuild alone.
bool MorphDisplay::HoldDrawing(unsigned steps) {
    if (isVisible())
        return false;
    // A rebuild draws everything again, and erases the cells: what was held before it is dropped.
    if (steps & kRebuild)
        held_ = 0;
    held_ |= steps;
    return true;
}

void MorphDisplay::DrawHeld() {
    // held_ is read and cleared in one step; with nothing held, Draw(0) does nothing.
    Draw(std::exchange(held_, 0u));
}

// The order matters. Rebuild makes the surfaces, regions, brushes and layout that the gradient,
// Redraw and ShowValue draw with. kEveryCell takes precedence over kChangedCells.
void MorphDisplay::Draw(unsigned steps) {
    if (steps & kRebuild)
        Rebuild();
    if (steps & kGradient)
        CreateBackgroundGradient();
    if (steps & kRedraw)
        Redraw();
    if (steps & kEveryCell)
        ShowValue(true);
    else if (steps & kChangedCells)
        ShowValue(false);
}

void MorphDisplay::paintEvent(QPaintEvent* event) {
    DrawHeld();
    QPainter painter(this);
    // Before the first Rebuild there is no surface to copy.
    if (surface_.isNull()) {
        painter.fillRect(event->rect(), Qt::black);
        return;
    }
    // Only the exposed rect is copied, taken from the same coordinates of the surface.
    painter.drawImage(event->rect().topLeft(), surface_, event->rect());
}

void MorphDisplay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!HoldDrawing(kRebuild | kRedraw))
        Draw(kRebuild | kRedraw);
}

void MorphDisplay::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Showing paints nothing of its own: the picture comes from the resize, a property or a value,
    // held back while the control was hidden.
    DrawHeld();
    ResetThousandsMarks();
}

void MorphDisplay::ResetThousandsMarks() {
    // The size is numDigits when the main field is valid and 0 otherwise, so loops bounded by the
    // marks' size stay inside the digit tables.
    thousandsMarks_.assign(MainFieldValid() ? static_cast<std::size_t>(p_.numDigits) : 0, false);
}

void MorphDisplay::EnsureSurface() {
    // A surface of the right size is kept with its contents; one is made only when there is none
    // or the control's size has changed.
    if (surface_.size() != size() || surface_.isNull())
        surface_ = NewSurface(ScaleWidth(), ScaleHeight());
}

void MorphDisplay::Rebuild() {
    ResetThousandsMarks();
    EnsureSurface();
    CreateMemoryDCs();
    CreateGradients();
    const int w = ScaleWidth(), h = ScaleHeight();
    // The two branches copy in opposite directions between backBuffer_ and surface_, and paint the
    // border and shape before and after the copy respectively.
    if (HasPicture(p_.picture)) {
        PaintBackgroundPicture();
        PaintBorderAndShape();
        CopyPixels(backBuffer_, 0, 0, surface_, 0, 0, w, h);
    } else {
        StretchGradient(backBuffer_, 0, 0, w, h, backGradient_, 0, 0, w, h);
        CopyPixels(surface_, 0, 0, backBuffer_, 0, 0, w, h);
        PaintBorderAndShape();
    }
    // CalcLayout comes last: it fills digitLeft_ and the cell sizes that ShowValue and the marks
    // are placed by.
    CreateSegmentRegions();
    CreateBrushes();
    CalcLayout();
}

void MorphDisplay::Redraw() {
    PaintBackground();
    PaintBorderAndShape();
    ShowValue(true);
    // After a full update(), shown_ holds the whole new picture, so Present compares later changes
    // against it.
    shown_ = surface_;
    update();
}

void MorphDisplay::Present() {
    // A value written again (the clock's rows are written ten times a second) leaves the surface as
    // it was, and the screen is left alone.
    const QRect changed = ChangedArea(shown_, surface_);
    // Updating shown_ before the repaint keeps the next comparison relative to what the screen is
    // about to show.
    shown_ = surface_;
    if (!changed.isEmpty())
        update(changed);
}

void MorphDisplay::CreateMemoryDCs() {
    const int h = Px(p_.segmentHeight), w = Px(p_.segmentWidth);
    backBuffer_ = NewSurface(ScaleWidth(), ScaleHeight());
    // The horizontal and vertical segment surfaces swap width and height. The dot surface is a
    // square one pixel smaller than the segment width.
    horzSegmentSurface_ = NewSurface(h + 1, w);
    vertSegmentSurface_ = NewSurface(w, h + 10);
    horzSegmentSurfaceExp_ = NewSurface(Px(p_.segmentHeightExp), Px(p_.segmentWidthExp));
    vertSegmentSurfaceExp_ = NewSurface(Px(p_.segmentWidthExp), Px(p_.segmentHeightExp));
    dotSurface_ = NewSurface(w - 1, w - 1);
}

void MorphDisplay::CreateBrushes() {
    litBrush_ = ToPixel(TranslateColor(p_.segmentLitColor));
    burnInBrush_ = ToPixel(TranslateColor(p_.burnInColor));
    litBrushNeg_ = ToPixel(TranslateColor(p_.segmentLitColorNeg));
    burnInBrushNeg_ = ToPixel(TranslateColor(p_.burnInColorNeg));
}

std::uint32_t MorphDisplay::TranslateColor(Colour colour) {
    return forms::TranslateColor(colour);
}

// ---------------------------------------------------------------------------------------------
// Layout and shapes

void MorphDisplay::CreateSegmentRegions() {
    const int h = Px(p_.segmentHeight), w = Px(p_.segmentWidth);
    const int he = Px(p_.segmentHeightExp), we = Px(p_.segmentWidthExp);
    // Slots 6 and 7 are plain rectangles, 0 and 1 hexagons, and 2 to 5 trapezoids, each pair in
    // the two orientations. Slots 8 and 9 are left to the separators.
    const auto build = [](RegionTable& table, int H, int W) {
        table[6] = RectRegion(0, 0, W - 1, H - 1);
        table[7] = RectRegion(0, 0, H - 1, W - 1);
        table[0] = CreateHexSegmentRgn(W, H);
        table[1] = CreateHexSegmentRgn(H, W);
        table[2] = CreateTrapezoidSegmentRgn(H, W, +1, +1);
        table[3] = CreateTrapezoidSegmentRgn(W, H, -1, -1);
        table[4] = CreateTrapezoidSegmentRgn(H, W, -1, -1);
        table[5] = CreateTrapezoidSegmentRgn(W, H, +1, +1);
    };
    build(segmentRegions_, h, w);
    build(segmentRegionsExp_, he, we);
    const auto dot = [](int W) {
        return RectRegion(0, 0, W - 1, W - 1);
    };
    const auto comma = [](int H, int W, int yOffset) {
        // Example: H 20, W 4, yOffset 30 gives (10,26), (14,26), (4,46), (0,46), a slanted stroke
        // from the middle of the top down to the left edge.
        QPolygon points;
        points << QPoint(H / 2, yOffset - W) << QPoint(H / 2 + W, yOffset - W) << QPoint(W, yOffset - W + H)
               << QPoint(0, yOffset - W + H);
        return PolygonRegion(points);
    };
    const auto separator = [&](int code, int slot) {
        // A separator code other than 0 or 1 leaves its slot as it was.
        if (code == 1) {
            segmentRegions_[slot] = dot(w);
            segmentRegionsExp_[slot] = dot(we);
        } else if (code == 0) {
            segmentRegions_[slot] = comma(h, w, Px(p_.yOffset));
            segmentRegionsExp_[slot] = comma(he, we, Px(p_.yOffsetExp));
        }
    };
    separator(p_.decimalSeparator, 8);
    separator(p_.thousandsSeparator, 9);
    // The colon's dot is always a square of the main segment width, whichever decimal separator is
    // chosen.
    colonDot_ = dot(w);
}

// Example, style 0 with H 20, W 4, G 1: 26 by 48. Style 2 with the same values gives 27 by 52.
std::optional<QSize> MorphDisplay::CellSize(int style, int H, int W, int G) {
    switch (style) {
    case 0:
        return QSize(H + W + 2 * G, 2 * H + W + 4 * G);
    case 1:
        return QSize(H + 2 * G, 2 * H + 4 * G);
    case 2:
        return QSize(H + 2 * W + 2 * G - 3, 2 * H + 3 * W + 4 * G - 4);
    default:
        return std::nullopt;
    }
}

void MorphDisplay::CalcLayout() {
    // A style without a shape keeps the cell sizes it had.
    const auto cellSize = [](int style, int H, int W, int G, int& cw, int& ch) {
        if (const std::optional<QSize> cell = CellSize(style, H, W, G)) {
            cw = cell->width();
            ch = cell->height();
        }
    };
    cellSize(p_.segmentStyle, Px(p_.segmentHeight), Px(p_.segmentWidth), Px(p_.interSegmentGap), cellWidth_,
             cellHeight_);
    // Example: border 2, xOffset 3, cell width 26, digit gap 4 gives cell lefts 5, 35, 65. Each
    // loop stops at its table's size, and entries past the digit count keep their old values.
    digitLeft_[0] = p_.borderWidth + Px(p_.xOffset);
    for (int i = 1; i < std::min(p_.numDigits, kMaxDigits); ++i)
        digitLeft_[i] = digitLeft_[i - 1] + cellWidth_ + Px(p_.interDigitGap);
    cellSize(p_.segmentStyleExp, Px(p_.segmentHeightExp), Px(p_.segmentWidthExp), Px(p_.interSegmentGapExp),
             cellWidthExp_, cellHeightExp_);
    digitLeftExp_[0] = p_.borderWidth + Px(p_.xOffsetExp);
    for (int i = 1; i < std::min(p_.numDigitsExp, kMaxDigitsExp); ++i)
        digitLeftExp_[i] = digitLeftExp_[i - 1] + cellWidthExp_ + Px(p_.interDigitGapExp);
}

// ---------------------------------------------------------------------------------------------
// Value display

void MorphDisplay::NormaliseValue() {
    QString& text = p_.value;
    text = text.toUpper();
    // ".5" becomes "0.5", so the point has a character before it to sit after.
    if (text.startsWith(QLatin1Char('.')))
        text.prepend(QLatin1Char('0'));
}

void MorphDisplay::ShowValue(bool forced) {
    NormaliseValue();
    const QString& text = p_.value;
    const bool negative = ReadsAsNegative(text);
    if (negative != showingNegative_) {
        // The sign changed: every cell counts as changed, so that all repaint in the new colours.
        lastMainText_ = QString(MainFieldValid() ? p_.numDigits : 0, QLatin1Char('X'));
        lastExponentText_ = QString(ExponentFieldValid() ? p_.numDigitsExp : 0, QLatin1Char('X'));
    }
    currentLitBrush_ = negative ? &litBrushNeg_ : &litBrush_;
    currentBurnInBrush_ = negative ? &burnInBrushNeg_ : &burnInBrush_;
    showingNegative_ = negative;

    QString mantissa, exponent;
    // The mantissa goes to the main field and the exponent to the exponent field; the exponent is
    // drawn only when showExponent is set.
    SplitExponent(text, p_.numDigitsExp, mantissa, exponent);
    DrawMainValue(mantissa, forced);
    if (p_.showExponent)
        DrawExponentValue(exponent, forced);
}

void MorphDisplay::DrawMainValue(const QString& mantissa, bool forced) {
    drawingExponent_ = false;
    // A cell count beyond the layout tables draws nothing rather than overrun them.
    if (!MainFieldValid())
        return;
    const int n = p_.numDigits;
    QString t = mantissa;
    // The marks are worked out from the text while it still holds its point; the point and colon
    // are removed only after that.
    if (p_.showThousandsSeparator) {
        MarkThousandsSeparators(t);
        DrawThousandsSeparators();
    }
    UpdateDecimalPoint(t);
    UpdateColon(t);
    // Right-aligns into n cells. "125" in 6 cells is "   125"; "1234567" in 6 cells keeps
    // "234567".
    t = (QString(n, QLatin1Char(' ')) + t).right(n);
    bool repainted = false;
    if (p_.segmentStyle >= 0 && p_.segmentStyle <= 2) {
        for (int i = 0; i < n; ++i) {
            // A cell is drawn when forced, when it lies beyond the last text, or when its
            // character has changed.
            if (forced || i >= lastMainText_.size() || lastMainText_.at(i) != t.at(i)) {
                DrawDigit(p_.segmentStyle, t.at(i), segmentRegions_, digitLeft_[static_cast<std::size_t>(i)],
                          Px(p_.yOffset), Px(p_.segmentHeight), Px(p_.segmentWidth), Px(p_.interSegmentGap),
                          cellWidth_, cellHeight_);
                repainted = true;
            }
        }
    }
    if (repainted)
        RepaintMarksOverCells();
    Present();
    // The text is stored after drawing, so the next call draws only the cells that differ from
    // this one.
    lastMainText_ = t;
}

void MorphDisplay::DrawExponentValue(const QString& exponent, bool forced) {
    drawingExponent_ = true;
    if (!ExponentFieldValid())
        return;
    const int n = p_.numDigitsExp;
    // The exponent field has no point, colon or separators; its text is right-aligned as the main
    // field's is.
    const QString t = (QString(n, QLatin1Char(' ')) + exponent).right(n);
    if (p_.segmentStyleExp >= 0 && p_.segmentStyleExp <= 2) {
        for (int i = 0; i < n; ++i) {
            if (forced || i >= lastExponentText_.size() || lastExponentText_.at(i) != t.at(i))
                DrawDigit(p_.segmentStyleExp, t.at(i), segmentRegionsExp_,
                          digitLeftExp_[static_cast<std::size_t>(i)], Px(p_.yOffsetExp),
                          Px(p_.segmentHeightExp), Px(p_.segmentWidthExp), Px(p_.interSegmentGapExp),
                          cellWidthExp_, cellHeightExp_);
        }
    }
    Present();
    lastExponentText_ = t;
}

void MorphDisplay::MarkThousandsSeparators(const QString& t) {
    std::fill(thousandsMarks_.begin(), thousandsMarks_.end(), false);
    const qint64 group = p_.thousandsGrouping;
    if (group < 1) // no valid grouping: no separators
        return;
    const qint64 n = p_.numDigits;
    QString s = t;
    if (!s.contains(QLatin1Char('.')))
        s += QLatin1Char('.');
    // Example: t "1234567", n 8, group 3. u is "1234567.", p is 8 and low is 1. k takes the values
    // 4 and then 1, so cells 4 and 1 are marked. The cells hold " 1234567", and a separator right
    // of each marked cell reads 1,234,567.
    const QString u = (QString(static_cast<qsizetype>(n), QLatin1Char('0')) + s).right(n);
    const qint64 p = u.indexOf(QLatin1Char('.')) + 1;
    qint64 low = n - s.size() + 1;
    // With a leading minus, low moves past it, so no separator follows the sign.
    if (low >= 1 && low <= u.size() && u.at(low - 1) == QLatin1Char('-'))
        ++low;
    // Marks that would fall before the first cell are dropped.
    for (qint64 k = p - group - 1; k >= low && k >= 0; k -= group) {
        if (k < static_cast<qint64>(thousandsMarks_.size()))
            thousandsMarks_[static_cast<std::size_t>(k)] = true;
    }
}

bool MorphDisplay::ThousandsSeparatorPlace(int i, int& x, int& y) const {
    const int w = Px(p_.segmentWidth);
    const int left = digitLeft_[static_cast<std::size_t>(i)];
    // These are the two places UpdateDecimalPoint uses for a point: a dot centred in the gap right
    // of the cell, a comma inside the cell's right edge.
    if (p_.thousandsSeparator == 1) {
        x = left + cellWidth_ + Px(p_.interDigitGap) / 2 - w / 2;
        y = Px(p_.yOffset) + cellHeight_ - w + (p_.segmentStyle == 2 ? 0 : 1);
        return true;
    }
    if (p_.thousandsSeparator == 0) {
        x = left + cellWidth_ - w;
        y = Px(p_.yOffset) + cellHeight_ - w - 1;
        return true;
    }
    return false; // no shape of that number: nothing to place
}

void MorphDisplay::DrawThousandsSeparators() {
    const int w = Px(p_.segmentWidth);
    for (int i = 0; i < p_.numDigits && i < static_cast<int>(thousandsMarks_.size()); ++i) {
        int x = 0, y = 0;
        if (!ThousandsSeparatorPlace(i, x, y))
            continue;
        // An unmarked place is erased: a dot by its square, a comma by the inside of its region.
        if (thousandsMarks_[static_cast<std::size_t>(i)])
            PaintSegment(segmentRegions_, 9, x, y, '1');
        else if (p_.thousandsSeparator == 1)
            RestoreRect(x, y, w, w);
        else
            RestoreInside(segmentRegions_[9].translated(x, y));
    }
}

// The separators, point and colon are placed before the cells are painted, and a comma reaches
// into its cell (a hexagonal cell is erased over its whole column): a repainted cell would cut
// them until the next value. Painting the lit ones again shows them as an unchanged cell does.
void MorphDisplay::RepaintMarksOverCells() {
    // Only lit marks are painted again; an unmarked place was already erased before the cells were
    // drawn.
    if (p_.showThousandsSeparator) {
        for (int i = 0; i < p_.numDigits && i < static_cast<int>(thousandsMarks_.size()); ++i) {
            int x = 0, y = 0;
            if (thousandsMarks_[static_cast<std::size_t>(i)] && ThousandsSeparatorPlace(i, x, y))
                PaintSegment(segmentRegions_, 9, x, y, '1');
        }
    }
    if (pointLeft_ >= 0)
        PaintSegment(segmentRegions_, 8, pointLeft_, pointTop_, '1');
    if (colonLeft_ >= 0) {
        PaintShape(colonDot_, 8, colonLeft_, colonTop_, '1');
        PaintShape(colonDot_, 8, colonLeft2_, colonTop2_, '1');
    }
}

void MorphDisplay::UpdateDecimalPoint(QString& t) {
    const int w = Px(p_.segmentWidth);
    // Erase the point where it was drawn last.
    if (pointLeft_ >= 0) {
        if (p_.decimalSeparator == 1)
            RestoreRect(pointLeft_, pointTop_, w, w);
        else if (p_.decimalSeparator == 0)
            RestoreInside(segmentRegions_[8].translated(pointLeft_, pointTop_));
    }
    const qsizetype at = t.indexOf(QLatin1Char('.'));
    if (at < 0) {
        pointLeft_ = -1;
        return;
    }
    // The cell that holds the character before the point once t is right-aligned.
    const qint64 k = static_cast<qint64>(at) + 1 + p_.numDigits - t.size() - 1;
    // Only the first point is taken out; any further point stays in the text.
    t.remove(at, 1);
    if (k < 0 || k >= p_.numDigits) { // that character was cut off: no cell for the point
        pointLeft_ = -1;
        return;
    }
    const int left = digitLeft_[static_cast<std::size_t>(k)];
    if (p_.decimalSeparator == 0) {
        pointLeft_ = left + cellWidth_ - w;
        pointTop_ = Px(p_.yOffset) + cellHeight_ - w - 1;
    } else {
        pointLeft_ = left + cellWidth_ + Px(p_.interDigitGap) / 2 - w / 2;
        pointTop_ = Px(p_.yOffset) + cellHeight_ - w + (p_.segmentStyle == 2 ? 0 : 1);
    }
    // The point is painted before the cells; RepaintMarksOverCells paints it again after any cell
    // is redrawn.
    PaintSegment(segmentRegions_, 8, pointLeft_, pointTop_, '1');
}

void MorphDisplay::UpdateColon(QString& t) {
    const int w = Px(p_.segmentWidth);
    if (colonLeft_ >= 0) {
        // Both dots are erased as w by w squares, matching the square shape they are always
        // painted with.
        RestoreRect(colonLeft_, colonTop_, w, w);
        RestoreRect(colonLeft2_, colonTop2_, w, w);
    }
    const qsizetype at = t.indexOf(QLatin1Char(':'));
    if (at < 0) {
        colonLeft_ = -1;
        return;
    }
    // The same arithmetic as for the point, on text already stripped of its point: "12:34" with 4
    // cells gives k = 1, and "1234" holds '2' in cell 1.
    const qint64 k = static_cast<qint64>(at) + 1 + p_.numDigits - t.size() - 1;
    t.remove(at, 1);
    if (k < 0 || k >= p_.numDigits) {
        colonLeft_ = -1;
        return;
    }
    colonLeft_ = colonLeft2_ =
        digitLeft_[static_cast<std::size_t>(k)] + cellWidth_ + Px(p_.interDigitGap) / 2 - w / 2 + 1;
    colonTop_ = Px(p_.yOffset) + Px(p_.segmentHeight) / 2 + w / 2;
    colonTop2_ = colonTop_ + Px(p_.segmentHeight);
    // The colon's dots are squares even when the decimal separator is a comma, so that erasing
    // the two squares removes them completely.
    PaintShape(colonDot_, 8, colonLeft_, colonTop_, '1');
    PaintShape(colonDot_, 8, colonLeft2_, colonTop2_, '1');
}

} // namespace kelvane::segmentdisplay
