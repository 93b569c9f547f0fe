// What every VU control shares: colour values as the forms store them (0x00BBGGRR, or a system
// colour with the top bit set), the peak of one channel of a buffer, and the rounding rule.
#pragma once

#include <QColor>

#include <cmath>
#include <cstdint>
#include <span>

namespace kelvane::meters {

inline constexpr std::uint32_t kButtonFace = 0x8000000F; // the system's button face colour

// A stored colour value as a colour: a system colour through the application's palette.
QColor ColorFromValue(std::uint32_t value);
// The 0x00BBGGRR value of a colour.
std::uint32_t ValueFromColor(const QColor& colour);

// The largest magnitude among samples start, start + step, ... (-32768 counts as 32768); 1 when
// all are silent.
inline std::int32_t GetPeak(std::span<const std::int16_t> samples, std::size_t start, std::size_t step) {
    std::int32_t m = 0;
    for (std::size_t i = start; i < samples.size(); i += step) {
        const std::int32_t v = samples[i] < 0 ? -std::int32_t(samples[i]) : std::int32_t(samples[i]);
        if (v > m)
            m = v;
    }
    return m == 0 ? 1 : m;
}

// The samples of a buffer that were recorded: its first lngLen / 2, never past the array.
inline std::span<const std::int16_t> RecordedPart(std::span<const std::int16_t> buffer, std::int32_t lngLen) {
    const std::size_t n = lngLen <= 0 ? 0 : std::size_t(lngLen) / 2;
    return buffer.first(std::min(n, buffer.size()));
}

// Nearest whole number, an exact half to the even neighbour.
inline int RoundHalfEven(double v) {
    return int(std::nearbyint(v));
}

} // namespace kelvane::meters
