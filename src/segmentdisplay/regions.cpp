// Region builders for the segment display. Qt's own elliptic regions round differently from the
// ones the display's corners were drawn with, so ellipses are built here from horizontal spans.
#include "segmentdisplay/regions.h"

#include <QPolygon>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace kelvane::segmentdisplay {

namespace {

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

std::int64_t ISqrt(std::int64_t v) {
    if (v <= 0)
        return 0;
    auto r = static_cast<std::int64_t>(std::sqrt(static_cast<long double>(v)));
    while (r * r > v)
        --r;
    while ((r + 1) * (r + 1) <= v)
        ++r;
    return r;
}

// Cuts from target the part of square that lies outside ellipse.
void CutCorner(const QRegion& square, const QRegion& ellipse, QRegion& target) {
    target -= square.subtracted(ellipse);
}

} // namespace

QRegion RectRegion(int left, int top, int right, int bottom) {
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    if (right - left <= 0 || bottom - top <= 0)
        return {};
    return QRegion(left, top, right - left, bottom - top);
}

QRegion PolygonRegion(const QPolygon& points) {
    return QRegion(points, Qt::WindingFill);
}

QRegion EllipseRegion(int left, int top, int right, int bottom) {
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    // Boxes beyond 32767 pixels are cut to that size, which keeps the span arithmetic in 64 bits.
    right = static_cast<int>(std::min<std::int64_t>(right, static_cast<std::int64_t>(left) + 32767));
    bottom = static_cast<int>(std::min<std::int64_t>(bottom, static_cast<std::int64_t>(top) + 32767));
    // The ellipse's own box leaves out the right column and the bottom row.
    const std::int64_t rx = static_cast<std::int64_t>(right) - left - 1; // diameters
    const std::int64_t ry = static_cast<std::int64_t>(bottom) - top - 1;
    if (rx < 2 || ry < 2)
        return RectRegion(left, top, right - 1, bottom - 1);

    // Pixel (x, y) is inside when (2x - sx)^2 ry^2 + (2y - sy)^2 rx^2 <= rx^2 ry^2, where
    // sx = left + right - 2 and sy = top + bottom - 2 (twice the centre, less the pixel's half).
    const std::int64_t sx = static_cast<std::int64_t>(left) + right - 2;
    const std::int64_t sy = static_cast<std::int64_t>(top) + bottom - 2;
    std::vector<QRect> spans;
    spans.reserve(static_cast<std::size_t>(ry));
    for (std::int64_t y = top; y < bottom - 1; ++y) {
        const std::int64_t dy = 2 * y - sy;
        const std::int64_t room = ry * ry - dy * dy;
        if (room < 0)
            continue;
        // Largest |2x - sx| allowed on this row.
        const std::int64_t m = ISqrt(FloorDiv(rx * rx * room, ry * ry));
        const std::int64_t x0 = -FloorDiv(-(sx - m), 2); // ceil((sx - m) / 2)
        const std::int64_t x1 = FloorDiv(sx + m, 2);
        if (x1 < x0)
            continue;
        spans.emplace_back(static_cast<int>(x0), static_cast<int>(y), static_cast<int>(x1 - x0 + 1), 1);
    }
    QRegion region;
    if (!spans.empty())
        region.setRects(spans.data(), static_cast<int>(spans.size()));
    return region;
}

QRegion CreateHexSegmentRgn(int w, int h) {
    QPolygon points;
    if (w < h) {
        int t = std::max(w, 4);
        if (t % 2 != 0)
            --t;
        const int c = t / 2;
        points << QPoint(c, h) << QPoint(t, h - c) << QPoint(t, c - 1) << QPoint(c, -1) << QPoint(c - 1, 0)
               << QPoint(0, c - 1) << QPoint(0, h - c) << QPoint(c, h);
    } else {
        int t = std::max(h, 4);
        if (t % 2 != 0)
            --t;
        const int c = t / 2;
        points << QPoint(0, c) << QPoint(c, t) << QPoint(w - c, t) << QPoint(w, c) << QPoint(w, c - 1)
               << QPoint(w - c + 1, 0) << QPoint(c - 1, 0) << QPoint(0, c - 1);
    }
    return PolygonRegion(points);
}

QRegion CreateTrapezoidSegmentRgn(int w, int h, int p, int q) {
    QPoint pt[4];
    const bool bothBevels = std::abs(p + q) == 2;
    if (h < w) {
        if (bothBevels && w < 2 * h)
            h = w / 2;
        pt[0] = {0, 0};
        pt[1] = {0, h};
        pt[2] = {w, h};
        pt[3] = {w, 0};
        if (p < 0) {
            pt[0] = {h - 1, 0};
            pt[1] = {-1, h};
        } else if (p > 0) {
            pt[1] = {h, h};
        }
        if (q < 0) {
            pt[2] = {w + 1, h};
            pt[3] = {w + 1 - h, 0};
        } else if (q > 0) {
            pt[2] = {w - h, h};
        }
    } else {
        if (bothBevels && h < 2 * w)
            w = h / 2;
        pt[0] = {0, 0};
        pt[1] = {0, h};
        pt[2] = {w, h};
        pt[3] = {w, 0};
        if (p < 0) {
            pt[0] = {0, w - 1};
            pt[3] = {w, -1};
        } else if (p > 0) {
            pt[0] = {0, -1};
            pt[3] = {w, w - 1};
        }
        if (q < 0)
            pt[1] = {0, h - w};
        else if (q > 0)
            pt[2] = {w, h - w};
    }
    QPolygon points;
    points << pt[0] << pt[1] << pt[2] << pt[3] << pt[0];
    return PolygonRegion(points);
}

QRegion CreateCurvedRectRgn(int l, int t, int r, int b, int tl, int tr, int bl, int br) {
    // A negative radius cuts nothing, like 0; a huge one would overflow the ellipse's box.
    constexpr int kMaxRadius = 16383;
    tl = std::clamp(tl, 0, kMaxRadius);
    tr = std::clamp(tr, 0, kMaxRadius);
    bl = std::clamp(bl, 0, kMaxRadius);
    br = std::clamp(br, 0, kMaxRadius);
    QRegion region = RectRegion(l, t, r, b);
    // The right and bottom ellipses sit one pixel further out, because an ellipse leaves out the
    // right and bottom edge of its box; that keeps the four corners mirror images of each other.
    CutCorner(RectRegion(l, t, l + tl, t + tl), EllipseRegion(l, t, l + 2 * tl, t + 2 * tl), region);
    CutCorner(RectRegion(r, t, r - tr, t + tr), EllipseRegion(r + 1, t, r - 2 * tr + 1, t + 2 * tr), region);
    CutCorner(RectRegion(l, b, l + bl, b - bl), EllipseRegion(l, b + 1, l + 2 * bl, b - 2 * bl + 1), region);
    CutCorner(RectRegion(r, b, r - br, b - br), EllipseRegion(r + 1, b + 1, r - 2 * br + 1, b - 2 * br + 1),
              region);
    return region;
}

QRegion FrameRegion(const QRegion& region) {
    const QRegion inner = region.intersected(region.translated(1, 0))
                              .intersected(region.translated(-1, 0))
                              .intersected(region.translated(0, 1))
                              .intersected(region.translated(0, -1));
    return region.subtracted(inner);
}

} // namespace kelvane::segmentdisplay
