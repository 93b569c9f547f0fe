// Pixel-exact drawing on the segment display's 32-bit images. Every fill covers exactly the pixels
// of its region (no antialiasing, no pen widths) and every copy restores exactly what it covers,
// which QPainter does not promise; so the display writes its pixels through these.
#pragma once

#include "segmentdisplay/gradient.h"

#include <QImage>
#include <QRect>
#include <QRegion>

#include <algorithm>
#include <cstdint>

namespace kelvane::segmentdisplay {

// A 0x00BBGGRR value as a screen pixel.
inline QRgb ToPixel(std::uint32_t c) {
    return qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

// Sizes, gaps and offsets are used within this range, so that no position arithmetic can overflow;
// beyond it a display would be far larger than any screen anyway.
inline constexpr int kGeometryLimit = 1024;
inline int Px(int v) {
    return std::clamp(v, -kGeometryLimit, kGeometryLimit);
}

// A black w x h surface; null when either side is not positive or it would exceed 2^25 pixels
// (drawing from a null surface paints nothing).
QImage NewSurface(int w, int h);

void FillRegion(QImage& image, const QRegion& region, QRgb colour);

// Copies src's (sx, sy) .. onto dst's (dx, dy) .., w x h pixels, limited to clip (in dst's
// coordinates) and to both images.
void CopyPixels(QImage& dst, int dx, int dy, const QImage& src, int sx, int sy, int w, int h,
                const QRegion& clip);
void CopyPixels(QImage& dst, int dx, int dy, const QImage& src, int sx, int sy, int w, int h);

// Stretches the part of a bottom-up gradient image that starts at column sx, row sy counted from
// the image's bottom, sw x sh pixels, onto dst at (dx, dy), dw x dh, nearest pixel. Parts of the
// source rectangle outside the image draw nothing.
void StretchGradient(QImage& dst, int dx, int dy, int dw, int dh, const GradientImage& g, int sx, int sy,
                     int sw, int sh);

// The smallest rectangle holding every pixel in which after differs from before: empty when they are
// alike, the whole of both when their sizes or formats differ.
QRect ChangedArea(const QImage& before, const QImage& after);

} // namespace kelvane::segmentdisplay
