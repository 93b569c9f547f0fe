// Twips, the unit control positions and sizes are given in: 15 twips to a pixel. Conversions to
// whole pixels or twips round to the nearest, an exact half to the even neighbour.
#pragma once

#include <QRect>

#include <cmath>

namespace kelvane::forms {

inline constexpr int kTwipsPerPixel = 15;

// The design canvas of the main window, in pixels and in twips.
inline constexpr int kDesignWidth = 1022;
inline constexpr int kDesignHeight = 770;
inline constexpr int kDesignWidthTwips = kDesignWidth * kTwipsPerPixel;   // 15330
inline constexpr int kDesignHeightTwips = kDesignHeight * kTwipsPerPixel; // 11550

inline int TwipsToPixels(double twips) {
    return static_cast<int>(std::nearbyint(twips / kTwipsPerPixel));
}
inline int PixelsToTwips(double pixels) {
    return static_cast<int>(std::nearbyint(pixels * kTwipsPerPixel));
}

// A rectangle given in twips (left, top, width, height) in pixels. The edges are converted, not the
// size, so rectangles that touch in twips still touch in pixels.
inline QRect TwipsToPixels(int left, int top, int width, int height) {
    const int x = TwipsToPixels(left), y = TwipsToPixels(top);
    return QRect(x, y, TwipsToPixels(double(left) + width) - x, TwipsToPixels(double(top) + height) - y);
}

} // namespace kelvane::forms
