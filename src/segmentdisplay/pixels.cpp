// Pixel-exact fills, copies and gradient stretches; see pixels.h.
#include "segmentdisplay/pixels.h"

namespace kelvane::segmentdisplay {

namespace {

// Ceiling on w * h for NewSurface. The product is formed in long long, so two positive ints cannot
// overflow before this comparison.
constexpr long long kMaxSurfacePixels = 1LL << 25;

} // namespace

QImage NewSurface(int w, int h) {
    // Widening before the multiply matters. For 65536 x 65536, int arithmetic would overflow,
    // while long long gives 2^32, which exceeds 2^25 and yields a null image.
    if (w <= 0 || h <= 0 || static_cast<long long>(w) * h > kMaxSurfacePixels)
        return {};
    // RGB32 stores one QRgb per pixel on each scan line, which every reinterpret_cast below
    // depends on. The explicit black fill gives a known starting content.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 0));
    return image;
}

void FillRegion(QImage& image, const QRegion& region, QRgb colour) {
    if (image.isNull())
        return;
    // Clipping to image.rect() first keeps every span inside the scan lines. QRect's right() and
    // bottom() are inclusive, hence the <= and the + 1.
    for (const QRect& r : region.intersected(image.rect())) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            std::fill(line + r.left(), line + r.right() + 1, colour);
        }
    }
}

void CopyPixels(QImage& dst, int dx, int dy, const QImage& src, int sx, int sy, int w, int h,
                const QRegion& clip) {
    if (dst.isNull() || src.isNull() || w <= 0 || h <= 0)
        return;
    // Shifting src.rect() by (dx - sx, dy - sy) puts the source in dst coordinates. For example,
    // with dx = 10, sx = 0 and a source 5 wide, the source covers dst columns 10..14, and area
    // keeps only that overlap.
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
    // The clip is the whole copy rectangle. Negative sizes become an empty region, and the full
    // overload returns early for them anyway.
    CopyPixels(dst, dx, dy, src, sx, sy, w, h, QRegion(dx, dy, std::max(w, 0), std::max(h, 0)));
}

void StretchGradient(QImage& dst, int dx, int dy, int dw, int dh, const GradientImage& g, int sx, int sy,
                     int sw, int sh) {
    if (dst.isNull() || g.isEmpty() || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
        return;
    // g counts rows from the bottom. The source's top row from the bottom is sy + sh - 1, so from
    // the top it is g.height - (sy + sh). For height 100, sy 0 and sh 100, that gives 0.
    const int top = g.height - (sy + sh); // the source rectangle's top row, counted from the top
    for (int y = std::max(0, -dy); y < dh && dy + y < dst.height(); ++y) {
        // Nearest pixel by floor(y * sh / dh), in 64 bits. With sh = 4 and dh = 8, rows 0..7 read
        // offsets 0,0,1,1,2,2,3,3.
        const int row = top + static_cast<int>(static_cast<long long>(y) * sh / dh);
        if (row < 0 || row >= g.height)
            continue;
        auto* line = reinterpret_cast<QRgb*>(dst.scanLine(dy + y));
        for (int x = std::max(0, -dx); x < dw && dx + x < dst.width(); ++x) {
            const int column = sx + static_cast<int>(static_cast<long long>(x) * sw / dw);
            if (column < 0 || column >= g.width)
                continue;
            // Alpha is forced opaque. topDown takes the row counted from the top, as computed
            // above.
            line[dx + x] = 0xFF000000u | g.topDown(column, row);
        }
    }
}

QRect ChangedArea(const QImage& before, const QImage& after) {
    // Same pixel buffer and size means the very same picture.
    if (before.constBits() == after.constBits() && before.size() == after.size())
        return {}; // one picture: nothing was drawn in between
    if (before.size() != after.size() || before.format() != after.format() || after.depth() != 32)
        return before.rect().united(after.rect());
    // left starts at the width and right at -1, so the first changed row sets both through min and
    // max.
    int top = -1, bottom = -1, left = after.width(), right = -1;
    for (int y = 0; y < after.height(); ++y) {
        const auto* was = reinterpret_cast<const QRgb*>(before.constScanLine(y));
        const auto* is = reinterpret_cast<const QRgb*>(after.constScanLine(y));
        if (std::equal(is, is + after.width(), was))
            continue;
        if (top < 0)
            top = y;
        bottom = y;
        const auto first = std::mismatch(is, is + after.width(), was).first - is;
        int last = after.width() - 1;
        // The backward scan cannot pass first, because that column is known to differ.
        while (last > first && is[last] == was[last])
            --last;
        left = std::min(left, static_cast<int>(first));
        right = std::max(right, last);
    }
    if (top < 0)
        return {};
    // QRect from two points is inclusive. A single changed pixel at (3, 5) gives a 1 x 1 rect.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace kelvane::segmentdisplay
