// The seven-segment display control: persistence, presets, drawing resources, layout, segment
// painting, background and window shape, and the value display.
//
// Pixels are written directly into 32-bit images rather than through QPainter, so that every fill
// covers exactly the pixels of its region (no antialiasing, no pen widths) and copies from the back
// buffer restore exactly what they cover.
#include "segmentdisplay/morph_display.h"

#include "platform/forms/system_colors.h"
#include "platform/forms/twips.h"

#include "segmentdisplay/regions.h"
#include "segmentdisplay/value_text.h"

#include <QHash>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kelvane::segmentdisplay {

namespace {

// A 0x00BBGGRR value as a screen pixel.
QRgb ToPixel(std::uint32_t c) {
    return qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

// Sizes, gaps and offsets are used within this range, so that no position arithmetic can overflow;
// beyond it a display would be far larger than any screen anyway.
constexpr int kGeometryLimit = 1024;
int Px(int v) {
    return std::clamp(v, -kGeometryLimit, kGeometryLimit);
}

// Surfaces above this many pixels are not made (drawing from them paints nothing).
constexpr long long kMaxSurfacePixels = 1LL << 25;

QImage NewSurface(int w, int h) {
    if (w <= 0 || h <= 0 || static_cast<long long>(w) * h > kMaxSurfacePixels)
        return {};
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 0));
    return image;
}

void FillRegion(QImage& image, const QRegion& region, QRgb colour) {
    if (image.isNull())
        return;
    for (const QRect& r : region.intersected(image.rect())) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            std::fill(line + r.left(), line + r.right() + 1, colour);
        }
    }
}

// Copies src's (sx, sy) .. onto dst's (dx, dy) .., w x h pixels, limited to clip (in dst's
// coordinates) and to both images.
void CopyPixels(QImage& dst, int dx, int dy, const QImage& src, int sx, int sy, int w, int h,
                const QRegion& clip) {
    if (dst.isNull() || src.isNull() || w <= 0 || h <= 0)
        return;
    QRect area =
        QRect(dx, dy, w, h).intersected(dst.rect()).intersected(src.rect().translated(dx - sx, dy - sy));
    if (area.isEmpty())
        return;
    for (const QRect& r : clip.intersected(area)) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const auto* from =
                reinterpret_cast<const QRgb*>(src.constScanLine(y - dy + sy)) + (r.left() - dx + sx);
            auto* to = reinterpret_cast<QRgb*>(dst.scanLine(y)) + r.left();
            std::copy(from, from + r.width(), to);
        }
    }
}

void CopyPixels(QImage& dst, int dx, int dy, const QImage& src, int sx, int sy, int w, int h) {
    CopyPixels(dst, dx, dy, src, sx, sy, w, h, QRegion(dx, dy, std::max(w, 0), std::max(h, 0)));
}

// Draws the part of a bottom-up gradient image that starts at column sx, row sy counted from the
// image's bottom, sw x sh pixels, stretched onto dst at (dx, dy), dw x dh, nearest pixel. Parts of
// the source rectangle outside the image draw nothing.
void DrawGradient(QImage& dst, int dx, int dy, int dw, int dh, const GradientImage& g, int sx, int sy, int sw,
                  int sh) {
    if (dst.isNull() || g.isEmpty() || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
        return;
    const int top = g.height - (sy + sh); // the source rectangle's top row, counted from the top
    for (int y = std::max(0, -dy); y < dh && dy + y < dst.height(); ++y) {
        const int row = top + static_cast<int>(static_cast<long long>(y) * sh / dh);
        if (row < 0 || row >= g.height)
            continue;
        auto* line = reinterpret_cast<QRgb*>(dst.scanLine(dy + y));
        for (int x = std::max(0, -dx); x < dw && dx + x < dst.width(); ++x) {
            const int column = sx + static_cast<int>(static_cast<long long>(x) * sw / dw);
            if (column < 0 || column >= g.width)
                continue;
            line[dx + x] = 0xFF000000u | g.topDown(column, row);
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Lifecycle

MorphDisplay::MorphDisplay(QWidget* parent) : QWidget(parent) {
    Initialize();
    // A new instance: every property at its default, nothing built or drawn.
}

MorphDisplay::MorphDisplay(const forms::PropertyBag& bag, QWidget* parent) : QWidget(parent) {
    Initialize();
    ReadProperties(bag);
}

MorphDisplay::~MorphDisplay() {
    Terminate();
}

void MorphDisplay::Initialize() {
    setAttribute(Qt::WA_OpaquePaintEvent);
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

void MorphDisplay::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (surface_.isNull()) {
        painter.fillRect(event->rect(), Qt::black);
        return;
    }
    painter.drawImage(event->rect().topLeft(), surface_, event->rect());
}

void MorphDisplay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Rebuild();
    Redraw();
}

void MorphDisplay::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // At run time showing paints nothing: the picture comes from the resize, a property or a value.
    ResetThousandsMarks();
}

void MorphDisplay::ResetThousandsMarks() {
    thousandsMarks_.assign(MainFieldValid() ? static_cast<std::size_t>(p_.numDigits) : 0, false);
}

void MorphDisplay::EnsureSurface() {
    if (surface_.size() != size() || surface_.isNull())
        surface_ = NewSurface(ScaleWidth(), ScaleHeight());
}

void MorphDisplay::Rebuild() {
    ResetThousandsMarks();
    EnsureSurface();
    CreateMemoryDCs();
    CreateGradients();
    const int w = ScaleWidth(), h = ScaleHeight();
    if (HasPicture(p_.picture)) {
        PaintBackgroundPicture();
        PaintBorderAndShape();
        CopyPixels(backBuffer_, 0, 0, surface_, 0, 0, w, h);
    } else {
        DrawGradient(backBuffer_, 0, 0, w, h, backGradient_, 0, 0, w, h);
        CopyPixels(surface_, 0, 0, backBuffer_, 0, 0, w, h);
        PaintBorderAndShape();
    }
    CreateSegmentRegions();
    CreateBrushes();
    CalcLayout();
}

void MorphDisplay::Redraw() {
    PaintBackground();
    PaintBorderAndShape();
    ShowValue(true);
    update();
}

void MorphDisplay::CreateMemoryDCs() {
    const int h = Px(p_.segmentHeight), w = Px(p_.segmentWidth);
    backBuffer_ = NewSurface(ScaleWidth(), ScaleHeight());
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
// Gradients

void MorphDisplay::CreateGradients() {
    CreateBackgroundGradient();
    CreateSegmentGradients();
}

void MorphDisplay::CreateBackgroundGradient() {
    MakeGradientDib(ScaleWidth(), ScaleHeight(), TranslateColor(p_.backColor1), TranslateColor(p_.backColor2),
                    p_.backAngle, p_.backMiddleOut, backGradient_);
}

void MorphDisplay::CreateSegmentGradients() {
    const std::uint32_t c1 = TranslateColor(p_.seg3DColor1), c2 = TranslateColor(p_.seg3DColor2);
    const bool mo = p_.seg3DMiddleOut;
    const int h = Px(p_.segmentHeight), w = Px(p_.segmentWidth);
    const int he = Px(p_.segmentHeightExp), we = Px(p_.segmentWidthExp);
    // Each image is one row (or column) thicker than the segment; its outermost rows (columns) are
    // left out and the rest stretched over the segment's thickness.
    MakeGradientDib(h, w + 1, c1, c2, 90, mo, horzSegmentGradient_);
    DrawGradient(horzSegmentSurface_, 0, 0, h, w, horzSegmentGradient_, 0, 1, h, w - 1);
    MakeGradientDib(w + 1, h, c1, c2, 180, mo, vertSegmentGradient_);
    DrawGradient(vertSegmentSurface_, 0, 0, w, h, vertSegmentGradient_, 1, 0, w - 1, h);
    MakeGradientDib(he, we + 1, c1, c2, 90, mo, horzSegmentGradientExp_);
    DrawGradient(horzSegmentSurfaceExp_, 0, 0, he, we, horzSegmentGradientExp_, 0, 1, he, we - 1);
    MakeGradientDib(we + 1, he, c1, c2, 180, mo, vertSegmentGradientExp_);
    DrawGradient(vertSegmentSurfaceExp_, 0, 0, we, he, vertSegmentGradientExp_, 1, 0, we - 1, he);
    DrawGradient(dotSurface_, 0, 0, w, w, horzSegmentGradient_, 0, 0, w, w);
}

// ---------------------------------------------------------------------------------------------
// Background, border and window shape

void MorphDisplay::PaintBackground() {
    if (HasPicture(p_.picture)) {
        PaintBackgroundPicture();
        return;
    }
    const int b = p_.borderWidth;
    DrawGradient(surface_, b, b, ScaleWidth() - 2 * b, ScaleHeight() - 2 * b, backGradient_, b, b,
                 ScaleWidth() - 2 * b, ScaleHeight() - 2 * b);
}

void MorphDisplay::PaintBackgroundPicture() {
    const int b = p_.borderWidth;
    switch (p_.pictureMode) {
    case 0: {
        // The picture is the surface's own background: unscaled from the top-left corner, over the
        // button face where it does not reach.
        if (surface_.isNull())
            return;
        surface_.fill(ToPixel(TranslateColor(0x8000000F)));
        const QImage picture = p_.picture.convertToFormat(QImage::Format_RGB32);
        CopyPixels(surface_, 0, 0, picture, 0, 0, picture.width(), picture.height());
        break;
    }
    case 1:
        StretchPicture();
        break;
    case 2:
        CreatePicturePatternBrush(p_.picture);
        TilePattern(surface_, b, b, ScaleWidth() - b, ScaleHeight() - b);
        break;
    default:
        break;
    }
}

void MorphDisplay::StretchPicture() {
    if (surface_.isNull())
        return;
    const QImage picture = p_.picture.convertToFormat(QImage::Format_RGB32);
    const int b = p_.borderWidth;
    // The destination reaches the right and bottom edges; the border ring covers its outer strip.
    const int dw = ScaleWidth() - b, dh = ScaleHeight() - b;
    if (dw <= 0 || dh <= 0)
        return;
    for (int y = std::max(0, -b); y < dh && b + y < surface_.height(); ++y) {
        const int sy = static_cast<int>(static_cast<long long>(y) * picture.height() / dh);
        const auto* from = reinterpret_cast<const QRgb*>(picture.constScanLine(sy));
        auto* to = reinterpret_cast<QRgb*>(surface_.scanLine(b + y));
        for (int x = std::max(0, -b); x < dw && b + x < surface_.width(); ++x)
            to[b + x] = from[static_cast<long long>(x) * picture.width() / dw];
    }
}

bool MorphDisplay::CreatePicturePatternBrush(const QImage& picture) {
    if (picture.isNull())
        return !patternBrush_.isNull();
    DeletePatternBrush();
    // The pattern keeps the picture's colours only (24 bits), as the brush was made from.
    patternBrush_ = picture.convertToFormat(QImage::Format_RGB888).convertToFormat(QImage::Format_RGB32);
    return !patternBrush_.isNull();
}

void MorphDisplay::TilePattern(QImage& surface, int left, int top, int right, int bottom) {
    if (patternBrush_.isNull() || surface.isNull())
        return;
    const QRect area = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).intersected(surface.rect());
    const int pw = patternBrush_.width(), ph = patternBrush_.height();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const int py = ((y - top) % ph + ph) % ph;
        const auto* from = reinterpret_cast<const QRgb*>(patternBrush_.constScanLine(py));
        auto* to = reinterpret_cast<QRgb*>(surface.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            to[x] = from[((x - left) % pw + pw) % pw];
    }
}

void MorphDisplay::PaintBorderAndShape() {
    const int w = ScaleWidth(), h = ScaleHeight(), b = p_.borderWidth;
    const QRegion outer = CreateCurvedRectRgn(0, 0, w, h, p_.curveTopLeft, p_.curveTopRight,
                                              p_.curveBottomLeft, p_.curveBottomRight);
    const QRegion inner = CreateCurvedRectRgn(b, b, w - b, h - b, p_.curveTopLeft, p_.curveTopRight,
                                              p_.curveBottomLeft, p_.curveBottomRight);
    ring_ = outer.subtracted(inner);
    ringColour_ = ToPixel(TranslateColor(p_.borderColor));
    FillRegion(surface_, ring_, ringColour_);
    // The window's visible and clickable area is the rounded rectangle.
    if (w > 0 && h > 0)
        setMask(outer);
    if (pictureChanged_) {
        CopyPixels(backBuffer_, 0, 0, surface_, 0, 0, w, h);
        pictureChanged_ = false;
    }
}

// ---------------------------------------------------------------------------------------------
// Layout and shapes

void MorphDisplay::CreateSegmentRegions() {
    const int h = Px(p_.segmentHeight), w = Px(p_.segmentWidth);
    const int he = Px(p_.segmentHeightExp), we = Px(p_.segmentWidthExp);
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
        QPolygon points;
        points << QPoint(H / 2, yOffset - W) << QPoint(H / 2 + W, yOffset - W) << QPoint(W, yOffset - W + H)
               << QPoint(0, yOffset - W + H);
        return PolygonRegion(points);
    };
    const auto separator = [&](int code, int slot) {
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
    colonDot_ = dot(w);
}

void MorphDisplay::CalcLayout() {
    const auto cellSize = [](int style, int H, int W, int G, int& cw, int& ch) {
        switch (style) {
        case 0:
            cw = H + W + 2 * G;
            ch = 2 * H + W + 4 * G;
            break;
        case 1:
            cw = H + 2 * G;
            ch = 2 * H + 4 * G;
            break;
        case 2:
            cw = H + 2 * W + 2 * G - 3;
            ch = 2 * H + 3 * W + 4 * G - 4;
            break;
        default: // keeps the sizes it had
            break;
        }
    };
    cellSize(p_.segmentStyle, Px(p_.segmentHeight), Px(p_.segmentWidth), Px(p_.interSegmentGap), cellWidth_,
             cellHeight_);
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
// Segment painting

// Erasing restores from the back buffer. A comma reaches below its cell, onto the border ring,
// and the gradient back buffer holds no border: the ring's pixels are painted back after the copy.
void MorphDisplay::RestoreRect(int x, int y, int w, int h) {
    CopyPixels(surface_, x, y, backBuffer_, x, y, w, h);
    if (w > 0 && h > 0)
        FillRegion(surface_, ring_.intersected(QRect(x, y, w, h)), ringColour_);
}

void MorphDisplay::RestoreInside(const QRegion& region) {
    const QRect r = region.boundingRect();
    CopyPixels(surface_, r.x(), r.y(), backBuffer_, r.x(), r.y(), r.width(), r.height(), region);
    FillRegion(surface_, ring_.intersected(region), ringColour_);
}

void MorphDisplay::DrawDigit(int style, QChar c, const RegionTable& table, int x, int y, int H, int W, int G,
                             int cellWidth, int cellHeight) {
    if (style == 0) {
        // The hexagons reach a pixel above their cell: restore the whole column inside the border.
        const int b = p_.borderWidth;
        RestoreRect(x, b, cellWidth, ScaleHeight() - 2 * b);
    } else {
        RestoreRect(x, y, cellWidth, cellHeight);
    }
    const int row = PatternIndex(c, p_.showBurnIn);
    if (row < 0)
        return;
    const char* pattern = kSegmentPatterns[static_cast<std::size_t>(row)];
    struct Place {
        int slot, x, y;
    };
    std::array<Place, 7> places;
    const int w2 = W / 2;
    switch (style) {
    case 0:
        places = {{{1, x + w2 + G, y},
                   {0, x + H + 2 * G, y + w2 + G},
                   {0, x + H + 2 * G, y + H + w2 + 3 * G},
                   {1, x + w2 + G, y + 2 * H + 4 * G},
                   {0, x, y + H + w2 + 3 * G},
                   {0, x, y + w2 + G},
                   {1, x + w2 + G, y + H + 2 * G}}};
        break;
    case 1:
        places = {{{2, x + G, y},
                   {3, x + H + 2 * G - W, y + G},
                   {3, x + H + 2 * G - W, y + H + 3 * G},
                   {4, x + G, y + 2 * H + 4 * G - W},
                   {5, x, y + H + 3 * G},
                   {5, x, y + G},
                   {1, x + G, y + H + 2 * G - w2}}};
        break;
    default:
        places = {{{7, x + W + G - 1, y},
                   {6, x + W + H + 2 * G - 2, y + W + G - 1},
                   {6, x + W + H + 2 * G - 2, y + H + 2 * W + 3 * G - 3},
                   {7, x + W + G - 1, y + 2 * H + 2 * W + 4 * G - 4},
                   {6, x, y + H + 2 * W + 3 * G - 3},
                   {6, x, y + W + G - 1},
                   {7, x + W + G - 1, y + H + W + 2 * G - 2}}};
        break;
    }
    for (std::size_t i = 0; i < places.size(); ++i)
        PaintSegment(table, places[i].slot, places[i].x, places[i].y, pattern[i]);
}

void MorphDisplay::PaintSegment(const RegionTable& table, int slot, int x, int y, char state) {
    PaintShape(table[static_cast<std::size_t>(slot)], slot, x, y, state);
}

void MorphDisplay::PaintShape(const QRegion& shape, int slot, int x, int y, char state) {
    const QRegion region = shape.translated(x, y);
    const int style = p_.segmentFillStyle;
    if (state == '0') {
        // The 3D style shows no burned-in segments: the background shows through.
        if (!p_.showBurnIn)
            return;
        if (style == 1)
            FillRegion(surface_, region, *currentBurnInBrush_);
        else if (style == 0)
            FillRegion(surface_, FrameRegion(region), *currentBurnInBrush_);
        return;
    }
    if (state != '1')
        return;
    if (style == 1) {
        FillRegion(surface_, region, *currentLitBrush_);
    } else if (style == 0) {
        FillRegion(surface_, FrameRegion(region), *currentLitBrush_);
    } else if (style == 2) {
        switch (slot) {
        case 0:
        case 3:
        case 5:
        case 6:
        case 1:
        case 2:
        case 4:
        case 7: {
            // Vertical segments are width x height; horizontal ones lie on their side.
            const bool vertical = slot == 0 || slot == 3 || slot == 5 || slot == 6;
            const int width = drawingExponent_ ? p_.segmentWidthExp : p_.segmentWidth;
            const int height = drawingExponent_ ? p_.segmentHeightExp : p_.segmentHeight;
            const QImage& gradient = vertical
                                         ? (drawingExponent_ ? vertSegmentSurfaceExp_ : vertSegmentSurface_)
                                         : (drawingExponent_ ? horzSegmentSurfaceExp_ : horzSegmentSurface_);
            CopyPixels(surface_, x, y, gradient, 0, 0, Px(vertical ? width : height),
                       Px(vertical ? height : width), region);
            break;
        }
        case 8:
            CopyPixels(surface_, x, y, dotSurface_, 0, 0, Px(p_.segmentWidth), Px(p_.segmentWidth), region);
            break;
        default:
            FillRegion(surface_, region, *currentLitBrush_);
            break;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Value display

void MorphDisplay::ShowValue(bool forced) {
    QString& text = p_.value;
    text = text.toUpper();
    if (text.startsWith(QLatin1Char('.')))
        text.prepend(QLatin1Char('0'));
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
    if (p_.showThousandsSeparator) {
        MarkThousandsSeparators(t);
        DrawThousandsSeparators();
    }
    UpdateDecimalPoint(t);
    UpdateColon(t);
    t = (QString(n, QLatin1Char(' ')) + t).right(n);
    bool repainted = false;
    if (p_.segmentStyle >= 0 && p_.segmentStyle <= 2) {
        for (int i = 0; i < n; ++i) {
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
    update();
    lastMainText_ = t;
}

void MorphDisplay::DrawExponentValue(const QString& exponent, bool forced) {
    drawingExponent_ = true;
    if (!ExponentFieldValid())
        return;
    const int n = p_.numDigitsExp;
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
    update();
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
    const QString u = (QString(static_cast<qsizetype>(n), QLatin1Char('0')) + s).right(n);
    const qint64 p = u.indexOf(QLatin1Char('.')) + 1;
    qint64 low = n - s.size() + 1;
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
    PaintSegment(segmentRegions_, 8, pointLeft_, pointTop_, '1');
}

void MorphDisplay::UpdateColon(QString& t) {
    const int w = Px(p_.segmentWidth);
    if (colonLeft_ >= 0) {
        RestoreRect(colonLeft_, colonTop_, w, w);
        RestoreRect(colonLeft2_, colonTop2_, w, w);
    }
    const qsizetype at = t.indexOf(QLatin1Char(':'));
    if (at < 0) {
        colonLeft_ = -1;
        return;
    }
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

// ---------------------------------------------------------------------------------------------
// Properties

void MorphDisplay::Changed(const char* name, Then then) {
    const QString key = QString::fromLatin1(name);
    emit propertyChanged(key);
    switch (then) {
    case Then::Nothing:
        break;
    case Then::Rebuild:
        Rebuild();
        ShowValue(true);
        break;
    case Then::Redraw:
        Redraw();
        break;
    case Then::GradientRedraw:
        CreateBackgroundGradient();
        Redraw();
        break;
    case Then::RebuildRedraw:
        Rebuild();
        Redraw();
        break;
    case Then::Value:
        ShowValue(true);
        break;
    }
}

#define KELVANE_SETTER(Name, Type, member, then)                                                             \
    void MorphDisplay::Set##Name(Type v) {                                                                   \
        p_.member = v;                                                                                       \
        Changed(#Name, Then::then);                                                                          \
    }

KELVANE_SETTER(BackAngle, float, backAngle, GradientRedraw)
KELVANE_SETTER(BackColor1, Colour, backColor1, GradientRedraw)
KELVANE_SETTER(BackColor2, Colour, backColor2, GradientRedraw)
KELVANE_SETTER(BackMiddleOut, bool, backMiddleOut, GradientRedraw)
KELVANE_SETTER(BorderColor, Colour, borderColor, Redraw)
KELVANE_SETTER(BorderWidth, qint16, borderWidth, Redraw)
KELVANE_SETTER(BurnInColor, Colour, burnInColor, Rebuild)
KELVANE_SETTER(BurnInColorNeg, Colour, burnInColorNeg, Rebuild)
KELVANE_SETTER(CurveBottomLeft, int, curveBottomLeft, Redraw)
KELVANE_SETTER(CurveBottomRight, int, curveBottomRight, Redraw)
KELVANE_SETTER(CurveTopLeft, int, curveTopLeft, Redraw)
KELVANE_SETTER(CurveTopRight, int, curveTopRight, Redraw)
KELVANE_SETTER(DecimalSeparator, int, decimalSeparator, Rebuild)
KELVANE_SETTER(InterDigitGap, int, interDigitGap, Rebuild)
KELVANE_SETTER(InterDigitGapExp, int, interDigitGapExp, Rebuild)
KELVANE_SETTER(InterSegmentGap, int, interSegmentGap, Rebuild)
KELVANE_SETTER(InterSegmentGapExp, int, interSegmentGapExp, Rebuild)
KELVANE_SETTER(NumDigits, int, numDigits, Rebuild)
KELVANE_SETTER(NumDigitsExp, int, numDigitsExp, Rebuild)
KELVANE_SETTER(PictureMode, int, pictureMode, Rebuild)
KELVANE_SETTER(Seg3DAngle, float, seg3DAngle, Nothing)
KELVANE_SETTER(Seg3DColor1, Colour, seg3DColor1, RebuildRedraw)
KELVANE_SETTER(Seg3DColor2, Colour, seg3DColor2, RebuildRedraw)
KELVANE_SETTER(Seg3DMiddleOut, bool, seg3DMiddleOut, Nothing)
KELVANE_SETTER(SegmentFillStyle, int, segmentFillStyle, Rebuild)
KELVANE_SETTER(SegmentHeight, int, segmentHeight, Rebuild)
KELVANE_SETTER(SegmentHeightExp, int, segmentHeightExp, Rebuild)
KELVANE_SETTER(SegmentLitColor, Colour, segmentLitColor, Rebuild)
KELVANE_SETTER(SegmentLitColorNeg, Colour, segmentLitColorNeg, Rebuild)
KELVANE_SETTER(SegmentStyle, int, segmentStyle, Rebuild)
KELVANE_SETTER(SegmentStyleExp, int, segmentStyleExp, Rebuild)
KELVANE_SETTER(SegmentWidth, int, segmentWidth, Rebuild)
KELVANE_SETTER(SegmentWidthExp, int, segmentWidthExp, Rebuild)
KELVANE_SETTER(ShowBurnIn, bool, showBurnIn, Rebuild)
KELVANE_SETTER(ShowExponent, bool, showExponent, Rebuild)
KELVANE_SETTER(ShowThousandsSeparator, bool, showThousandsSeparator, Rebuild)
KELVANE_SETTER(ThousandsGrouping, int, thousandsGrouping, Value)
KELVANE_SETTER(XOffset, int, xOffset, Rebuild)
KELVANE_SETTER(XOffsetExp, int, xOffsetExp, Rebuild)
KELVANE_SETTER(YOffset, int, yOffset, Rebuild)
KELVANE_SETTER(YOffsetExp, int, yOffsetExp, Rebuild)

#undef KELVANE_SETTER

void MorphDisplay::SetPicture(const QImage& v) {
    p_.picture = v;
    emit propertyChanged(QStringLiteral("Picture"));
    pictureChanged_ = true;
    Rebuild();
    ShowValue(true);
}

void MorphDisplay::SetThousandsSeparator(int v) {
    p_.thousandsSeparator = v;
    Rebuild();
    ShowValue(true);
    emit propertyChanged(QStringLiteral("ThousandsSeparator"));
}

void MorphDisplay::SetValue(const QString& v) {
    p_.value = v;
    ShowValue(false);
    emit propertyChanged(QStringLiteral("Value"));
}

void MorphDisplay::SetTheme(int v) {
    p_.theme = v;
    emit propertyChanged(QStringLiteral("Theme"));
    if (v >= 1 && v <= 6)
        ApplyPreset(v);
    Rebuild();
    Redraw();
    ShowValue(true);
}

void MorphDisplay::ApplyPreset(int theme) {
    struct Preset {
        Colour back, burnIn, lit;
        int style, width, height, widthExp, heightExp, segmentGap, digitGap, digitGapExp, xOffsetExp;
        int twipsWide, twipsHigh;
    };
    static constexpr Preset kPresets[6] = {
        {0, 0x60, 0xFF, 0, 4, 8, 3, 5, 0, 4, 2, 335, 5715, 450},
        {0, 0x60, 0xFF, 0, 4, 12, 4, 8, 1, 6, 2, 490, 8355, 630},
        {0xE0E0E0, 0xD0D0D0, 0, 1, 4, 12, 3, 6, 1, 4, 2, 370, 6525, 570},
        {0xE0E0E0, 0xD0D0D0, 0, 1, 4, 14, 4, 8, 1, 6, 2, 455, 7875, 630},
        {0, 0x505000, 0xFFFF00, 2, 3, 8, 3, 6, 0, 6, 2, 355, 6045, 465},
        {0, 0x5050, 0xFFFF, 2, 2, 4, 2, 4, 0, 4, 3, 195, 3525, 300},
    };
    const Preset& t = kPresets[theme - 1];
    p_.backColor1 = p_.backColor2 = t.back;
    p_.burnInColor = p_.burnInColorNeg = t.burnIn;
    p_.segmentLitColor = p_.segmentLitColorNeg = t.lit;
    p_.segmentStyle = t.style;
    p_.segmentWidth = t.width;
    p_.segmentHeight = t.height;
    p_.segmentWidthExp = t.widthExp;
    p_.segmentHeightExp = t.heightExp;
    p_.interSegmentGap = t.segmentGap;
    p_.interDigitGap = t.digitGap;
    p_.interDigitGapExp = t.digitGapExp;
    p_.xOffsetExp = t.xOffsetExp;
    // Shared by all six.
    p_.backAngle = 90;
    p_.backMiddleOut = true;
    p_.borderColor = 0xFF0000;
    p_.borderWidth = 1;
    p_.curveBottomLeft = p_.curveBottomRight = p_.curveTopLeft = p_.curveTopRight = 0;
    p_.decimalSeparator = 1;
    p_.interSegmentGapExp = 0;
    p_.numDigits = 20;
    p_.numDigitsExp = 4;
    p_.picture = QImage();
    if (theme == 5)
        SetPictureMode(0); // this one step notifies and rebuilds
    else
        p_.pictureMode = 0;
    p_.segmentFillStyle = 1;
    p_.segmentStyleExp = 2;
    p_.showBurnIn = true;
    p_.showExponent = true;
    p_.showThousandsSeparator = false;
    p_.thousandsGrouping = 3;
    p_.thousandsSeparator = 0;
    p_.xOffset = 5;
    p_.yOffset = 5;
    p_.yOffsetExp = 5;
    const int wide = forms::TwipsToPixels(t.twipsWide), high = forms::TwipsToPixels(t.twipsHigh);
    resize(wide, height());
    resize(wide, high);
}

QString MorphDisplay::Description(const QString& property) {
    // The texts a designer's property list shows; the 3D segment properties have none.
    static const QHash<QString, QString> kDescriptions = {
        {QStringLiteral("BackAngle"),
         QStringLiteral("The angle, in degrees, of the colors in the control's background gradient.")},
        {QStringLiteral("BackColor1"), QStringLiteral("The first color of the background gradient.")},
        {QStringLiteral("BackColor2"), QStringLiteral("The second color of the background gradient.")},
        {QStringLiteral("BackMiddleOut"),
         QStringLiteral("If True, the background gradient is middle-out (Color1 > Color2 > Color1).")},
        {QStringLiteral("BorderColor"), QStringLiteral("The color of the control's border.")},
        {QStringLiteral("BorderWidth"), QStringLiteral("The width, in pixels, of the control's border.")},
        {QStringLiteral("BurnInColor"),
         QStringLiteral("The color of 'burned-in' segments.  If the .ShowBurnIn property is True, this helps "
                        "the display look more like a physical LED/LCD.")},
        {QStringLiteral("BurnInColorNeg"),
         QStringLiteral("The color to paint unlit segments in .ShowBurnIn=True display mode if the value "
                        "being displayed is negative.")},
        {QStringLiteral("CurveBottomLeft"),
         QStringLiteral("The amount of curvature of the bottom left corner of the control.")},
        {QStringLiteral("CurveBottomRight"),
         QStringLiteral("The amount of curvature of the bottom right corner of the control.")},
        {QStringLiteral("CurveTopLeft"),
         QStringLiteral("The amount of curvature of the top left corner of the control.")},
        {QStringLiteral("CurveTopRight"),
         QStringLiteral("The amount of curvature of the top right corner of the control.")},
        {QStringLiteral("DecimalSeparator"),
         QStringLiteral("The character to use as the decimal point character: a period or a comma.")},
        {QStringLiteral("InterDigitGap"),
         QStringLiteral("The number of pixels separating each display digit in the main value.")},
        {QStringLiteral("InterDigitGapExp"),
         QStringLiteral("The number of pixels separating each display digit in the exponent value.")},
        {QStringLiteral("InterSegmentGap"),
         QStringLiteral(
             "The number of pixels separating individual segments in a main value display digit.")},
        {QStringLiteral("InterSegmentGapExp"),
         QStringLiteral(
             "The number of pixels separating individual segments in an exponent value display digit.")},
        {QStringLiteral("NumDigits"), QStringLiteral("The maximum number of main value digits to display.")},
        {QStringLiteral("NumDigitsExp"),
         QStringLiteral("The maximum number of exponent value digits to display.")},
        {QStringLiteral("Picture"),
         QStringLiteral("The bitmap to display in the control's background in lieu of a gradient.")},
        {QStringLiteral("PictureMode"),
         QStringLiteral("The method used to display the background bitmap - Regular, Tiled or Stretched.")},
        {QStringLiteral("SegmentFillStyle"),
         QStringLiteral("Determines whether the digit segments are painted in regular (filled-in) or "
                        "filament (outline) style.")},
        {QStringLiteral("SegmentHeight"),
         QStringLiteral("The height, in pixels, of the long dimension of a main value digit segment.")},
        {QStringLiteral("SegmentHeightExp"),
         QStringLiteral("The height, in pixels, of the long dimension of an exponent digit segment.")},
        {QStringLiteral("SegmentLitColor"),
         QStringLiteral("The color with which to display an activated LCD digit segment when the value to "
                        "display is positive.")},
        {QStringLiteral("SegmentLitColorNeg"),
         QStringLiteral("The color with which to display an activated LCD digit segment when the value to "
                        "display is negative.")},
        {QStringLiteral("SegmentStyle"),
         QStringLiteral("The shape of main value digit segments: Rectangular, Hexagonal or Trapezoidal.")},
        {QStringLiteral("SegmentStyleExp"),
         QStringLiteral("The shape of exponent digit segments: Rectangular, Hexagonal or Trapezoidal.")},
        {QStringLiteral("SegmentWidth"), QStringLiteral("The length, in pixels, of the short dimension of an "
                                                        "individual main value display digit segment.")},
        {QStringLiteral("SegmentWidthExp"), QStringLiteral("The length, in pixels, of the short dimension of "
                                                           "an individual exponent display digit segment.")},
        {QStringLiteral("ShowBurnIn"),
         QStringLiteral("If True, unlit segments are shown in the faint burn-in color, so that the display "
                        "looks more like a physical LED/LCD.")},
        {QStringLiteral("ShowExponent"),
         QStringLiteral(
             "If True, an exponent is shown.  Set to False when using control as a simple counter.")},
        {QStringLiteral("ShowThousandsSeparator"),
         QStringLiteral("If True, groups of thousands are separated by the character in the "
                        ".ThousandsSeparator property (comma or period).")},
        {QStringLiteral("Theme"), QStringLiteral("One of several predefined display styles.")},
        {QStringLiteral("ThousandsGrouping"),
         QStringLiteral("The number of digits between thousands groups in a value (in the U.S., for example, "
                        "the value is 3).")},
        {QStringLiteral("ThousandsSeparator"),
         QStringLiteral("The character to be used to separate groups of digits (a comma or period).")},
        {QStringLiteral("Value"), QStringLiteral("The value to be shown in the digital display.")},
        {QStringLiteral("XOffset"), QStringLiteral("The number of pixels from the left edge of the control "
                                                   "to start displaying main value digits.")},
        {QStringLiteral("XOffsetExp"),
         QStringLiteral(
             "The number of pixels from the left edge of the control to start displaying exponent digits.")},
        {QStringLiteral("YOffset"),
         QStringLiteral("The number of pixels from the top side of the control to display the LCD main value "
                        "digits (does not take border into account).")},
        {QStringLiteral("YOffsetExp"),
         QStringLiteral("The number of pixels from the top side of the control to display the LCD exponent "
                        "digits (does not take border into account).")},
    };
    return kDescriptions.value(property);
}

// ---------------------------------------------------------------------------------------------
// Persistence

namespace {

// Colours and the other 32-bit numbers are stored as signed 32-bit integers.
QVariant Long(std::uint32_t v) {
    return QVariant(static_cast<qint32>(v));
}
QVariant Long(int v) {
    return QVariant(static_cast<qint32>(v));
}

} // namespace

void MorphDisplay::ReadProperties(const forms::PropertyBag& bag) {
    const Properties d;
    const QVariant stored = bag.ReadProperty(QStringLiteral("Picture"));
    if (stored.metaType() == QMetaType::fromType<QImage>())
        p_.picture = stored.value<QImage>();
    else if (stored.metaType() == QMetaType::fromType<QByteArray>())
        p_.picture = QImage::fromData(stored.toByteArray());
    else
        p_.picture = QImage();

    const auto f = [&](const char* key, float def) {
        return bag.ReadProperty(QString::fromLatin1(key), QVariant(def)).toFloat();
    };
    const auto b = [&](const char* key, bool def) {
        return bag.ReadProperty(QString::fromLatin1(key), QVariant(def)).toBool();
    };
    const auto l = [&](const char* key, auto def) {
        return static_cast<decltype(def)>(bag.ReadProperty(QString::fromLatin1(key), Long(def)).toInt());
    };
    p_.backAngle = f("BackAngle", d.backAngle);
    p_.backColor1 = l("BackColor1", d.backColor1);
    p_.backColor2 = l("BackColor2", d.backColor2);
    p_.backMiddleOut = b("BackMiddleOut", d.backMiddleOut);
    p_.borderColor = l("BorderColor", d.borderColor);
    p_.borderWidth =
        bag.ReadProperty(QStringLiteral("BorderWidth"), QVariant::fromValue<qint16>(d.borderWidth))
            .value<qint16>();
    p_.burnInColor = l("BurnInColor", d.burnInColor);
    p_.burnInColorNeg = l("BurnInColorNeg", d.burnInColorNeg);
    p_.curveBottomLeft = l("CurveBottomLeft", d.curveBottomLeft);
    p_.curveBottomRight = l("CurveBottomRight", d.curveBottomRight);
    p_.curveTopLeft = l("CurveTopLeft", d.curveTopLeft);
    p_.curveTopRight = l("CurveTopRight", d.curveTopRight);
    p_.decimalSeparator = l("DecimalSeparator", d.decimalSeparator);
    p_.interDigitGap = l("InterDigitGap", d.interDigitGap);
    p_.interDigitGapExp = l("InterDigitGapExp", d.interDigitGapExp);
    p_.interSegmentGap = l("InterSegmentGap", d.interSegmentGap);
    p_.interSegmentGapExp = l("InterSegmentGapExp", d.interSegmentGapExp);
    p_.numDigits = l("NumDigits", d.numDigits);
    p_.numDigitsExp = l("NumDigitsExp", d.numDigitsExp);
    p_.pictureMode = l("PictureMode", d.pictureMode);
    p_.seg3DAngle = f("Seg3DAngle", d.seg3DAngle);
    p_.seg3DColor1 = l("Seg3DColor1", d.seg3DColor1);
    p_.seg3DColor2 = l("Seg3DColor2", d.seg3DColor2);
    p_.seg3DMiddleOut = b("Seg3DMiddleOut", d.seg3DMiddleOut);
    p_.segmentFillStyle = l("SegmentFillStyle", d.segmentFillStyle);
    p_.segmentHeight = l("SegmentHeight", d.segmentHeight);
    p_.segmentHeightExp = l("SegmentHeightExp", d.segmentHeightExp);
    p_.segmentLitColor = l("SegmentLitColor", d.segmentLitColor);
    p_.segmentLitColorNeg = l("SegmentLitColorNeg", d.segmentLitColorNeg);
    p_.segmentStyle = l("SegmentStyle", d.segmentStyle);
    p_.segmentStyleExp = l("SegmentStyleExp", d.segmentStyleExp);
    p_.segmentWidth = l("SegmentWidth", d.segmentWidth);
    p_.segmentWidthExp = l("SegmentWidthExp", d.segmentWidthExp);
    p_.showBurnIn = b("ShowBurnIn", d.showBurnIn);
    p_.showExponent = b("ShowExponent", d.showExponent);
    p_.showThousandsSeparator = b("ShowThousandsSeparator", d.showThousandsSeparator);
    p_.theme = l("Theme", d.theme); // stored only: the individual properties stand
    p_.thousandsGrouping = l("ThousandsGrouping", d.thousandsGrouping);
    p_.thousandsSeparator = l("ThousandsSeparator", d.thousandsSeparator);
    p_.value = bag.ReadProperty(QStringLiteral("Value"), QVariant(d.value)).toString();
    p_.xOffset = l("XOffset", d.xOffset);
    p_.xOffsetExp = l("XOffsetExp", d.xOffsetExp);
    p_.yOffset = l("YOffset", d.yOffset);
    p_.yOffsetExp = l("YOffsetExp", d.yOffsetExp);

    // The hexagonal and trapezoidal shapes are drawn symmetrically only with even sizes.
    if (p_.segmentStyle == 0 || p_.segmentStyle == 1) {
        if (p_.segmentWidth % 2 != 0)
            ++p_.segmentWidth;
        if (p_.segmentHeight % 2 != 0)
            ++p_.segmentHeight;
    }
    Rebuild();
}

void MorphDisplay::WriteProperties(forms::PropertyBag& bag) const {
    const Properties d;
    const auto f = [&](const char* key, float v, float def) {
        bag.WriteProperty(QString::fromLatin1(key), QVariant(v), QVariant(def));
    };
    const auto b = [&](const char* key, bool v, bool def) {
        bag.WriteProperty(QString::fromLatin1(key), QVariant(v), QVariant(def));
    };
    const auto l = [&](const char* key, auto v, auto def) {
        bag.WriteProperty(QString::fromLatin1(key), Long(v), Long(def));
    };
    f("BackAngle", p_.backAngle, d.backAngle);
    l("BackColor1", p_.backColor1, d.backColor1);
    l("BackColor2", p_.backColor2, d.backColor2);
    b("BackMiddleOut", p_.backMiddleOut, d.backMiddleOut);
    l("BorderColor", p_.borderColor, d.borderColor);
    bag.WriteProperty(QStringLiteral("BorderWidth"), QVariant::fromValue<qint16>(p_.borderWidth),
                      QVariant::fromValue<qint16>(d.borderWidth));
    l("BurnInColor", p_.burnInColor, d.burnInColor);
    l("BurnInColorNeg", p_.burnInColorNeg, d.burnInColorNeg);
    l("CurveBottomLeft", p_.curveBottomLeft, d.curveBottomLeft);
    l("CurveBottomRight", p_.curveBottomRight, d.curveBottomRight);
    l("CurveTopLeft", p_.curveTopLeft, d.curveTopLeft);
    l("CurveTopRight", p_.curveTopRight, d.curveTopRight);
    l("DecimalSeparator", p_.decimalSeparator, d.decimalSeparator);
    l("InterDigitGap", p_.interDigitGap, d.interDigitGap);
    l("InterDigitGapExp", p_.interDigitGapExp, d.interDigitGapExp);
    l("InterSegmentGap", p_.interSegmentGap, d.interSegmentGap);
    l("InterSegmentGapExp", p_.interSegmentGapExp, d.interSegmentGapExp);
    l("NumDigits", p_.numDigits, d.numDigits);
    l("NumDigitsExp", p_.numDigitsExp, d.numDigitsExp);
    bag.WriteProperty(QStringLiteral("Picture"), QVariant(p_.picture), QVariant(QImage()));
    l("PictureMode", p_.pictureMode, d.pictureMode);
    f("Seg3DAngle", p_.seg3DAngle, d.seg3DAngle);
    l("Seg3DColor1", p_.seg3DColor1, d.seg3DColor1);
    l("Seg3DColor2", p_.seg3DColor2, d.seg3DColor2);
    b("Seg3DMiddleOut", p_.seg3DMiddleOut, d.seg3DMiddleOut);
    l("SegmentFillStyle", p_.segmentFillStyle, d.segmentFillStyle);
    l("SegmentHeight", p_.segmentHeight, d.segmentHeight);
    l("SegmentHeightExp", p_.segmentHeightExp, d.segmentHeightExp);
    l("SegmentLitColor", p_.segmentLitColor, d.segmentLitColor);
    l("SegmentLitColorNeg", p_.segmentLitColorNeg, d.segmentLitColorNeg);
    l("SegmentStyle", p_.segmentStyle, d.segmentStyle);
    l("SegmentStyleExp", p_.segmentStyleExp, d.segmentStyleExp);
    l("SegmentWidth", p_.segmentWidth, d.segmentWidth);
    l("SegmentWidthExp", p_.segmentWidthExp, d.segmentWidthExp);
    b("ShowBurnIn", p_.showBurnIn, d.showBurnIn);
    b("ShowExponent", p_.showExponent, d.showExponent);
    b("ShowThousandsSeparator", p_.showThousandsSeparator, d.showThousandsSeparator);
    l("Theme", p_.theme, d.theme);
    l("ThousandsGrouping", p_.thousandsGrouping, d.thousandsGrouping);
    l("ThousandsSeparator", p_.thousandsSeparator, d.thousandsSeparator);
    bag.WriteProperty(QStringLiteral("Value"), QVariant(p_.value), QVariant(d.value));
    l("XOffset", p_.xOffset, d.xOffset);
    l("XOffsetExp", p_.xOffsetExp, d.xOffsetExp);
    l("YOffset", p_.yOffset, d.yOffset);
    l("YOffsetExp", p_.yOffsetExp, d.yOffsetExp);
}

} // namespace kelvane::segmentdisplay
