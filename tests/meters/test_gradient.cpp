// The gradient fill's twelve layouts, checked at the pixels each layout pins down: the corners
// that carry a given colour and the centre of the layouts that meet there.
#include "meters/gradient.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

using kelvane::meters::DrawGradient;
using kelvane::meters::GradientLayout;

namespace {

constexpr int W = 65, H = 65; // odd sizes: the centre (32, 32) is a pixel
QImage Blank() {
    QImage image(W, H, QImage::Format_RGB32);
    image.fill(qRgb(1, 2, 3));
    return image;
}

// 0x00BBGGRR to the image's pixel value.
QRgb Rgb(std::uint32_t c) {
    return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

::testing::AssertionResult Near(QRgb got, std::uint32_t want, int tolerance) {
    const QRgb w = Rgb(want);
    if (std::abs(qRed(got) - qRed(w)) <= tolerance && std::abs(qGreen(got) - qGreen(w)) <= tolerance &&
        std::abs(qBlue(got) - qBlue(w)) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got " << std::hex << (got & 0xFFFFFF) << " want " << (w & 0xFFFFFF);
}

} // namespace

TEST(Gradient, ModeIsReducedToTwelveLayoutsWithoutOverflow) {
    const struct {
        int mode, layout;
    } cases[] = {{0, 0}, {11, 11}, {12, 0}, {13, 1}, {-1, 1}, {-4, 4}, {-12, 0}, {INT_MIN, 8}, {INT_MAX, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(GradientLayout(c.mode), c.layout) << c.mode;
}

TEST(Gradient, CornersAndCentreOfEveryLayout) {
    constexpr std::uint32_t c1 = 0x0000FF, c2 = 0xFF0000; // red and blue
    constexpr std::uint32_t mean = 0x7F007F, black = 0, white = 0xFFFFFF;
    constexpr std::uint32_t none = 0xFFFFFFFF; // not checked
    // Pixels: top-left, top-right, bottom-right, bottom-left (the last row and column), centre.
    const struct {
        int mode;
        std::uint32_t a, b, c, d, m;
    } cases[] = {
        {0, c1, c2, c2, c1, mean},     {1, c1, c1, c2, c2, mean},   {2, c1, mean, c2, mean, mean},
        {3, mean, c1, mean, c2, mean}, {4, c1, c1, c1, c1, c2},     {5, c1, c1, c1, c1, c2},
        {6, c1, c2, c1, c2, none},     {7, c2, c1, c2, c1, none},   {8, c2, c2, c2, c2, c1},
        {9, c1, c2, c1, c2, black},    {10, c1, c2, c1, c2, white}, {11, black, c2, white, c1, mean},
        {12, c1, c2, c2, c1, mean},    {-1, c1, c1, c2, c2, mean},
    };
    for (const auto& c : cases) {
        QImage image = Blank();
        DrawGradient(image, 0, 0, W - 1, H - 1, c1, c2, c.mode);
        SCOPED_TRACE(c.mode);
        constexpr int tol = 9; // one step of a 64-pixel ramp, and the last pixel's shortfall
        EXPECT_TRUE(Near(image.pixel(0, 0), c.a, tol));
        EXPECT_TRUE(Near(image.pixel(W - 2, 0), c.b, tol));
        EXPECT_TRUE(Near(image.pixel(W - 2, H - 2), c.c, tol));
        EXPECT_TRUE(Near(image.pixel(0, H - 2), c.d, tol));
        if (c.m != none) {
            EXPECT_TRUE(Near(image.pixel(32, 32), c.m, tol));
        }
        // The rectangle is end-exclusive: the last row and column stay untouched.
        EXPECT_EQ(image.pixel(W - 1, 10), qRgb(1, 2, 3));
        EXPECT_EQ(image.pixel(10, H - 1), qRgb(1, 2, 3));
    }
}

TEST(Gradient, ExactCentresAndSystemColourBytes) {
    QImage image = Blank();
    DrawGradient(image, 0, 0, 64, 64, 0xFFFFFF, 0, 8);
    EXPECT_EQ(image.pixel(32, 32), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));

    DrawGradient(image, 0, 0, 64, 64, 0xFF0000, 0, 11);
    EXPECT_EQ(image.pixel(32, 32), qRgb(0, 0, 0x7F));

    // A system colour value: its top byte is ignored.
    DrawGradient(image, 0, 0, 64, 64, 0x8000000F, 0x8000000F, 0);
    EXPECT_EQ(image.pixel(10, 10), qRgb(0x0F, 0, 0));
}

TEST(Gradient, MeterBarsRunFromTheirFirstColourToTheirSecond) {
    // The horizontal meter's bar: from the left edge to the lit width.
    QImage h(89, 6, QImage::Format_RGB32);
    h.fill(0);
    DrawGradient(h, 0, 0, 44, 6, 0x00FF00, 0x0000FF, 0);
    EXPECT_EQ(h.pixel(0, 0), qRgb(0, 255, 0));
    EXPECT_TRUE(Near(h.pixel(43, 5), 0x0000FF, 6));
    EXPECT_EQ(h.pixel(44, 0), qRgb(0, 0, 0));
    // The vertical one: from the bottom edge (y1 below y2) up to the lit height.
    QImage v(6, 89, QImage::Format_RGB32);
    v.fill(0);
    DrawGradient(v, 0, 89, 6, 44, 0x00FF00, 0x0000FF, 1);
    EXPECT_TRUE(Near(v.pixel(0, 88), 0x00FF00, 6));
    EXPECT_EQ(v.pixel(0, 44), qRgb(255, 0, 0));
    EXPECT_EQ(v.pixel(0, 43), qRgb(0, 0, 0));
}
