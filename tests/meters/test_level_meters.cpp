// The bar, gradient and lamp meters: frames at their thresholds (rounded half to even), what the
// surface shows for a buffer, the channel choice, the sizes, the strips' rebuilds.
#include "meters/level_meters.h"
#include "support/fake_reports.h"
#include "support/fake_wavein.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace kelvane::meters;

namespace {

// Feed hands the meter one stereo buffer with left peak l and right peak r, and fails the test
// when ReturnStereo returns false.
struct Level : kelvane::testing::FakeCaptureTest {
    kelvane::capture::WaveInRecorder::Services services{.reports = &reports};
    void Feed(int l, int r) { ASSERT_TRUE(driver.ReturnStereo(l, r)); }
    // A pixel counts only when it is pure green and its left neighbour is not, so each bar adds
    // one however many columns it spans, and the background gap columns split the bars.
    static int LitBars(const QImage& s) { // BarsH: bars across the middle row
        int n = 0;
        for (int x = 0; x < s.width(); ++x)
            n += s.pixel(x, s.height() / 2) == qRgb(0, 255, 0) &&
                 (x == 0 || s.pixel(x - 1, s.height() / 2) != qRgb(0, 255, 0));
        return n;
    }
};

} // namespace

TEST_F(Level, FramesAtTheirThresholds) {
    const struct {
        int peak, bars, lamps;
    } cases[] = {
        {1, 0, 0},       {744, 0, 0},     {745, 1, 0},     {1024, 1, 0},    {1025, 1, 1},    {16384, 11, 8},
        {31743, 21, 15}, {31744, 21, 15}, {32023, 21, 15}, {32024, 22, 15}, {32768, 22, 15},
    };
    for (const auto& c : cases) {
        // Peaks become levels by dividing by 32768: 16384 gives 0.5, which is 11 bars and 8 lamps,
        // and 32768 gives 1.0, which is 22 bars but only 15 lamps.
        const float level = float(c.peak) / 32768.0f;
        EXPECT_EQ(BarMeter::FrameOf(level), c.bars) << c.peak;
        EXPECT_EQ(LampMeter::FrameOf(level), c.lamps) << c.peak;
    }
}

TEST_F(Level, BarsShowTheChosenChannelOnEveryBuffer) {
    BarsH bars(driver, nullptr, services);
    bars.InitProperties();
    EXPECT_EQ(bars.Surface().size(), QSize(89, 6));
    EXPECT_EQ(bars.WidthTwips(), 1335);
    bars.StartVU();
    // The default channel is the left one: left 16384 lights 11 bars, and left 1 lights none even
    // though the right is at full scale.
    Feed(16384, 32768);
    EXPECT_EQ(LitBars(bars.Surface()), 11);
    Feed(1, 32768);
    EXPECT_EQ(LitBars(bars.Surface()), 0);
    bars.SetChannel(1);
    Feed(1, 32768);
    // After SetChannel(1) the same buffer shows the right channel's full scale, 22 bars.
    EXPECT_EQ(LitBars(bars.Surface()), 22);
    // The bar geometry: bar 1 covers x 1..3, y 1..4; the gap column x 4 stays background.
    EXPECT_EQ(bars.Surface().pixel(1, 1), qRgb(0, 255, 0));
    EXPECT_EQ(bars.Surface().pixel(3, 4), qRgb(0, 255, 0));
    EXPECT_EQ(bars.Surface().pixel(4, 2), qRgb(0, 0, 0));
    EXPECT_EQ(bars.Surface().pixel(1, 5), qRgb(0, 0, 0));
    bars.StopVU();
    EXPECT_EQ(LitBars(bars.Surface()), 0);
    EXPECT_FALSE(bars.Recorder().IsRecording());

    // Preview lights 11 bars with no buffer fed, the half-scale count from the frames table.
    bars.Preview();
    EXPECT_EQ(LitBars(bars.Surface()), 11);
}

TEST_F(Level, BarStripsRebuildForTheSizeInUseOnly) {
    BarsV bars(driver, nullptr, services);
    bars.InitProperties();
    // Colours are 0x00BBGGRR, so 0x0000FF shows as qRgb(255, 0, 0); only strip 0, the size in use,
    // is repainted, and strip 1 keeps black.
    bars.SetBackColor(0x0000FF); // red
    EXPECT_EQ(bars.Strip(0).pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(bars.Strip(1).pixel(0, 0), qRgb(0, 0, 0));
    // Switching to size 1 rebuilds strip 1, which now takes the red background.
    bars.SetVUSize(1);
    EXPECT_EQ(bars.Surface().size(), QSize(10, 176));
    EXPECT_EQ(bars.Strip(1).pixel(0, 0), qRgb(255, 0, 0));
    // BarsV frame 1: the lowest row, (10 + 1, 1 + 8 * 21) to (10 + 8, 6 + 8 * 21).
    EXPECT_EQ(bars.Strip(1).pixel(11, 169), qRgb(0, 255, 0));
    EXPECT_EQ(bars.Strip(1).pixel(18, 174), qRgb(0, 255, 0));
    EXPECT_EQ(bars.Strip(1).pixel(11, 168), qRgb(255, 0, 0));
    bars.SetVUSize(2);
    EXPECT_EQ(bars.Strip(2).size(), QSize(460, 352));
    bars.SetVUSize(3);
    // Size 3 leaves both the surface and the widget at zero size.
    EXPECT_EQ(bars.Surface().size(), QSize(0, 0));
    EXPECT_EQ(bars.size(), QSize(0, 0));

    kelvane::forms::PropertyBag bag;
    bars.WriteProperties(bag);
    // Only these two keys are written; BackColor is stored as the integer 255 that was set above.
    EXPECT_EQ(bag.stored(), (QVariantMap{{"VUSize", 3}, {"BackColor", 255}}));
}

TEST_F(Level, LampsLightUpToTheirLastLampAndNoFurther) {
    LightsH lights(driver, nullptr, services);
    lights.InitProperties();
    EXPECT_EQ(lights.Surface().size(), QSize(90, 6));
    lights.StartVU();
    auto lamp = [&](int k) {
        // Each lamp cell is 6 pixels wide, so lamp k is sampled at x = (k - 1) * 6 + 2: lamp 1 at
        // x 2, lamp 15 at x 86 in the 90-pixel surface.
        return lights.Surface().pixel((k - 1) * 6 + 2, 2);
    };
    // Level 0.5 lights lamps 1 to 6 green and 7 to 8 yellow; from 9 on each lamp keeps its dim
    // unlit colour.
    Feed(16384, 0);
    for (int k = 1; k <= 6; ++k)
        EXPECT_EQ(lamp(k), qRgb(0, 255, 0)) << k;
    EXPECT_EQ(lamp(7), qRgb(255, 255, 0));
    EXPECT_EQ(lamp(8), qRgb(255, 255, 0));
    EXPECT_EQ(lamp(9), qRgb(128, 128, 64));
    EXPECT_EQ(lamp(15), qRgb(128, 0, 0));
    Feed(32768, 0); // level 1.0: frame 16 would be past the strip
    EXPECT_EQ(lamp(15), qRgb(255, 0, 0));
    EXPECT_EQ(lights.Surface().pixel(0, 0), qRgb(0, 0, 0)); // the cell's margin
    lights.StopVU();
    // StopVU returns lamp 1 to its dim green.
    EXPECT_EQ(lamp(1), qRgb(0, 128, 0));

    LightsV tall(driver, nullptr, services);
    tall.InitProperties();
    tall.SetVUSize(2);
    // Cells are 24 pixels tall at size 2, so 15 lamps fill 360 rows and lamp 1 is the bottom cell,
    // starting at row 14 * 24.
    EXPECT_EQ(tall.Surface().size(), QSize(24, 360));
    tall.DrawLevel(1.0f / 16);
    EXPECT_EQ(tall.Surface().pixel(4 + 8, 14 * 24 + 4 + 8), qRgb(0, 255, 0)); // lamp 1 at the bottom
    EXPECT_EQ(tall.Surface().pixel(4 + 8, 13 * 24 + 4 + 8), qRgb(0, 128, 0));
}

TEST_F(Level, GradientBarsCoverTheLitPartOnly) {
    // The horizontal gradient runs from green at its left edge to nearly full red at the end of
    // the lit width.
    GradH h(driver, nullptr, services);
    h.InitProperties();
    h.DrawLevel(0.5f);
    EXPECT_EQ(h.Surface().pixel(0, 0), qRgb(0, 255, 0));
    EXPECT_NE(h.Surface().pixel(43, 3), qRgb(0, 0, 0)); // lit width round(44.5) = 44
    EXPECT_EQ(h.Surface().pixel(44, 3), qRgb(0, 0, 0));
    EXPECT_GT(qRed(h.Surface().pixel(43, 3)), 240);

    GradV v(driver, nullptr, services);
    v.InitProperties();
    v.DrawLevel(0.5f);
    EXPECT_EQ(v.Surface().pixel(3, 44), qRgb(255, 0, 0)); // lit up to y = round(89 - 44.5) = 44
    EXPECT_EQ(v.Surface().pixel(3, 43), qRgb(0, 0, 0));
    EXPECT_GT(qGreen(v.Surface().pixel(3, 88)), 240);

    // A level of 1/32768, peak 1, lights nothing.
    v.DrawLevel(1.0f / 32768);
    EXPECT_EQ(v.Surface().pixel(3, 88), qRgb(0, 0, 0)); // silence: no gradient
    v.SetVUSize(3);
    EXPECT_EQ(v.size(), QSize(0, 0));

    kelvane::forms::PropertyBag bag;
    h.WriteProperties(bag);
    // Only BackColor, at 0, is written.
    EXPECT_EQ(bag.stored(), (QVariantMap{{"BackColor", 0}}));
}
