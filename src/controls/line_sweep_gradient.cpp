// clsGradient: the line-sweep gradient. See line_sweep_gradient.h for what it draws.
//
// The sweep line's ends are worked out in single precision, as the line is turned; the endpoints of
// the swept lines are whole pixels, and one that does not fit 32 bits stops the sweep with an
// "Overflow" message before anything is drawn.
//
// The lines are rasterised here rather than by QPainter::drawLine, whose clipping at the surface's
// edge moves the pixels of a line that runs partly outside it, so that neighbouring lines leave gaps
// where they cross the edge. Every swept line is the first one moved by whole steps, so its pixels
// are the first line's pixels moved likewise, and consecutive lines cover every pixel exactly once.
#include "controls/line_sweep_gradient.h"

#include "platform/forms/message_boxes.h"
#include "platform/forms/system_colors.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QPolygon>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <numbers>

namespace kelvane::controls {

namespace {

constexpr int kSystemColourCount = 25; // system colours taken at assignment: indices below this
const QString kSweepTitle = QStringLiteral("GradientRect");

struct SweepOverflow {};

struct PointF {
    float x;
    float y;
};

double SafeDivide(double a, double b) {
    return b == 0 ? 0 : a / b;
}

// Any finite angle in [0, 360). fmod is exact, so large angles come out right too; a value just
// below 360 that rounds up to it in single precision is 0.
float NormalisedAngle(double degrees) {
    double r = std::fmod(degrees, 360.0);
    if (r < 0)
        r += 360.0;
    const float f = static_cast<float>(r);
    return f >= 360.0f || f == 0.0f ? 0.0f : f;
}

// Turns p about c by a degrees; with y downwards a positive angle turns counter-clockwise on screen.
void RotatePoint(PointF c, PointF& p, float a) {
    const float t = static_cast<float>(a * std::numbers::pi / 180);
    const float dx = p.x - c.x;
    const float dy = p.y - c.y;
    const double cosT = std::cos(double(t));
    const double sinT = std::sin(double(t));
    p.x = static_cast<float>(c.x + dx * cosT + dy * sinT);
    p.y = static_cast<float>(c.y - (dx * sinT - dy * cosT));
}

// Nearest whole pixel, a half to the even neighbour; beyond 32 bits stops the sweep.
int Rounded(double v) {
    const double r = std::nearbyint(v);
    if (!(r >= std::numeric_limits<int>::min() && r <= std::numeric_limits<int>::max()))
        throw SweepOverflow{};
    return static_cast<int>(r);
}

int CheckedAdd(int a, int b) {
    const std::int64_t sum = std::int64_t{a} + b;
    if (sum < std::numeric_limits<int>::min() || sum > std::numeric_limits<int>::max())
        throw SweepOverflow{};
    return static_cast<int>(sum);
}

// The pixels of a 1-pixel line from a to b, b left out: one pixel a step along the longer axis, the
// other coordinate rounded to the nearest.
std::vector<QPoint> LinePixels(QPoint a, QPoint b) {
    const std::int64_t dx = std::int64_t{b.x()} - a.x();
    const std::int64_t dy = std::int64_t{b.y()} - a.y();
    const std::int64_t n = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
    // a + i * d / n to the nearest whole pixel, in integers: floor((2 i d + n) / 2n).
    const auto along = [n](std::int64_t start, std::int64_t d, std::int64_t i) {
        const std::int64_t num = 2 * i * d + n, den = 2 * n;
        const std::int64_t q = num / den;
        return static_cast<int>(start + ((num % den != 0 && num < 0) ? q - 1 : q));
    };
    std::vector<QPoint> pixels;
    pixels.reserve(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i)
        pixels.emplace_back(along(a.x(), dx, i), along(a.y(), dy, i));
    return pixels;
}

int Channel(std::uint32_t colour, int shift) {
    return static_cast<int>((colour >> shift) & 0xFF);
}

QColor ColourOf(std::uint32_t colour) {
    return QColor(Channel(colour, 0), Channel(colour, 8), Channel(colour, 16));
}

std::uint32_t StoredColour(std::uint32_t value) {
    const bool system = (value & 0x80000000u) != 0 && (value & 0x7FFFFFFFu) < kSystemColourCount;
    return system ? forms::TranslateColor(value) : value;
}

} // namespace

clsGradient::clsGradient(forms::MessageBoxes& boxes) : boxes_(boxes) {}

void clsGradient::setColor1(std::uint32_t lData) {
    color1_ = StoredColour(lData);
}

void clsGradient::setColor2(std::uint32_t lData) {
    color2_ = StoredColour(lData);
}

bool clsGradient::setAngle(float fData) {
    if (!std::isfinite(fData))
        return false;
    angle_ = NormalisedAngle(fData);
    return true;
}

int clsGradient::BlendColors(std::uint32_t lColor1, std::uint32_t lColor2, int lSteps,
                             std::vector<std::uint32_t>& laRetColors) {
    if (lSteps < 2)
        lSteps = 2;
    const int r1 = Channel(lColor1, 0), g1 = Channel(lColor1, 8), b1 = Channel(lColor1, 16);
    // A step is a lSteps-th of the distance, held in single precision.
    const float stepR = static_cast<float>(SafeDivide(Channel(lColor2, 0) - r1, lSteps));
    const float stepG = static_cast<float>(SafeDivide(Channel(lColor2, 8) - g1, lSteps));
    const float stepB = static_cast<float>(SafeDivide(Channel(lColor2, 16) - b1, lSteps));
    laRetColors.assign(static_cast<std::size_t>(lSteps), 0);
    laRetColors.front() = lColor1;
    laRetColors.back() = lColor2;
    const auto rounded = [](double v) {
        return static_cast<std::uint32_t>(std::nearbyint(v));
    };
    for (int i = 1; i <= lSteps - 2; ++i)
        laRetColors[i] = rounded(r1 + double(stepR) * i) + rounded(g1 + double(stepG) * i) * 256 +
                         rounded(b1 + double(stepB) * i) * 65536;
    return lSteps;
}

bool clsGradient::Draw(QPaintDevice& picObj) {
    const int width = picObj.width();
    const int height = picObj.height();
    if (width <= 1 || height <= 1)
        return false;
    QPainter painter;
    if (!painter.begin(&picObj)) {
        boxes_.show(QStringLiteral("The gradient cannot be drawn on this surface."), forms::MsgButtons::OK,
                    forms::MsgIcon::Exclamation);
        return false;
    }
    const int count = DrawGradientLines(painter, width, height);
    painter.end();
    return count > 0;
}

int clsGradient::DrawGradientLines(QPainter& painter, int W, int H) {
    try {
        // A line through the centre, longer than the diagonal, turned across the gradient's direction.
        const PointF c{static_cast<float>(W / 2), static_cast<float>(H / 2)};
        const double r = H < W ? W : H;
        const float half = static_cast<float>((std::sqrt(r * r + r * r) + 2) / 2);
        PointF p0{c.x - half, c.y};
        PointF p1{c.x + half, c.y};
        const float a = NormalisedAngle(double(angle_) + 90);
        RotatePoint(c, p0, a);
        RotatePoint(c, p1, a);

        // Put the line's end nearest the area on the start edge, and step towards the far side.
        const bool steep = std::fabs(p0.x - p1.x) <= std::fabs(p0.y - p1.y);
        const double minX = std::min(p0.x, p1.x), maxX = std::max(p0.x, p1.x);
        const double minY = std::min(p0.y, p1.y), maxY = std::max(p0.y, p1.y);
        double offsetX = 0, offsetY = 0;
        QPoint step;
        if (steep) {
            const bool fromLeft = angle_ <= 90 || angle_ > 270;
            offsetX = fromLeft ? -maxX : W - minX;
            step = QPoint(fromLeft ? 1 : -1, 0);
        } else {
            const bool fromBottom = angle_ <= 180;
            offsetY = fromBottom ? H - minY : -maxY;
            step = QPoint(0, fromBottom ? -1 : 1);
        }
        const auto beyond = [&](QPoint p) {
            if (step.x() > 0)
                return p.x() > W;
            if (step.x() < 0)
                return p.x() < 0;
            if (step.y() > 0)
                return p.y() > H;
            return p.y() < 0;
        };

        // Line k's ends are entries 2k and 2k + 1; each new entry is the one two places back, moved
        // one step, and the sweep ends once the two entries added last both lie beyond the far side.
        std::vector<QPoint> ends;
        ends.reserve(1000);
        ends.emplace_back(Rounded(p0.x + offsetX), Rounded(p0.y + offsetY));
        ends.emplace_back(Rounded(p1.x + offsetX), Rounded(p1.y + offsetY));
        for (;;) {
            if (ends.size() >= std::size_t(std::numeric_limits<int>::max()))
                throw SweepOverflow{};
            const QPoint from = ends[ends.size() - 2];
            ends.emplace_back(CheckedAdd(from.x(), step.x()), CheckedAdd(from.y(), step.y()));
            if (beyond(ends[ends.size() - 1]) && beyond(ends[ends.size() - 2]))
                break;
        }

        const int n = static_cast<int>(ends.size());
        std::vector<std::uint32_t> colours;
        BlendColors(color1_, color2_, static_cast<int>(std::nearbyint(n / 2.0)), colours);
        const std::vector<QPoint> first = LinePixels(ends[0], ends[1]);
        const QRect area(0, 0, W, H);
        QPolygon visible;
        int lines = 0;
        for (int k = 0; 2 * k <= n - 2; ++k) {
            const QPoint shift = ends[2 * k] - ends[0];
            visible.clear();
            for (const QPoint& p : first)
                if (area.contains(p + shift))
                    visible.append(p + shift);
            if (!visible.isEmpty()) {
                painter.setPen(QPen(ColourOf(colours[k]), 0));
                painter.drawPoints(visible);
            }
            ++lines;
        }
        return 2 * lines;
    } catch (const SweepOverflow&) {
        boxes_.show(QStringLiteral("Overflow"), forms::MsgButtons::OK, forms::MsgIcon::Exclamation,
                    kSweepTitle);
    } catch (const std::bad_alloc&) {
        boxes_.show(QStringLiteral("Out of memory"), forms::MsgButtons::OK, forms::MsgIcon::Exclamation,
                    kSweepTitle);
    }
    return 0;
}

} // namespace kelvane::controls
