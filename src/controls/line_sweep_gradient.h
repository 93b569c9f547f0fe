// clsGradient: fills a surface with a two-colour linear gradient at any angle, using nothing but
// 1-pixel solid lines. A straight line longer than the area's diagonal, lying across the gradient's
// direction, is swept over the area one pixel at a time, each position drawn in the next colour of a
// linear blend from Color1 to Color2. Angle 0 runs from Color1 at the left to Color2 at the right,
// 90 from the bottom up, 180 from the right to the left, 270 from the top down, and the default 315
// from the top-left corner to the bottom-right one.
//
// Colours are 0x00BBGGRR values; a system colour (0x80000000 | index, index below 25) is taken from
// the desktop's palette when it is assigned. Failures are reported through the message boxes the
// owner gives.
#pragma once

#include <cstdint>
#include <vector>

class QPaintDevice;
class QPainter;

namespace kelvane::forms {
class MessageBoxes;
}

namespace kelvane::controls {

class clsGradient {
public:
    explicit clsGradient(forms::MessageBoxes& boxes);

    // Fills the whole of picObj: an off-screen surface (QImage, QPixmap, QPicture) or a widget from
    // inside its paintEvent. True when at least one line was drawn; false without a message when the
    // surface is narrower or lower than 2 pixels, false after a message when it cannot be drawn on or
    // the sweep fails.
    bool Draw(QPaintDevice& picObj);

    // Fills laRetColors with lSteps colours (at least 2) from lColor1 to lColor2 and returns how many.
    // The inner colours step by a lSteps-th of the distance; the last entry is lColor2 itself.
    static int BlendColors(std::uint32_t lColor1, std::uint32_t lColor2, int lSteps,
                           std::vector<std::uint32_t>& laRetColors);

    std::uint32_t Color1() const { return color1_; }
    void setColor1(std::uint32_t lData);
    std::uint32_t Color2() const { return color2_; }
    void setColor2(std::uint32_t lData);

    // Degrees, always in [0, 360): any finite angle is brought into that range (-45 reads back as
    // 315). A non-finite angle is refused (false, nothing changes).
    float Angle() const { return angle_; }
    bool setAngle(float fData);

private:
    int DrawGradientLines(QPainter& painter, int width, int height);

    forms::MessageBoxes& boxes_;
    std::uint32_t color1_ = 0xFFFFD0;
    std::uint32_t color2_ = 0x400000;
    float angle_ = 315;
};

} // namespace kelvane::controls
