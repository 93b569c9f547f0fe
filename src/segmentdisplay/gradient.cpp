// The gradient generator. The constants are the single-precision values of 180/pi and pi/180
// the display has always used; changing them moves ramp boundaries by a pixel on large images.
#include "segmentdisplay/gradient.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kelvane::segmentdisplay {

namespace {

constexpr float kDegreesPerRadian = 57.2957763671875f;
constexpr float kRadiansPerDegree = 0.01745329238474369f;
constexpr double kQuarterTurn = 1.5707963146269321; // 90 x kRadiansPerDegree

long long RoundHalfEven(double v) {
    if (!std::isfinite(v))
        return 0;
    return static_cast<long long>(std::nearbyint(v));
}

std::uint32_t Pack(int red, int green, int blue) {
    return static_cast<std::uint32_t>(blue) + 256u * static_cast<std::uint32_t>(green) +
           65536u * static_cast<std::uint32_t>(red);
}

} // namespace

void MakeGradientDib(int width, int height, std::uint32_t c1, std::uint32_t c2, float angleDegrees,
                     bool middleOut, GradientImage& image) {
    if (width < 1 || height < 1)
        return;
    if (middleOut && angleDegrees >= 91.0f && angleDegrees <= 270.0f)
        std::swap(c1, c2);

    // The angle measured from the vertical, whole degrees, 0 to 359. A non-finite angle counts as 0.
    float a = 90.0f - angleDegrees;
    double whole = std::isfinite(a) ? std::fmod(std::nearbyint(static_cast<double>(a)), 360.0) : 0.0;
    if (whole < 0)
        whole += 360.0;
    const int degrees = static_cast<int>(whole);
    const int quadrant = degrees / 90;
    a = static_cast<float>(degrees % 90);

    const double ratio = (quadrant == 0 || quadrant == 2) ? static_cast<double>(width) / height
                                                          : static_cast<double>(height) / width;
    const float d = static_cast<float>(std::atan(ratio) * kDegreesPerRadian);
    const float r = (90.0f - std::fabs(a - d)) * kRadiansPerDegree;
    a = a * kRadiansPerDegree;

    // Number of colour steps: the rectangle's extent along the gradient's direction.
    const double diagonal =
        std::sqrt(static_cast<double>(width) * width + static_cast<double>(height) * height);
    const long long steps =
        std::max<long long>(1, RoundHalfEven(std::sin(static_cast<double>(r)) * diagonal));
    const std::size_t n = static_cast<std::size_t>(steps);

    if (quadrant > 1)
        std::swap(c1, c2);
    const int red1 = static_cast<int>(c1 & 0xFF), green1 = static_cast<int>((c1 & 0xFF00) >> 8),
              blue1 = static_cast<int>((c1 & 0xFF0000) >> 16);
    const int red2 = static_cast<int>(c2 & 0xFF), green2 = static_cast<int>((c2 & 0xFF00) >> 8),
              blue2 = static_cast<int>((c2 & 0xFF0000) >> 16);

    std::vector<std::uint32_t> ramp(n);
    if (n == 1) {
        ramp[0] = Pack(red1 / 2 + red2 / 2, green1 / 2 + green2 / 2, blue1 / 2 + blue2 / 2);
    } else {
        const long long last = static_cast<long long>(n) - 1;
        for (std::size_t i = 0; i < n; ++i) {
            const long long k = static_cast<long long>(i);
            ramp[i] = Pack(static_cast<int>(red1 + (red2 - red1) * k / last),
                           static_cast<int>(green1 + (green2 - green1) * k / last),
                           static_cast<int>(blue1 + (blue2 - blue1) * k / last));
        }
    }

    // Middle-out: even entries ascending, then odd entries descending, so that c1 lies at both
    // ends and c2 in the middle with no step used twice.
    std::vector<std::uint32_t> order;
    if (middleOut) {
        order.reserve(n);
        for (std::size_t i = 0; i < n; i += 2)
            order.push_back(ramp[i]);
        for (std::size_t i = (n % 2 == 0) ? n - 1 : n - 2; i >= 1 && i < n; i -= 2)
            order.push_back(ramp[i]);
    } else {
        order = std::move(ramp);
    }

    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<std::size_t>(width) * height, 0);
    // The index can pass the last entry through the rounding of s, k and n on large images.
    const long long lastIndex = static_cast<long long>(order.size()) - 1;
    const auto entry = [&](long long index) {
        return order[static_cast<std::size_t>(std::clamp<long long>(index, 0, lastIndex))];
    };
    if (quadrant == 0 || quadrant == 2) {
        const long long s = RoundHalfEven(std::sin(static_cast<double>(a)) * 1000.0);
        const long long k = RoundHalfEven(std::cos(static_cast<double>(a)) * 1000.0);
        for (int row = 0; row < height; ++row)
            for (int x = 0; x < width; ++x)
                image.pixels[static_cast<std::size_t>(row) * width + x] = entry((x * s + row * k) / 1000);
    } else {
        const double b = kQuarterTurn - static_cast<double>(a);
        const long long s = RoundHalfEven(std::sin(b) * 1000.0);
        const long long k = RoundHalfEven(std::cos(b) * 1000.0);
        for (int j = 0; j < height; ++j)
            for (int x = 0; x < width; ++x)
                image.pixels[static_cast<std::size_t>(height - 1 - j) * width + x] =
                    entry((x * s + j * k) / 1000);
    }
}

} // namespace kelvane::segmentdisplay
