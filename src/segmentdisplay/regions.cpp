// Region builders for the segment display. Qt's own elliptic regions round differently from the
// integer rasteriser the display's corners follow, so ellipses are built here from horizontal spans.
#include "segmentdisplay/regions.h"

#include <QPolygon>
#include <QRect>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

namespace kelvane::segmentdisplay {

namespace {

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

namespace {

// The ellipse's spans on the rows firstRow..lastRow only.
//
// The integer rasteriser steps round a quadrant from the widest row outwards with an error term
// (x moves inwards, y outwards, whichever keeps the plotted pixel nearest the curve). Every row
// spans from its leftmost plotted pixel to its rightmost one; the rows of the other half mirror
// them. A centre test instead would keep pixels the outline passes by: a radius-2 corner would cut
// nothing.
QRegion EllipseRows(int left, int top, int right, int bottom, std::int64_t firstRow, std::int64_t lastRow) {
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    // Boxes beyond 32767 pixels are cut to that size, which keeps the error terms in 64 bits.
    right = static_cast<int>(std::min<std::int64_t>(right, static_cast<std::int64_t>(left) + 32767));
    bottom = static_cast<int>(std::min<std::int64_t>(bottom, static_cast<std::int64_t>(top) + 32767));
    // The ellipse's own box leaves out the right column and the bottom row.
    if (right - left - 1 < 2 || bottom - top - 1 < 2)
        return RectRegion(left, top, right - 1, bottom - 1);
    // Pixel centres of the extreme columns and rows lie a and b apart.
    const std::int64_t a = static_cast<std::int64_t>(right) - left - 2;
    const std::int64_t b = static_cast<std::int64_t>(bottom) - top - 2;

    // edge[k]: the left end of the rows k away from the middle (an odd b has two middle rows).
    const std::int64_t odd = b & 1;
    const std::size_t rings = static_cast<std::size_t>(b / 2 + 1);
    std::vector<std::int64_t> edge;
    edge.reserve(rings);
    std::int64_t x0 = left, x1 = static_cast<std::int64_t>(left) + a;
    std::int64_t dx = 4 * (1 - a) * b * b, dy = 4 * (odd + 1) * a * a;
    std::int64_t err = dx + dy + odd * a * a;
    const std::int64_t stepY = 8 * a * a, stepX = 8 * b * b;
    edge.push_back(x0);
    while (edge.size() < rings) {
        const std::int64_t e2 = 2 * err;
        const bool rowStep = e2 <= dy;
        if (rowStep) {
            dy += stepY;
            err += dy;
        }
        if (e2 >= dx) {
            ++x0;
            --x1;
            dx += stepX;
            err += dx;
        }
        if (x0 > x1) {
            // The columns met before the rows ran out: the remaining rows hold the middle pixels.
            edge.resize(rings, x0 - 1);
            break;
        }
        if (rowStep)
            edge.push_back(x0);
    }

    const std::int64_t lower = static_cast<std::int64_t>(top) + (b + 1) / 2; // first row of the lower half
    const std::int64_t upper = lower - odd;                                  // last row of the upper half
    const std::int64_t mirror = 2 * static_cast<std::int64_t>(left) + a;     // x0 + x1 of every row
    std::vector<QRect> spans;
    const std::int64_t from = std::max<std::int64_t>(top, firstRow);
    const std::int64_t to = std::min<std::int64_t>(static_cast<std::int64_t>(top) + b, lastRow);
    if (to >= from)
        spans.reserve(static_cast<std::size_t>(to - from + 1));
    for (std::int64_t y = from; y <= to; ++y) {
        const std::int64_t k = y >= lower ? y - lower : upper - y;
        const std::int64_t x = edge[static_cast<std::size_t>(k)];
        spans.emplace_back(static_cast<int>(x), static_cast<int>(y), static_cast<int>(mirror - 2 * x + 1), 1);
    }
    QRegion region;
    if (!spans.empty())
        region.setRects(spans.data(), static_cast<int>(spans.size()));
    return region;
}

} // namespace

QRegion EllipseRegion(int left, int top, int right, int bottom) {
    return EllipseRows(left, top, right, bottom, std::numeric_limits<int>::min(),
                       std::numeric_limits<int>::max());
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
    // Only the ellipses' rows inside the rectangle matter, whatever the radius.
    const auto ellipse = [&](int el, int et, int er, int eb) {
        return EllipseRows(el, et, er, eb, std::min(t, b), std::max(t, b) - 1);
    };
    // The right and bottom ellipses sit one pixel further out, because an ellipse leaves out the
    // right and bottom edge of its box; that keeps the four corners mirror images of each other.
    CutCorner(RectRegion(l, t, l + tl, t + tl), ellipse(l, t, l + 2 * tl, t + 2 * tl), region);
    CutCorner(RectRegion(r, t, r - tr, t + tr), ellipse(r + 1, t, r - 2 * tr + 1, t + 2 * tr), region);
    CutCorner(RectRegion(l, b, l + bl, b - bl), ellipse(l, b + 1, l + 2 * bl, b - 2 * bl + 1), region);
    CutCorner(RectRegion(r, b, r - br, b - br), ellipse(r + 1, b + 1, r - 2 * br + 1, b - 2 * br + 1),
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
