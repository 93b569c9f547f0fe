// Track display arithmetic: time labels, title marquee, slider seconds and balance.
#include "mainwindow/jukebox/track_display.h"

#include <QList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelvane::mainwindow {

namespace {

// Rounds half to even into 64 bits; nothing for NaN, infinities and what does not fit.
std::optional<std::int64_t> roundSeconds(double seconds) {
    // NaN and infinities have no integer value, so they give nothing rather than reaching the cast
    // below.
    if (!std::isfinite(seconds))
        return std::nullopt;
    // Under the default rounding mode this rounds half to even: 2.5 gives 2 and 3.5 gives 4.
    const double r = std::nearbyint(seconds);
    // The bound sits below the largest 64-bit value (about 9.22e18), so the cast is always
    // defined; 1e19 seconds gives nothing.
    if (r < -9.0e18 || r > 9.0e18)
        return std::nullopt;
    return static_cast<std::int64_t>(r);
}

QString twoDigits(std::int64_t n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

std::optional<int> SliderSeconds(double seconds) {
    const auto s = roundSeconds(seconds);
    // The range is checked before narrowing, so a figure past int, such as 3e9 seconds, gives
    // nothing instead of a wrapped value.
    if (!s || *s < std::numeric_limits<int>::min() || *s > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*s);
}

QString MinutesSeconds(std::int64_t seconds) {
    // For example, 125 seconds gives "02:05", and 7500 gives "125:00", since the field width is a
    // minimum.
    return twoDigits(seconds / 60) + QLatin1Char(':') + twoDigits(seconds % 60);
}

std::optional<TrackTimes> TrackTimeLabels(double position, double duration) {
    // Written as a negation so that a NaN duration fails too.
    if (!(duration > 0))
        return std::nullopt;
    const auto d = roundSeconds(duration);
    if (!d)
        return std::nullopt;
    TrackTimes times;
    if (const auto s = roundSeconds(position); s && *s >= 0)
        times.elapsed = MinutesSeconds(*s);
    // A duration of 59.5 rounds to 60 and gives "/01:00".
    times.total = QLatin1Char('/') + MinutesSeconds(*d);
    return times;
}

TitleMarquee::Frame TitleMarquee::Tick(const QString& path) {
    // Counted in characters, so a character outside the basic plane is never split.
    const QList<uint> chars = path.toUcs4();
    // The length is capped at half of int's range so that a - 1, a - pos_ and pos_ + step_ cannot
    // overflow.
    const int a = static_cast<int>(std::min<qsizetype>(chars.size(), std::numeric_limits<int>::max() / 2));

    // After 28 slide-in ticks, pos_ jumps to a - 1 and counts down. For a = 40, the window starts
    // at character 2 and ends on the last character alone when pos_ reaches 0.
    if (pos_ == kWidth && growing_) {
        pos_ = a - 1;
        step_ = -1;
        growing_ = false;
    }
    if (pos_ <= 0) {
        step_ = 1;
        growing_ = true;
    }
    pos_ += step_;

    // The first pos_ characters are shown right-aligned, so the text seems to enter from the
    // right.
    if (step_ == 1) {
        const int n = std::min(pos_, a);
        return {QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), n), Qt::AlignRight};
    }
    const int start = a - pos_; // 1-based
    // A shorter path arriving mid-cycle can leave pos_ at or above its length, and the label is
    // then blanked.
    if (start < 1)
        return {QString(), Qt::AlignLeft};
    const int n = std::max(0, std::min(kWidth, a - start + 1));
    return {QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData() + start - 1), n),
            Qt::AlignLeft};
}

int BalanceFromSlider(int value) {
    // Widened to 64 bits so that extreme ints cannot overflow. For example, 0 gives -100, 50 gives
    // 0, 75 gives 50, and 120 gives 140, which is clamped to 100.
    const std::int64_t balance = (std::int64_t{value} - 50) * 2;
    return static_cast<int>(std::clamp<std::int64_t>(balance, -100, 100));
}

} // namespace kelvane::mainwindow
