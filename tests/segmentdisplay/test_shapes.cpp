// The display's pure building blocks: the gradient generator, the region builders and the rules
// for reading the value's text.
#include "segmentdisplay/gradient.h"
#include "segmentdisplay/regions.h"
#include "segmentdisplay/value_text.h"

#include <QPolygon>

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

using namespace kelvane::segmentdisplay;

namespace {

// Column x of row r counted from the bottom.
std::uint32_t At(const GradientImage& g, int x, int r) {
    // Pixels are stored row after row starting with the bottom row, so row r begins at r * width.
    // Nothing checks the bounds, so callers must keep x below width and r below height.
    return g.pixels[static_cast<std::size_t>(r) * g.width + x];
}

// Input colours use the 0x00BBGGRR layout, so this is pure red. The generator writes red into bits
// 16 to 23, which is why the expected pixels below read 0xFF0000 for this colour.
constexpr std::uint32_t kRed = 0x0000FF; // 0x00BBGGRR

} // namespace

// With four rows the ramp has three intervals, and red 255 is cut into 255*k/3 truncated: 0, 85
// (0x55), 170 (0xAA), 255. Row 0 takes the first colour and row 3 the second.
TEST(MakeGradientDib, VerticalRampRunsFromBottomToTop) {
    GradientImage g;
    MakeGradientDib(1, 4, 0, kRed, 90, false, g);
    ASSERT_EQ(g.width, 1);
    ASSERT_EQ(g.height, 4);
    // Pixels are blue + 256 green + 65536 red; steps truncate toward zero.
    EXPECT_EQ(At(g, 0, 0), 0x000000u);
    EXPECT_EQ(At(g, 0, 1), 0x550000u);
    EXPECT_EQ(At(g, 0, 2), 0xAA0000u);
    EXPECT_EQ(At(g, 0, 3), 0xFF0000u);
}

// Rows first take the even ramp entries going up (0, 2) and then the odd ones coming down (3, 1).
// Both columns of a row must hold the same value, so the ramp depends only on the row at 90
// degrees.
TEST(MakeGradientDib, MiddleOutOrderHasEvenEntriesUpAndOddEntriesDown) {
    GradientImage g;
    MakeGradientDib(2, 4, 0, kRed, 90, true, g); // ramp 0, 55, AA, FF in the order 0, 2, 3, 1
    const std::uint32_t expected[] = {0x000000, 0xAA0000, 0xFF0000, 0x550000};
    for (int r = 0; r < 4; ++r)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(At(g, x, r), expected[r]) << "row " << r;
}

TEST(MakeGradientDib, AnglesAcrossTheQuadrants) {
    GradientImage g;
    // 0 degrees: c1 at the left, c2 at the right.
    MakeGradientDib(4, 1, 0, kRed, 0, false, g);
    EXPECT_EQ(At(g, 0, 0), 0x000000u);
    EXPECT_EQ(At(g, 3, 0), 0xFF0000u);
    // 180 degrees: c2 at the left, c1 at the right.
    MakeGradientDib(4, 1, 0, kRed, 180, false, g);
    EXPECT_EQ(At(g, 0, 0), 0xFF0000u);
    EXPECT_EQ(At(g, 3, 0), 0x000000u);
    // 180 degrees middle-out: c1 at both edges.
    MakeGradientDib(5, 1, 0, kRed, 180, true, g);
    EXPECT_EQ(At(g, 0, 0), 0x000000u);
    EXPECT_EQ(At(g, 2, 0), 0xFF0000u);
    EXPECT_EQ(At(g, 4, 0), 0x3F0000u);
    // 45 degrees over 3 x 3: four steps (sin 90 x the diagonal), index (707 x + 707 r) / 1000.
    MakeGradientDib(3, 3, 0, kRed, 45, false, g);
    // For example, column 2 of row 1 gives (1414 + 707) / 1000 = 2, so ramp[2]. The largest index
    // here is 2828 / 1000 = 2, so the second colour itself never appears in this 3 x 3 image.
    const int index[3][3] = {{0, 0, 1}, {0, 1, 2}, {1, 2, 2}}; // [row from bottom][column]
    const std::uint32_t ramp[] = {0x000000, 0x550000, 0xAA0000, 0xFF0000};
    for (int r = 0; r < 3; ++r)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(At(g, x, r), ramp[index[r][x]]) << x << "," << r;
}

// A single middle-out pixel gets 0xC0 / 2 = 0x60 in each channel. A zero width or a negative
// height returns without touching the image, so the 1 x 1 result of the call before it stays.
TEST(MakeGradientDib, OneStepIsTheAverageOfTheHalvesAndEmptySizesKeepTheImage) {
    GradientImage g;
    MakeGradientDib(1, 1, 0, 0xC0C0C0, 90, true, g);
    EXPECT_EQ(At(g, 0, 0), 0x606060u);
    // Each channel is averaged by halving both ends first and truncating, so 1 and 3 give 0 + 1 =
    // 1 rather than 2.
    MakeGradientDib(1, 1, 0x010101, 0x030303, 90, false, g); // 1/2 + 3/2 = 0 + 1
    EXPECT_EQ(At(g, 0, 0), 0x010101u);
    MakeGradientDib(0, 5, 0, kRed, 90, false, g);
    MakeGradientDib(5, -1, 0, kRed, 90, false, g);
    EXPECT_EQ(g.width, 1);
    EXPECT_EQ(g.height, 1);
}

TEST(MakeGradientDib, LargeAndOddAnglesStayInsideTheRamp) {
    // Fractional, negative and huge angles, up to plus or minus 1e30, must still give a full width
    // * height buffer. Only the size is checked here, not the pixel values.
    for (float angle : {-720.5f, 33.3f, 359.9f, 1e30f, -1e30f}) {
        GradientImage g;
        MakeGradientDib(97, 13, 0x123456, 0x654321, angle, true, g);
        ASSERT_EQ(g.pixels.size(), 97u * 13u) << angle;
    }
}

namespace {

// Width of the region on row y.
int RowWidth(const QRegion& r, int y) {
    // A one-pixel strip from x -100 to 899 isolates row y. The bounding width runs from the
    // leftmost to the rightmost pixel, so any gap inside the row would still be counted.
    return r.intersected(QRect(-100, y, 1000, 1)).boundingRect().width();
}

// Bounds are inclusive (QRect's right() is left + width - 1). Set comparisons against this list
// show exactly which pixels a shape cut away.
std::set<std::pair<int, int>> Missing(const QRegion& region, const QRect& area) {
    std::set<std::pair<int, int>> out;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (!region.contains(QPoint(x, y)))
                out.insert({x, y});
    return out;
}

} // namespace

TEST(Regions, RectanglesAndPolygonsLeaveOutTheirRightAndBottomEdges) {
    // Corners (2,3) and (5,7) give a 3 x 4 box, so the right and bottom coordinates are left out.
    // Swapped corners are put in order, and a zero width gives an empty region.
    EXPECT_EQ(RectRegion(2, 3, 5, 7).boundingRect(), QRect(2, 3, 3, 4));
    EXPECT_EQ(RectRegion(5, 7, 2, 3).boundingRect(), QRect(2, 3, 3, 4));
    EXPECT_TRUE(RectRegion(0, 0, 0, 5).isEmpty());
    QPolygon square;
    square << QPoint(0, 0) << QPoint(4, 0) << QPoint(4, 4) << QPoint(0, 4);
    // Polygon corners at 0 and 4 cover pixels 0 to 3, exactly like the 4 x 4 rectangle.
    EXPECT_EQ(PolygonRegion(square), QRegion(0, 0, 4, 4));
}

TEST(Regions, HexagonThicknessIsEvenAndAtLeastFour) {
    struct Case {
        int width, thick;
    };
    // The cases fit a thickness equal to the width rounded down to an even number, never below
    // four: 3 gives 4, 5 gives 4, 7 gives 6 and 8 gives 8. It is measured across a vertical
    // hexagon and as the height of a horizontal one.
    for (const Case c : {Case{3, 4}, Case{5, 4}, Case{7, 6}, Case{8, 8}}) {
        const QRegion vertical = CreateHexSegmentRgn(c.width, 20);
        EXPECT_EQ(RowWidth(vertical, 10), c.thick) << c.width;
        const QRegion horizontal = CreateHexSegmentRgn(20, c.width);
        EXPECT_EQ(horizontal.boundingRect().height(), c.thick) << c.width;
    }
    // W 8, H 16: the vertical hexagon spans rows 0 to 15 with its points on the middle columns.
    const QRegion hex = CreateHexSegmentRgn(8, 16);
    EXPECT_EQ(hex.boundingRect(), QRect(0, 0, 8, 16));
    EXPECT_EQ(RowWidth(hex, 0), 2);
    EXPECT_EQ(RowWidth(hex, 15), 2);
    // Equal sides take the horizontal form: full width on the middle rows, pointed at the ends.
    const QRegion square = CreateHexSegmentRgn(6, 6);
    EXPECT_EQ(RowWidth(square, 2), 6);
    EXPECT_EQ(RowWidth(square, 0), 2);
    EXPECT_EQ(square.boundingRect(), QRect(0, 0, 6, 6));
}

TEST(Regions, TrapezoidsWithBothBevelsShrinkTheirThickness) {
    // H 12, W 4: a top trapezoid four rows thick, its bottom edge 8 wide.
    const QRegion top = CreateTrapezoidSegmentRgn(12, 4, +1, +1);
    EXPECT_EQ(top.boundingRect(), QRect(0, 0, 12, 4));
    EXPECT_EQ(RowWidth(top, 0), 12);
    EXPECT_LT(RowWidth(top, 3), 12);
    // Length 6 is less than twice the thickness 4: thickness becomes 3.
    EXPECT_EQ(CreateTrapezoidSegmentRgn(6, 4, +1, +1).boundingRect().height(), 3);
    // With the sides swapped and the bevels negated, the same reduction to 3 shows up as the width
    // of the vertical form.
    EXPECT_EQ(CreateTrapezoidSegmentRgn(4, 6, -1, -1).boundingRect().width(), 3);
}

TEST(Regions, CornerCutsAreMirrorImages) {
    struct Case {
        int radius;
        std::set<std::pair<int, int>> cutTopLeft;
    };
    // Each list holds the pixels cut from the top-left corner only. Radius 1 cuts nothing and
    // radius 2 cuts a single pixel.
    const Case cases[] = {
        {1, {}},
        {2, {{0, 0}}},
        {5, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}}},
        {8, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {0, 3}, {0, 4}}},
    };
    const int w = 30, h = 20;
    for (const Case& c : cases) {
        const QRegion shape = CreateCurvedRectRgn(0, 0, w, h, c.radius, c.radius, c.radius, c.radius);
        const auto missing = Missing(shape, QRect(0, 0, w, h));
        std::set<std::pair<int, int>> expected;
        // Every top-left cut is mirrored to the other three corners at w - 1 - x and h - 1 - y, so
        // all four corners must match exactly.
        for (const auto& [x, y] : c.cutTopLeft) {
            expected.insert({x, y});
            expected.insert({w - 1 - x, y});
            expected.insert({x, h - 1 - y});
            expected.insert({w - 1 - x, h - 1 - y});
        }
        EXPECT_EQ(missing, expected) << "radius " << c.radius;
        // The scan covers a one-pixel border around the shape, and the point (w, h) just past its
        // bottom-right must be missing. Only that one outside pixel is checked.
        EXPECT_TRUE(Missing(shape, QRect(-1, -1, w + 2, h + 2)).count({w, h})) << "nothing outside";
    }
    // Each corner keeps its own radius.
    const QRegion mixed = CreateCurvedRectRgn(0, 0, w, h, 0, 5, 8, 0);
    EXPECT_TRUE(mixed.contains(QPoint(0, 0)));
    EXPECT_FALSE(mixed.contains(QPoint(w - 1, 0)));
    EXPECT_FALSE(mixed.contains(QPoint(3, h - 1)));
    EXPECT_TRUE(mixed.contains(QPoint(w - 1, h - 1)));
    // Absurd radii do not overflow: a huge one cuts its whole corner square, a negative one nothing.
    const QRegion absurd = CreateCurvedRectRgn(0, 0, w, h, 2000000000, -5, 0, 0);
    EXPECT_FALSE(absurd.contains(QPoint(0, 0)));
    EXPECT_TRUE(absurd.isEmpty() || QRect(0, 0, w, h).contains(absurd.boundingRect()));
    EXPECT_EQ(CreateCurvedRectRgn(0, 0, w, h, 0, -5, 0, 0), QRegion(0, 0, w, h));
}

TEST(Regions, FrameIsTheOnePixelOutline) {
    // A 4 x 3 rectangle has 12 pixels; its 2 x 1 interior is removed, leaving 10. Summing the
    // areas of the rectangles works because a QRegion's rectangles do not overlap.
    const QRegion frame = FrameRegion(QRegion(0, 0, 4, 3));
    EXPECT_FALSE(frame.contains(QPoint(1, 1)));
    EXPECT_FALSE(frame.contains(QPoint(2, 1)));
    int count = 0;
    for (const QRect& r : frame)
        count += r.width() * r.height();
    EXPECT_EQ(count, 10);
}

TEST(ValueText, PatternRowOfEveryCharacter) {
    struct Case {
        char c;
        int withBurnIn, withoutBurnIn;
    };
    // Digits map to their own row, space to 10 (or -1 without burn-in), '-' to 11, A to F to 12 to
    // 17, and P to 18. Every other character listed falls back to 0, the row of '0'.
    const Case cases[] = {{'0', 0, 0},   {'7', 7, 7},   {'9', 9, 9},   {' ', 10, -1}, {'-', 11, 11},
                          {'A', 12, 12}, {'B', 13, 13}, {'C', 14, 14}, {'D', 15, 15}, {'E', 16, 16},
                          {'F', 17, 17}, {'P', 18, 18}, {'G', 0, 0},   {'+', 0, 0},   {',', 0, 0},
                          {'.', 0, 0},   {'X', 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(PatternIndex(QChar(c.c), true), c.withBurnIn) << c.c;
        EXPECT_EQ(PatternIndex(QChar(c.c), false), c.withoutBurnIn) << c.c;
    }
    // Entry 8 lights all seven segments.
    EXPECT_STREQ(kSegmentPatterns[8], "1111111");
    EXPECT_STREQ(kSegmentPatterns[18], "1100111");
}

TEST(ValueText, SignOfTheLeadingNumber) {
    struct Case {
        const char* text;
        bool negative;
    };
    // A minus sign counts only when a nonzero number follows it, with whitespace allowed around
    // it. So "-0", "--1", "-A" and a lone "-" are not negative. "-1E999" counts as negative but
    // "-1E-999" does not. A D exponent is read like an E exponent, &H and &O texts never read as
    // negative, and "-12:34" is negative.
    const Case cases[] = {{"-1", true},     {"-0", false},    {"-0.000", false}, {" - 1 2", true},
                          {"\t-\n5", true}, {"-.5", true},    {"--1", false},    {"-", false},
                          {"-A", false},    {"1E999", false}, {"-1E999", true},  {"-1E-999", false},
                          {"-2E+3", true},  {"-1D2", true},   {"&HFFFF", false}, {"&O777", false},
                          {"", false},      {"12:34", false}, {"-12:34", true},  {"ABC", false}};
    for (const Case& c : cases)
        EXPECT_EQ(ReadsAsNegative(QString::fromLatin1(c.text)), c.negative) << '"' << c.text << '"';
}

TEST(ValueText, ExponentSplit) {
    struct Case {
        const char* text;
        int cells;
        bool has;
        const char* mantissa;
        const char* exponent;
    };
    // The split happens at the last E that has a sign, so "1E-5E+7" keeps "1E-5" as the mantissa.
    // A plus sign shows as a space, digits are zero-padded, and long exponents keep their last
    // digits (12345 gives 345). An unsigned E is not split, and the exponent is then all spaces.
    // With 0 or 1 cells only the sign space is left.
    const Case cases[] = {
        {"1.5E+3", 4, true, "1.5", " 003"},
        {"2E-12", 4, true, "2", "-012"},
        {"7E+12345", 4, true, "7", " 345"},
        {"1E-5E+7", 4, true, "1E-5", " 007"},
        {"12:3E+45", 4, true, "12:3", " 0045"},
        {"123", 4, false, "123", "    "},
        {"1E5", 4, false, "1E5", "    "},
        {"1E+5", 0, true, "1", " "},
        {"1E+5", 1, true, "1", " "},
        {"1E+", 3, true, "1", " 00"},
    };
    for (const Case& c : cases) {
        QString mantissa, exponent;
        EXPECT_EQ(SplitExponent(QString::fromLatin1(c.text), c.cells, mantissa, exponent), c.has) << c.text;
        EXPECT_EQ(mantissa, QString::fromLatin1(c.mantissa)) << c.text;
        EXPECT_EQ(exponent, QString::fromLatin1(c.exponent)) << c.text;
    }
}
