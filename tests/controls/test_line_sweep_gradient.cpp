// The line-sweep gradient: the angle and colour setters, the blend, the exact colours of a sweep at
// 0 and 90 degrees, the direction at every quarter, no pixel left out at any angle, and the targets
// it cannot draw on.
#include "controls/line_sweep_gradient.h"

#include "platform/forms/message_boxes.h"
#include "platform/forms/system_colors.h"

#include <QApplication>
#include <QImage>
#include <QPicture>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using kelvane::controls::clsGradient;
using kelvane::forms::MsgIcon;
using kelvane::forms::TestMessageBoxes;

namespace {

const QRgb kUntouched = qRgb(255, 0, 255); // no grey blend ever draws it

QImage canvas(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(kUntouched);
    return img;
}

// Black to white, so every pixel's red channel is its place in the blend.
struct Grey : ::testing::Test {
    TestMessageBoxes boxes;
    clsGradient gradient{boxes};
    void SetUp() override {
        gradient.setColor1(0x000000);
        gradient.setColor2(0xFFFFFF);
    }
};

} // namespace

TEST(Gradient, AngleIsBroughtIntoOneTurn) {
    TestMessageBoxes boxes;
    clsGradient g(boxes);
    EXPECT_EQ(g.Angle(), 315.0f);
    struct Case {
        float set, read;
    };
    const float huge = 1e30f;
    for (const Case c : {Case{-45, 315}, Case{360, 0}, Case{725, 5}, Case{0, 0}, Case{90, 90}, Case{-720, 0},
                         Case{359.75f, 359.75f}, Case{-0.0f, 0}, Case{-1e-6f, 0},
                         Case{huge, float(std::fmod(double(huge), 360.0))}}) {
        ASSERT_TRUE(g.setAngle(c.set));
        EXPECT_EQ(g.Angle(), c.read) << c.set;
        EXPECT_FALSE(std::signbit(g.Angle())) << c.set;
    }
    g.setAngle(30);
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()}) {
        EXPECT_FALSE(g.setAngle(bad));
        EXPECT_EQ(g.Angle(), 30.0f);
    }
}

TEST(Gradient, SystemColoursAreTakenWhenAssigned) {
    TestMessageBoxes boxes;
    clsGradient g(boxes);
    EXPECT_EQ(g.Color1(), 0xFFFFD0u);
    EXPECT_EQ(g.Color2(), 0x400000u);
    struct Case {
        std::uint32_t set, stored;
    };
    for (const Case c :
         {Case{0x123456, 0x123456}, Case{0x8000000F, kelvane::forms::TranslateColor(0x8000000F)},
          Case{0x80000018, kelvane::forms::TranslateColor(0x80000018)}, Case{0x80000019, 0x80000019},
          Case{0x8000FFFF, 0x8000FFFF}}) {
        g.setColor1(c.set);
        g.setColor2(c.set);
        EXPECT_EQ(g.Color1(), c.stored) << std::hex << c.set;
        EXPECT_EQ(g.Color2(), c.stored) << std::hex << c.set;
    }
}

TEST(Gradient, BlendColors) {
    struct Case {
        std::uint32_t from, to;
        int steps;
        std::vector<std::uint32_t> colours;
    };
    const std::vector<Case> cases = {
        {0x000000, 0x0000FF, 4, {0, 64, 128, 255}},  // 63.75 a step; 127.5 goes to 128
        {0x0000FF, 0x000000, 4, {255, 191, 128, 0}}, // 191.25, 127.5
        {0x000000, 0x0000FF, 0, {0, 255}},           // fewer than 2 steps give the two ends
        {0x000000, 0x0000FF, 1, {0, 255}},
        {0x00FF00, 0x0000FF, 3, {0x00FF00, 0x00AA55, 0x0000FF}},
        {0x000000, 0xFF0000, 5, {0, 0x330000, 0x660000, 0x990000, 0xFF0000}},
        {0x80000030,
         0x000000,
         3,
         {0x80000030, 0x000020, 0x000000}}, // the ends as given, the inner ones from RGB
        {0x102030, 0x102030, 3, {0x102030, 0x102030, 0x102030}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> out = {7, 7, 7, 7, 7, 7, 7, 7};
        EXPECT_EQ(clsGradient::BlendColors(c.from, c.to, c.steps, out), int(c.colours.size()));
        EXPECT_EQ(out, c.colours) << std::hex << c.from << " to " << c.to << " in " << std::dec << c.steps;
    }
}

TEST_F(Grey, NothingOnATargetBelowTwoPixels) {
    for (const QSize size : {QSize(1, 50), QSize(50, 1), QSize(1, 1), QSize(0, 0)}) {
        QImage img = canvas(size.width(), size.height());
        const QImage before = img;
        EXPECT_FALSE(gradient.Draw(img));
        EXPECT_EQ(img, before);
    }
    QImage two = canvas(2, 2);
    EXPECT_TRUE(gradient.Draw(two));
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(Grey, AngleZeroRisesLeftToRight) {
    // 100 by 50: the swept line is vertical, starts on x = 0 and ends on x = 101, the first column
    // whose two ends both lie beyond x = 100: 102 lines, 2.5 grey levels a line.
    gradient.setAngle(0);
    QImage img = canvas(100, 50);
    ASSERT_TRUE(gradient.Draw(img));
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x) {
            const int grey = int(std::nearbyint(2.5 * x));
            ASSERT_EQ(img.pixel(x, y), qRgb(grey, grey, grey)) << x << "," << y;
        }
    EXPECT_EQ(img.pixel(3, 0), qRgb(8, 8, 8)); // 7.5 goes to 8
    EXPECT_EQ(img.pixel(99, 0), qRgb(248, 248, 248));
}

TEST_F(Grey, AngleNinetyRisesBottomToTop) {
    // The first line lies on y = 50, below the area; the sweep moves up and ends on y = -1: 52 lines.
    gradient.setAngle(90);
    QImage img = canvas(100, 50);
    ASSERT_TRUE(gradient.Draw(img));
    const double step = double(float(255.0 / 52));
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x) {
            const int grey = int(std::nearbyint(step * (50 - y)));
            ASSERT_EQ(img.pixel(x, y), qRgb(grey, grey, grey)) << x << "," << y;
        }
    EXPECT_EQ(img.pixel(0, 49), qRgb(5, 5, 5));
    EXPECT_EQ(img.pixel(0, 0), qRgb(245, 245, 245));
}

TEST_F(Grey, DirectionsAndNoPixelLeftOut) {
    // The darker end of each gradient, and every pixel drawn at any angle and size.
    struct Case {
        float angle;
        QPoint dark, light;
    };
    const std::vector<Case> cases = {
        {0, {0, 20}, {99, 20}},  {90, {50, 49}, {50, 0}}, {180, {99, 20}, {0, 20}}, {270, {50, 0}, {50, 49}},
        {315, {0, 0}, {99, 49}}, {45, {0, 49}, {99, 0}},  {135, {99, 49}, {0, 0}},  {225, {99, 0}, {0, 49}},
    };
    for (const Case& c : cases) {
        gradient.setAngle(c.angle);
        QImage img = canvas(100, 50);
        ASSERT_TRUE(gradient.Draw(img));
        EXPECT_LT(qRed(img.pixel(c.dark)), 64) << c.angle;
        EXPECT_GT(qRed(img.pixel(c.light)), 191) << c.angle;
    }
    for (const float angle :
         {0.0f, 1.0f, 30.0f, 44.9f, 45.0f, 60.0f, 89.0f, 135.0f, 200.0f, 300.0f, 315.0f}) {
        for (const QSize size : {QSize(100, 50), QSize(37, 91), QSize(2, 2), QSize(3, 200)}) {
            gradient.setAngle(angle);
            QImage img = canvas(size.width(), size.height());
            ASSERT_TRUE(gradient.Draw(img));
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    ASSERT_NE(img.pixel(x, y), kUntouched) << angle << " at " << x << "," << y;
        }
    }
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(Grey, FailuresAreReportedAndDrawNothing) {
    // A surface no painter can draw on: the message carries the application's title.
    QImage indexed(20, 20, QImage::Format_Indexed8);
    EXPECT_FALSE(gradient.Draw(indexed));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().at(0).icon, MsgIcon::Exclamation);
    EXPECT_EQ(boxes.shown().at(0).title, QApplication::applicationName());

    // A sweep whose line ends cannot be held in 32 bits stops before drawing, with its own title.
    boxes.clearShown();
    QPicture huge;
    huge.setBoundingRect(QRect(0, 0, 2000000000, 2));
    gradient.setAngle(90);
    EXPECT_FALSE(gradient.Draw(huge));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().at(0).text, "Overflow");
    EXPECT_EQ(boxes.shown().at(0).title, "GradientRect");
    EXPECT_EQ(boxes.shown().at(0).icon, MsgIcon::Exclamation);
}
