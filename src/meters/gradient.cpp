// Gradient fill by direct rasterisation: rectangle layouts interpolate along one axis, triangle
// layouts shade each triangle by its barycentric weights (Gouraud shading, as GDI's triangle fill).
// Pixels are sampled at their integer coordinates, so a vertex's own pixel takes its exact colour.
#include "meters/gradient.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kelvane::meters {
namespace {

struct Vertex {
    int x = 0;
    int y = 0;
    // 16-bit channels: colour byte in the high byte, as the device expects them
    double r = 0, g = 0, b = 0;
};

Vertex MakeVertex(int x, int y, std::uint32_t colour) {
    Vertex v;
    v.x = x;
    v.y = y;
    v.r = double((colour & 0xFF) << 8);
    v.g = double(((colour >> 8) & 0xFF) << 8);
    v.b = double(((colour >> 16) & 0xFF) << 8);
    return v;
}

QRgb ToRgb(double r, double g, double b) {
    auto channel = [](double v) {
        return std::clamp(int(v) >> 8, 0, 255);
    };
    return qRgb(channel(r), channel(g), channel(b));
}

void SetPixel(QImage& image, int x, int y, QRgb rgb) {
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return;
    image.setPixel(x, y, rgb);
}

// Rectangle mesh: fills [min x, max x) x [min y, max y); colour runs from a to b along one axis,
// from a's coordinate towards b's, whichever way round the corners are given.
void FillRect(QImage& image, const Vertex& a, const Vertex& b, bool vertical) {
    const int left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    const int top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
    const int from = vertical ? a.y : a.x;
    const int span = (vertical ? b.y : b.x) - from;
    for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y)
        for (int x = std::max(left, 0); x < std::min(right, image.width()); ++x) {
            const double t = span == 0 ? 0.0 : double((vertical ? y : x) - from) / span;
            image.setPixel(x, y, ToRgb(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t));
        }
}

// Triangle mesh, clipped to the call's end-exclusive rectangle so that every layout covers the
// same pixels.
void FillTriangle(QImage& image, const QRect& clip, const Vertex& a, const Vertex& b, const Vertex& c) {
    const double area = double(b.x - a.x) * (c.y - a.y) - double(c.x - a.x) * (b.y - a.y);
    if (area == 0)
        return;
    const int left = std::max({std::min({a.x, b.x, c.x}), clip.left(), 0});
    const int right = std::min({std::max({a.x, b.x, c.x}), clip.right(), image.width() - 1});
    const int top = std::max({std::min({a.y, b.y, c.y}), clip.top(), 0});
    const int bottom = std::min({std::max({a.y, b.y, c.y}), clip.bottom(), image.height() - 1});
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            const double wa = (double(b.x - x) * (c.y - y) - double(c.x - x) * (b.y - y)) / area;
            const double wb = (double(c.x - x) * (a.y - y) - double(a.x - x) * (c.y - y)) / area;
            const double wc = 1.0 - wa - wb;
            constexpr double eps = -1e-9;
            if (wa < eps || wb < eps || wc < eps)
                continue;
            SetPixel(image, x, y,
                     ToRgb(wa * a.r + wb * b.r + wc * c.r, wa * a.g + wb * b.g + wc * c.g,
                           wa * a.b + wb * b.b + wc * c.b));
        }
}

} // namespace

int GradientLayout(int mode) {
    // The remainder first: taking the magnitude of the smallest int would overflow.
    const int r = mode % 12;
    return r < 0 ? -r : r;
}

std::uint32_t MeanColor(std::uint32_t color1, std::uint32_t color2) {
    std::uint32_t mean = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        mean |= ((((color1 >> shift) & 0xFF) + ((color2 >> shift) & 0xFF)) / 2) << shift;
    return mean;
}

void DrawGradient(QImage& hDC, int x1, int y1, int x2, int y2, std::uint32_t color1, std::uint32_t color2,
                  int mode) {
    constexpr std::uint32_t black = 0, white = 0xFFFFFF;
    // Middle point, truncated toward zero; computed in 64 bits so that far corners cannot overflow.
    const int mx = int((std::int64_t(x1) + x2) / 2);
    const int my = int((std::int64_t(y1) + y2) / 2);
    // The corners a diagonal layout leaves between its two colours take their mean.
    const std::uint32_t between = MeanColor(color1, color2);
    const QRect clip(QPoint(std::min(x1, x2), std::min(y1, y2)),
                     QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1));

    auto corners = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        return std::array<Vertex, 4>{MakeVertex(x1, y1, a), MakeVertex(x2, y1, b), MakeVertex(x2, y2, c),
                                     MakeVertex(x1, y2, d)};
    };
    auto fan = [&](const std::array<Vertex, 4>& v, std::uint32_t centre) {
        const Vertex m = MakeVertex(mx, my, centre);
        for (int i = 0; i < 4; ++i)
            FillTriangle(hDC, clip, v[std::size_t(i)], v[std::size_t((i + 1) % 4)], m);
    };

    switch (GradientLayout(mode)) {
    case 0:
        FillRect(hDC, MakeVertex(x1, y1, color1), MakeVertex(x2, y2, color2), false);
        break;
    case 1:
        FillRect(hDC, MakeVertex(x1, y1, color1), MakeVertex(x2, y2, color2), true);
        break;
    case 2: {
        const auto v = corners(color1, between, color2, between);
        FillTriangle(hDC, clip, v[0], v[1], v[3]);
        FillTriangle(hDC, clip, v[2], v[3], v[1]);
        break;
    }
    case 3: {
        const auto v = corners(between, color1, between, color2);
        FillTriangle(hDC, clip, v[1], v[0], v[2]);
        FillTriangle(hDC, clip, v[3], v[2], v[0]);
        break;
    }
    case 4:
        FillRect(hDC, MakeVertex(x1, y1, color1), MakeVertex(mx, y2, color2), false);
        FillRect(hDC, MakeVertex(mx, y1, color2), MakeVertex(x2, y2, color1), false);
        break;
    case 5:
        FillRect(hDC, MakeVertex(x1, y1, color1), MakeVertex(x2, my, color2), true);
        FillRect(hDC, MakeVertex(x1, my, color2), MakeVertex(x2, y2, color1), true);
        break;
    case 6: {
        const auto v = corners(color1, color2, color1, color2);
        FillTriangle(hDC, clip, v[0], v[1], v[3]);
        FillTriangle(hDC, clip, v[1], v[2], v[3]);
        break;
    }
    case 7: {
        const auto v = corners(color2, color1, color2, color1);
        FillTriangle(hDC, clip, v[0], v[1], v[2]);
        FillTriangle(hDC, clip, v[2], v[3], v[0]);
        break;
    }
    case 8:
        fan(corners(color2, color2, color2, color2), color1);
        break;
    case 9:
        fan(corners(color1, color2, color1, color2), black);
        break;
    case 10:
        fan(corners(color1, color2, color1, color2), white);
        break;
    default: // 11
        fan(corners(black, color2, white, color1), between);
        break;
    }
}

} // namespace kelvane::meters
