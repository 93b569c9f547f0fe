// The two-colour linear gradient the segment display paints its background and its 3D segments
// with. The image is kept the way a 32-bit device-independent bitmap is: bottom row first, one
// 32-bit pixel per entry with blue in the low byte. The arithmetic is fixed to the last rounding
// step (single-precision angles, thousandths for the index) so that a gradient is reproducible
// pixel for pixel.
#pragma once

#include <cstdint>
#include <vector>

namespace kelvane::segmentdisplay {

// Colours handed in are 0x00BBGGRR values; pixels come out as blue + 256 x green + 65536 x red.
struct GradientImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // entry r * width + x is column x of row r counted from the bottom

    bool isEmpty() const { return width < 1 || height < 1; }
    // Pixel of column x, row y counted from the top.
    std::uint32_t topDown(int x, int y) const {
        return pixels[static_cast<std::size_t>(height - 1 - y) * width + x];
    }
};

// Renders width x height pixels of a gradient from c1 to c2 at angleDegrees (90: c1 on the bottom
// row, c2 on the top row). middleOut runs c1, c2, c1 instead. A width or height below 1 leaves
// image as it was.
void MakeGradientDib(int width, int height, std::uint32_t c1, std::uint32_t c2, float angleDegrees,
                     bool middleOut, GradientImage& image);

} // namespace kelvane::segmentdisplay
