// The segment display's painting: the gradients, the background (gradient or picture), the border
// ring and window shape, and the segments of one digit cell.
//
// Pixels are written directly into 32-bit images rather than through QPainter, so that every fill
// covers exactly the pixels of its region (no antialiasing, no pen widths) and copies from the back
// buffer restore exactly what they cover.
#include "segmentdisplay/morph_display.h"

#include "segmentdisplay/pixels.h"
#include "segmentdisplay/regions.h"
#include "segmentdisplay/value_text.h"

#include <algorithm>

namespace kelvane::segmentdisplay {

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
    StretchGradient(horzSegmentSurface_, 0, 0, h, w, horzSegmentGradient_, 0, 1, h, w - 1);
    MakeGradientDib(w + 1, h, c1, c2, 180, mo, vertSegmentGradient_);
    StretchGradient(vertSegmentSurface_, 0, 0, w, h, vertSegmentGradient_, 1, 0, w - 1, h);
    MakeGradientDib(he, we + 1, c1, c2, 90, mo, horzSegmentGradientExp_);
    StretchGradient(horzSegmentSurfaceExp_, 0, 0, he, we, horzSegmentGradientExp_, 0, 1, he, we - 1);
    MakeGradientDib(we + 1, he, c1, c2, 180, mo, vertSegmentGradientExp_);
    StretchGradient(vertSegmentSurfaceExp_, 0, 0, we, he, vertSegmentGradientExp_, 1, 0, we - 1, he);
    StretchGradient(dotSurface_, 0, 0, w, w, horzSegmentGradient_, 0, 0, w, w);
}

// ---------------------------------------------------------------------------------------------
// Background, border and window shape

void MorphDisplay::PaintBackground() {
    if (HasPicture(p_.picture)) {
        PaintBackgroundPicture();
        return;
    }
    const int b = p_.borderWidth;
    StretchGradient(surface_, b, b, ScaleWidth() - 2 * b, ScaleHeight() - 2 * b, backGradient_, b, b,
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

} // namespace kelvane::segmentdisplay
