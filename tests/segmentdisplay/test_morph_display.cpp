// The display control on Qt's offscreen platform: exact pixels of its off-screen surface for
// digits, symbols, alignment, partial repaints, separators, the clock's configuration and the
// window shape; what reaches the screen when a value is written; its presets and its stored settings.
#include "segmentdisplay/morph_display.h"
#include "segmentdisplay/regions.h"
#include "support/paint_log.h"

#include <QApplication>
#include <QPalette>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using kelvane::forms::PropertyBag;
using kelvane::segmentdisplay::MorphDisplay;
using kelvane::segmentdisplay::PolygonRegion;

namespace {

constexpr QRgb kLit = qRgb(0x00, 0xFF, 0xFF);  // default lit colour &HFFFF00
constexpr QRgb kBurn = qRgb(0x00, 0x50, 0x50); // default burn-in colour &H505000
constexpr QRgb kBack = qRgb(0, 0, 0);
constexpr QRgb kBorder = qRgb(0, 0, 0xFF); // &HFF0000
constexpr QRgb kRed = qRgb(0xFF, 0, 0);

// Default layout: main cells 11 x 21 at x = 6 + 17 i, y = 5; exponent cells 9 x 17 at 356 + 11 i.
int MainLeft(int i) {
    return 6 + 17 * i;
}
int ExpLeft(int i) {
    return 356 + 11 * i;
}

// The seven rectangles (a to g) of a rectangular-style digit whose cell is at (x, y).
std::array<QRect, 7> RectSegments(int x, int y, int h, int w, int g) {
    const QRect horizontal(0, 0, h - 1, w - 1), vertical(0, 0, w - 1, h - 1);
    return {horizontal.translated(x + w + g - 1, y),
            vertical.translated(x + w + h + 2 * g - 2, y + w + g - 1),
            vertical.translated(x + w + h + 2 * g - 2, y + h + 2 * w + 3 * g - 3),
            horizontal.translated(x + w + g - 1, y + 2 * h + 2 * w + 4 * g - 4),
            vertical.translated(x, y + h + 2 * w + 3 * g - 3),
            vertical.translated(x, y + w + g - 1),
            horizontal.translated(x + w + g - 1, y + h + w + 2 * g - 2)};
}

// Per segment: '1' when every pixel is lit, '0' when every pixel is burn-in, '.' when every pixel
// is background, '?' otherwise.
std::string Segments(const QImage& image, int x, int y, int h = 8, int w = 3, QRgb lit = kLit,
                     QRgb burn = kBurn) {
    std::string out;
    for (const QRect& r : RectSegments(x, y, h, w, 0)) {
        bool allLit = true, allBurn = true, allBack = true;
        for (int py = r.top(); py <= r.bottom(); ++py)
            for (int px = r.left(); px <= r.right(); ++px) {
                const QRgb c = image.pixel(px, py);
                allLit &= c == lit;
                allBurn &= c == burn;
                allBack &= c == kBack;
            }
        out += allLit ? '1' : allBurn ? '0' : allBack ? '.' : '?';
    }
    return out;
}

std::string Main(const QImage& image, int i) {
    return Segments(image, MainLeft(i), 5);
}
std::string Exp(const QImage& image, int i) {
    return Segments(image, ExpLeft(i), 5, 6, 3);
}

// A display placed on a shown window, as the host places it.
struct Placed {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    MorphDisplay* display = nullptr;
    MorphDisplay* operator->() const { return display; }
    MorphDisplay& operator*() const { return *display; }
    MorphDisplay* get() const { return display; }
};

Placed Shown(const PropertyBag& bag = {}, QSize size = {403, 31}) {
    Placed placed;
    placed.window->resize(size.width() + 20, size.height() + 20);
    placed.display = new MorphDisplay(bag, placed.window.get());
    placed.display->setGeometry(10, 10, size.width(), size.height());
    placed.window->show();
    return placed;
}

// Writes into the control's surface, to see whether a later step repaints that pixel.
void Poison(MorphDisplay& d, int x, int y) {
    const_cast<QImage&>(d.surfaceImage()).setPixel(x, y, kRed);
}

PropertyBag Bag(std::initializer_list<std::pair<const char*, QVariant>> entries) {
    PropertyBag bag;
    for (const auto& [key, value] : entries)
        bag.WriteProperty(QString::fromLatin1(key), value);
    return bag;
}

} // namespace

TEST(MorphDisplay, DefaultControlShowsEightInItsLastCellPixelForPixel) {
    auto d = Shown();
    d->SetValue("8");
    const QImage& img = d->surfaceImage();
    ASSERT_EQ(img.size(), QSize(403, 31));
    const auto segments = RectSegments(MainLeft(19), 5, 8, 3, 0);
    for (int cell : {18, 19}) {
        const QRgb on = cell == 19 ? kLit : kBurn;
        const int dx = MainLeft(cell) - MainLeft(19);
        for (int y = 5; y < 5 + 21; ++y)
            for (int x = MainLeft(cell); x < MainLeft(cell) + 11; ++x) {
                bool inSegment = false;
                for (const QRect& r : segments)
                    inSegment |= r.translated(dx, 0).contains(x, y);
                ASSERT_EQ(img.pixel(x, y), inSegment ? on : kBack)
                    << "cell " << cell << " at " << x << "," << y;
            }
    }
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(Main(img, i), "0000000") << i;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Exp(img, i), "0000000") << i;
    EXPECT_EQ(img.pixel(0, 0), kBorder);
    EXPECT_EQ(img.pixel(402, 30), kBorder);
    EXPECT_EQ(img.pixel(2, 2), kBack);
    EXPECT_EQ(d->grab().toImage().convertToFormat(QImage::Format_RGB32).pixel(MainLeft(19) + 3, 5), kLit);
}

TEST(MorphDisplay, EverySymbolLightsItsSegments) {
    struct Case {
        const char* text;
        const char* segments; // a to g
    };
    const Case cases[] = {
        {"0", "1111110"}, {"1", "0110000"}, {"2", "1101101"}, {"3", "1111001"}, {"4", "0110011"},
        {"5", "1011011"}, {"6", "1011111"}, {"7", "1110000"}, {"8", "1111111"}, {"9", "1111011"},
        {" ", "0000000"}, {"-", "0000001"}, {"A", "1110111"}, {"b", "0011111"}, {"C", "1001110"},
        {"d", "0111101"}, {"E", "1001111"}, {"f", "1000111"}, {"P", "1100111"}, {"G", "1111110"},
        {"+", "1111110"}, {"x", "1111110"},
    };
    auto d = Shown();
    for (const Case& c : cases) {
        d->SetValue(c.text);
        EXPECT_EQ(Main(d->surfaceImage(), 19), c.segments) << '"' << c.text << '"';
    }
    d->SetValue("ab");
    EXPECT_EQ(d->Value(), "AB");
    // Without burn-in a blank cell stays background and unlit segments are not painted.
    d->SetShowBurnIn(false);
    d->SetValue(" 1");
    EXPECT_EQ(Main(d->surfaceImage(), 18), ".......");
    EXPECT_EQ(Main(d->surfaceImage(), 19), ".11....");
}

TEST(MorphDisplay, OutlineStyleFramesEachSegment) {
    auto d = Shown(Bag({{"SegmentFillStyle", 0}}));
    d->SetValue("1");
    d->SetNumDigits(1); // cell 0 at x = 6
    d->SetNumDigits(20);
    const QImage& img = d->surfaceImage();
    const auto seg = RectSegments(MainLeft(19), 5, 8, 3, 0);
    // Segment b is 2 x 7: every pixel lies on its outline. Segment a is 7 x 2 likewise, burned in.
    EXPECT_EQ(img.pixel(seg[1].left(), seg[1].top() + 3), kLit);
    EXPECT_EQ(img.pixel(seg[1].right(), seg[1].top() + 3), kLit);
    EXPECT_EQ(img.pixel(seg[0].left() + 3, seg[0].top()), kBurn);
    // Bigger segments show a hollow middle.
    d->SetSegmentWidth(5);
    d->SetSegmentHeight(12);
    d->SetNumDigits(1);
    const auto big = RectSegments(MainLeft(0), 5, 12, 5, 0);
    EXPECT_EQ(d->surfaceImage().pixel(big[1].left(), big[1].center().y()), kLit);
    EXPECT_EQ(d->surfaceImage().pixel(big[1].left() + 1, big[1].center().y()), kBack);
}

TEST(MorphDisplay, RightAlignsAndCutsOnTheLeft) {
    auto d = Shown();
    const QImage& img = d->surfaceImage();
    d->SetValue("1234567890");
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Main(img, i), "0000000") << i;
    EXPECT_EQ(Main(img, 10), "0110000");
    EXPECT_EQ(Main(img, 19), "1111110");
    d->SetNumDigits(4);
    d->SetValue("123456");
    EXPECT_EQ(Main(img, 0), "1111001"); // 3
    EXPECT_EQ(Main(img, 1), "0110011"); // 4
    EXPECT_EQ(Main(img, 2), "1011011"); // 5
    EXPECT_EQ(Main(img, 3), "1011111"); // 6
    d->SetValue("");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Main(img, i), "0000000") << i;
}

TEST(MorphDisplay, ValueChangeRepaintsOnlyTheChangedCells) {
    auto d = Shown();
    d->SetValue("1234567890");
    const QPoint unchangedBlank(MainLeft(3) + 5, 5 + 10), unchangedDigit(MainLeft(12) + 5, 5 + 4);
    const QPoint changed(MainLeft(19) + 5, 5 + 4);
    for (const QPoint p : {unchangedBlank, unchangedDigit, changed})
        Poison(*d, p.x(), p.y());
    d->SetValue("1234567891");
    const QImage& img = d->surfaceImage();
    EXPECT_EQ(img.pixel(unchangedBlank), kRed);
    EXPECT_EQ(img.pixel(unchangedDigit), kRed);
    EXPECT_EQ(img.pixel(changed), kBack);
    EXPECT_EQ(Main(img, 19), "0110000");
    // The same text again repaints nothing.
    Poison(*d, changed.x(), changed.y());
    d->SetValue("1234567891");
    EXPECT_EQ(img.pixel(changed), kRed);
}

// The clock writes its rows ten times a second: a value written again repaints nothing on the screen
// (the point and the colon are erased and drawn again, to the same pixels), a new one repaints only
// the cells it changed, and the screen then shows the surface.
TEST(MorphDisplay, TheScreenIsRepaintedOnlyWhereTheValueChanged) {
    using kelvane::testing::PaintLog;
    struct Case {
        const char *before, *after;
        QRect within; // null: nothing is repainted
    };
    const Case cases[] = {
        {"1234567891", "1234567891", {}},
        {"12:34.5", "12:34.5", {}},
        {"1E+12", "1E+12", {}},
        {"1234567891", "1234567890", QRect(MainLeft(19), 5, 11, 21)},
        {"1E+12", "1E+13", QRect(ExpLeft(0), 0, 4 * 11, 31)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " then " + c.after);
        auto d = Shown();
        d->SetValue(c.before);
        PaintLog log(d.get());
        d->SetValue(c.after);
        PaintLog::Deliver();
        if (c.within.isNull()) {
            EXPECT_EQ(log.count(), 0);
        } else {
            EXPECT_GE(log.count(), 1);
            EXPECT_FALSE(log.painted().isEmpty());
            EXPECT_TRUE(c.within.contains(log.painted().boundingRect()))
                << ::testing::PrintToString(log.painted().boundingRect());
        }
        EXPECT_EQ(PaintLog::OnScreen(d.get()), d->surfaceImage());
    }
}

TEST(MorphDisplay, SignChangeRepaintsEveryCellInTheOtherColours) {
    auto d = Shown(Bag({{"SegmentLitColorNeg", 0x0000FF}, {"BurnInColorNeg", 0x000040}}));
    d->SetValue("5");
    // Pixels of segment g in a blank cell, in the 5 and in an exponent cell.
    const QPoint blank(MainLeft(2) + 5, 5 + 9), digit(MainLeft(19) + 5, 5 + 9),
        exponent(ExpLeft(1) + 4, 5 + 7);
    for (const QPoint p : {blank, digit, exponent})
        Poison(*d, p.x(), p.y());
    d->SetValue("-5");
    const QImage& img = d->surfaceImage();
    const QRgb burnNeg = qRgb(0x40, 0, 0);
    EXPECT_EQ(img.pixel(blank), burnNeg);
    EXPECT_EQ(img.pixel(digit), kRed);
    EXPECT_EQ(img.pixel(exponent), burnNeg);
    EXPECT_EQ(Segments(img, MainLeft(19), 5, 8, 3, kRed, qRgb(0x40, 0, 0)), "1011011");
    EXPECT_EQ(Segments(img, MainLeft(18), 5, 8, 3, kRed, qRgb(0x40, 0, 0)), "0000001");
    EXPECT_EQ(Segments(img, MainLeft(0), 5, 8, 3, kRed, qRgb(0x40, 0, 0)), "0000000");
    // And back: every cell in the positive colours again.
    Poison(*d, blank.x(), blank.y());
    d->SetValue("5");
    EXPECT_EQ(img.pixel(blank), kBurn);
    EXPECT_EQ(Main(img, 0), "0000000");
    EXPECT_EQ(Main(img, 19), "1011011");
}

TEST(MorphDisplay, DecimalPointAndColonAtTheirPixels) {
    auto d = Shown();
    const QImage& img = d->surfaceImage();
    d->SetValue(".5");
    EXPECT_EQ(d->Value(), "0.5");
    EXPECT_EQ(Main(img, 18), "1111110");
    EXPECT_EQ(Main(img, 19), "1011011");
    // The point: a 2 x 2 square centred in the gap after cell 18, on the cell's last rows.
    const int px = MainLeft(18) + 11 + 3 - 1, py = 5 + 21 - 3;
    for (int y = py; y < py + 2; ++y)
        for (int x = px; x < px + 2; ++x)
            EXPECT_EQ(img.pixel(x, y), kLit) << x << "," << y;
    EXPECT_EQ(img.pixel(px + 2, py), kBack);
    EXPECT_EQ(img.pixel(px, py + 2), kBack);
    d->SetValue("5");
    EXPECT_EQ(img.pixel(px, py), kBack); // erased on the next value

    // 1.2.3: the first point after the 1, the second shows as 0.
    // The second point counts as a character when the first one is placed.
    d->SetValue("1.2.3");
    EXPECT_EQ(Main(img, 16), "0110000");
    EXPECT_EQ(Main(img, 17), "1101101");
    EXPECT_EQ(Main(img, 18), "1111110");
    EXPECT_EQ(Main(img, 19), "1111001");
    EXPECT_EQ(img.pixel(MainLeft(16) + 13, py), kLit);
    EXPECT_EQ(img.pixel(MainLeft(17) + 13, py), kBack);

    d->SetNumDigits(4);
    d->SetValue("12:34");
    EXPECT_EQ(Main(img, 0), "0110000");
    EXPECT_EQ(Main(img, 3), "0110011");
    const int cx = MainLeft(1) + 11 + 3 - 1 + 1, cy = 5 + 4 + 1;
    for (const int top : {cy, cy + 8})
        for (int y = top; y < top + 2; ++y)
            for (int x = cx; x < cx + 2; ++x)
                EXPECT_EQ(img.pixel(x, y), kLit) << x << "," << y;
    d->SetValue("1234");
    EXPECT_EQ(img.pixel(cx, cy), kBack);
    EXPECT_EQ(img.pixel(cx, cy + 8), kBack);
}

TEST(MorphDisplay, ExponentForms) {
    struct Case {
        const char* value;
        const char* cells[4];
        const char* last; // the main field's last cell
    };
    const Case cases[] = {
        {"1.5E+3", {"0000000", "1111110", "1111110", "1111001"}, "1011011"},
        {"2E-12", {"0000001", "1111110", "0110000", "1101101"}, "1101101"},
        {"7E+12345", {"0000000", "1111001", "0110011", "1011011"}, "1110000"},
        {"7E+1E-2", {"0000000", "1001111", "0000001", "1101101"}, "1110000"}, // splits at the E+
        {"42", {"0000000", "0000000", "0000000", "0000000"}, "1101101"},
    };
    auto d = Shown();
    const QImage& img = d->surfaceImage();
    for (const Case& c : cases) {
        d->SetValue(c.value);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Exp(img, i), c.cells[i]) << c.value << " cell " << i;
        EXPECT_EQ(Main(img, 19), c.last) << c.value;
    }
    // Without the exponent field its cells are not painted.
    d->SetShowExponent(false);
    Poison(*d, ExpLeft(3) + 4, 5 + 8);
    d->SetValue("2E-55");
    EXPECT_EQ(img.pixel(ExpLeft(3) + 4, 5 + 8), kRed);
}

TEST(MorphDisplay, ThousandsMarksAtTheirPixels) {
    struct Case {
        const char* value;
        std::vector<int> marksAfter;
        int pointAfter; // the decimal point sits where a period mark would
    };
    const Case cases[] = {
        {"1234567", {13, 16}, -1},
        {"-123456", {16}, -1},
        {"1234.5", {15}, 18},
        {"123", {}, -1},
        {"1234567.25", {11, 14}, 17},
        {"123456789012345678901234",
         {1, 4, 7, 10, 13, 16},
         -1}, // longer than the field: marks in front dropped
    };
    for (const int shape : {1, 0}) { // period, comma
        auto d = Shown(Bag({{"ShowThousandsSeparator", true}, {"ThousandsSeparator", shape}}));
        const QImage& img = d->surfaceImage();
        for (const Case& c : cases) {
            d->SetValue(c.value);
            for (int i = 0; i < 20; ++i) {
                const bool marked =
                    std::find(c.marksAfter.begin(), c.marksAfter.end(), i) != c.marksAfter.end();
                if (shape == 1 && i != c.pointAfter) {
                    // A 2 x 2 square in the gap after the cell, on its last rows.
                    const int x = MainLeft(i) + 11 + 3 - 1, y = 5 + 21 - 3;
                    EXPECT_EQ(img.pixel(x, y), marked ? kLit : kBack) << c.value << " cell " << i;
                    EXPECT_EQ(img.pixel(x + 1, y + 1), marked ? kLit : kBack) << c.value << " cell " << i;
                } else if (shape == 0) {
                    // The comma's tail below the cell: rows 26 to 29 of its stroke.
                    QPolygon stroke;
                    stroke << QPoint(4, 2) << QPoint(7, 2) << QPoint(3, 10) << QPoint(0, 10);
                    const QRegion tail = PolygonRegion(stroke)
                                             .translated(MainLeft(i) + 8, 22)
                                             .intersected(QRect(0, 26, 403, 4));
                    ASSERT_FALSE(tail.isEmpty());
                    for (const QRect& r : tail)
                        for (int y = r.top(); y <= r.bottom(); ++y)
                            for (int x = r.left(); x <= r.right(); ++x)
                                EXPECT_EQ(img.pixel(x, y), marked ? kLit : kBack)
                                    << c.value << " cell " << i << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST(MorphDisplay, GroupingBelowOneMeansNoMarks) {
    for (const int grouping : {0, -1, -2147483647}) {
        auto d = Shown(Bag(
            {{"ShowThousandsSeparator", true}, {"ThousandsSeparator", 1}, {"ThousandsGrouping", grouping}}));
        d->SetValue("123456789");
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(d->surfaceImage().pixel(MainLeft(i) + 13, 23), kBack) << grouping;
    }
    auto d =
        Shown(Bag({{"ShowThousandsSeparator", true}, {"ThousandsSeparator", 1}, {"ThousandsGrouping", 1}}));
    d->SetValue("123");
    EXPECT_EQ(d->surfaceImage().pixel(MainLeft(17) + 13, 23), kLit);
    EXPECT_EQ(d->surfaceImage().pixel(MainLeft(18) + 13, 23), kLit);
    EXPECT_EQ(d->surfaceImage().pixel(MainLeft(19) + 13, 23), kBack);
    d->SetThousandsGrouping(2147483647);
    EXPECT_EQ(d->surfaceImage().pixel(MainLeft(17) + 13, 23), kBack);
}

TEST(MorphDisplay, ClockRowConfigurationFillsItsCells) {
    // The time-travel rows: hexagonal, 3D, height 16, width 8, gap 2 give 28 x 48 cells.
    auto d = Shown(Bag({{"NumDigits", 2},
                        {"SegmentStyle", 0},
                        {"SegmentFillStyle", 2},
                        {"SegmentHeight", 16},
                        {"SegmentWidth", 8},
                        {"InterSegmentGap", 2},
                        {"InterDigitGap", 10},
                        {"XOffset", 2},
                        {"YOffset", 3},
                        {"BorderColor", 0},
                        {"ShowExponent", false},
                        {"Value", ""},
                        {"Seg3DColor1", 0x8000},
                        {"Seg3DColor2", 0xFF00}}),
                   QSize(96, 56));
    const QImage& img = d->surfaceImage();
    const auto litBox = [&](int left, int right) {
        QRect box;
        for (int y = 0; y < img.height(); ++y)
            for (int x = left; x < right; ++x)
                if (img.pixel(x, y) != kBack)
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    // Empty: no burn-in in the 3D style, so nothing shows.
    EXPECT_TRUE(litBox(0, 96).isEmpty());
    d->SetValue("88");
    EXPECT_EQ(litBox(0, 36), QRect(3, 3, 28, 48));
    EXPECT_EQ(litBox(36, 96), QRect(41, 3, 28, 48));
    // The segments are tubes: darker along the long edges, the second colour in the middle.
    const int x = 3, y = 3 + 6 + 8;               // segment f, a row in its middle
    const int ramp[8] = {2, 2, 4, 6, 8, 7, 5, 3}; // steps of 0x8000 .. 0xFF00 across the 8 columns
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(img.pixel(x + i, y), qRgb(0, 0x80 + 0x7F * ramp[i] / 8, 0)) << i;
    d->SetValue(" 1");
    EXPECT_TRUE(litBox(0, 36).isEmpty());
    // Changing only the middle-out flag or the 3D angle leaves the screen as it is.
    const QImage before = img.copy();
    d->SetSeg3DMiddleOut(false);
    d->SetSeg3DAngle(30);
    EXPECT_EQ(d->surfaceImage(), before);
    d->SetInterDigitGap(10); // any rebuild takes the flag up
    EXPECT_NE(d->surfaceImage(), before);
}

TEST(MorphDisplay, RoundedCornersShapeTheWindowAndTheBorder) {
    struct Case {
        int radius;
        std::vector<QPoint> cut; // top-left corner pixels outside the window
    };
    const Case cases[] = {{1, {}}, {2, {{0, 0}}}, {5, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}}}};
    for (const Case& c : cases) {
        auto d = Shown();
        d->SetCurveTopLeft(c.radius);
        d->SetCurveTopRight(c.radius);
        d->SetCurveBottomLeft(c.radius);
        d->SetCurveBottomRight(c.radius);
        const QRegion mask = d->mask();
        int outside = 0;
        for (int y = 0; y < 31; ++y)
            for (int x = 0; x < 403; ++x)
                outside += mask.contains(QPoint(x, y)) ? 0 : 1;
        EXPECT_EQ(outside, 4 * static_cast<int>(c.cut.size())) << c.radius;
        for (const QPoint p : c.cut) {
            EXPECT_FALSE(mask.contains(p)) << c.radius;
            EXPECT_FALSE(mask.contains(QPoint(402 - p.x(), p.y()))) << c.radius;
            EXPECT_FALSE(mask.contains(QPoint(p.x(), 30 - p.y()))) << c.radius;
            EXPECT_FALSE(mask.contains(QPoint(402 - p.x(), 30 - p.y()))) << c.radius;
            // The ring follows on its inner edge: the same cut one pixel in is border.
            EXPECT_EQ(d->surfaceImage().pixel(p + QPoint(1, 1)), kBorder) << c.radius;
        }
    }
    // All radii 0: the plain rectangle. Border width 0: no ring, the background reaches the edge.
    auto d = Shown();
    EXPECT_EQ(d->mask(), QRegion(0, 0, 403, 31));
    d->SetBorderWidth(0);
    EXPECT_EQ(d->surfaceImage().pixel(0, 0), kBack);
}

TEST(MorphDisplay, ThemesApplyTheirPresetAndSize) {
    auto d = Shown(Bag({{"Seg3DColor1", 0x123456}, {"Seg3DColor2", 0x654321}, {"NumDigits", 7}}));
    d->SetValue("42");
    QSignalSpy spy(d.get(), &MorphDisplay::propertyChanged);
    d->SetTheme(3);
    EXPECT_EQ(d->size(), QSize(435, 38));
    EXPECT_EQ(d->Theme(), 3);
    EXPECT_EQ(d->BackColor1(), 0xE0E0E0u);
    EXPECT_EQ(d->BurnInColorNeg(), 0xD0D0D0u);
    EXPECT_EQ(d->SegmentLitColor(), 0u);
    EXPECT_EQ(d->SegmentStyle(), 1);
    EXPECT_EQ(d->SegmentHeight(), 12);
    EXPECT_EQ(d->XOffsetExp(), 370);
    EXPECT_EQ(d->NumDigits(), 20);
    EXPECT_EQ(d->Seg3DColor1(), 0x123456u);
    EXPECT_EQ(d->Seg3DColor2(), 0x654321u);
    EXPECT_EQ(d->Value(), "42");
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), "Theme");
    // The control shows the value in the preset's look at once.
    EXPECT_EQ(d->surfaceImage().size(), QSize(435, 38));
    EXPECT_EQ(d->surfaceImage().pixel(5, 5), qRgb(0xE0, 0xE0, 0xE0));

    struct Size {
        int theme, w, h;
    };
    for (const Size s :
         {Size{1, 381, 30}, Size{2, 557, 42}, Size{4, 525, 42}, Size{5, 403, 31}, Size{6, 235, 20}}) {
        d->SetTheme(s.theme);
        EXPECT_EQ(d->size(), QSize(s.w, s.h)) << s.theme;
    }
    // Preset 5 sets PictureMode through its setter; numbers outside 1 to 6 change nothing else.
    spy.clear();
    d->SetTheme(5);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(0).toString(), "PictureMode");
    d->SetSegmentHeight(10);
    for (const int other : {0, 7}) {
        d->SetTheme(other);
        EXPECT_EQ(d->Theme(), other);
        EXPECT_EQ(d->SegmentHeight(), 10);
        EXPECT_EQ(d->size(), QSize(403, 31));
    }
}

TEST(MorphDisplay, StoresOnlyWhatDiffersFromTheDefaults) {
    MorphDisplay fresh;
    PropertyBag bag;
    fresh.WriteProperties(bag);
    EXPECT_TRUE(bag.stored().isEmpty()) << bag.stored().keys().join(",").toStdString();

    // A bag without keys gives the same properties as a fresh instance and as preset 5.
    MorphDisplay loaded{PropertyBag()};
    PropertyBag again;
    loaded.WriteProperties(again);
    EXPECT_TRUE(again.stored().isEmpty());
    EXPECT_EQ(loaded.Value(), "1234567890");
    EXPECT_EQ(loaded.Theme(), 5);

    auto d = Shown();
    d->SetNumDigits(7);
    d->SetValue("ab");
    d->SetBorderWidth(3);
    d->SetBackAngle(45.5f);
    d->SetSegmentLitColor(0x80000012); // a system colour is stored as it was set
    PropertyBag changed;
    d->WriteProperties(changed);
    EXPECT_EQ(changed.stored().keys(),
              QStringList({"BackAngle", "BorderWidth", "NumDigits", "SegmentLitColor", "Value"}));
    EXPECT_EQ(changed.stored().value("Value").toString(), "AB");
    MorphDisplay reread{changed};
    EXPECT_EQ(reread.NumDigits(), 7);
    EXPECT_EQ(reread.BorderWidth(), 3);
    EXPECT_FLOAT_EQ(reread.BackAngle(), 45.5f);
    EXPECT_EQ(reread.SegmentLitColor(), 0x80000012u);
    EXPECT_EQ(reread.Value(), "AB");
}

TEST(MorphDisplay, ReadingMakesHexagonalAndTrapezoidalSizesEven) {
    struct Case {
        int style, width, height, readWidth, readHeight;
    };
    for (const Case c :
         {Case{0, 5, 9, 6, 10}, Case{1, 5, 9, 6, 10}, Case{1, 4, 7, 4, 8}, Case{2, 5, 9, 5, 9}}) {
        MorphDisplay d{Bag({{"SegmentStyle", c.style},
                            {"SegmentWidth", c.width},
                            {"SegmentHeight", c.height},
                            {"SegmentWidthExp", 5},
                            {"SegmentHeightExp", 7}})};
        EXPECT_EQ(d.SegmentWidth(), c.readWidth) << c.style;
        EXPECT_EQ(d.SegmentHeight(), c.readHeight) << c.style;
        EXPECT_EQ(d.SegmentWidthExp(), 5);
        EXPECT_EQ(d.SegmentHeightExp(), 7);
    }
    MorphDisplay d{Bag({{"SegmentStyle", 0}})};
    d.SetSegmentWidth(5);
    EXPECT_EQ(d.SegmentWidth(), 5);
}

TEST(MorphDisplay, CellCountsBeyondTheTablesDrawNothing) {
    struct Case {
        int digits, digitsExp;
    };
    for (const Case c : {Case{0, 4}, Case{-3, 4}, Case{51, 4}, Case{1000000, 4}, Case{20, 6}, Case{20, -1},
                         Case{2147483647, -2147483647}}) {
        auto d = Shown(
            Bag({{"NumDigits", c.digits}, {"NumDigitsExp", c.digitsExp}, {"ShowThousandsSeparator", true}}));
        d->SetValue("-1,234.5:6E+78");
        d->SetValue("1E999");
        const QImage& img = d->surfaceImage();
        if (c.digits < 1 || c.digits > 50) {
            EXPECT_EQ(Main(img, 19), ".......") << c.digits;
        } else {
            EXPECT_EQ(Main(img, 19), "1111011") << c.digits; // "1E999" has no "E+": shows 1, E, 9, 9, 9
        }
        if (c.digitsExp < 0 || c.digitsExp > 5) {
            EXPECT_EQ(Exp(img, 0), ".......") << c.digitsExp;
        }
    }
    // A value far longer than the field with its point and colon cut off draws only the field.
    auto d = Shown(Bag({{"ShowThousandsSeparator", true}}));
    d->SetValue("1.5:" + QString(500, '7'));
    EXPECT_EQ(Main(d->surfaceImage(), 0), "1110000");
}

TEST(MorphDisplay, PictureBackgroundsInTheirThreeModes) {
    QImage picture(3, 2, QImage::Format_RGB32);
    const QRgb colours[2][3] = {{qRgb(10, 0, 0), qRgb(20, 0, 0), qRgb(30, 0, 0)},
                                {qRgb(40, 0, 0), qRgb(50, 0, 0), qRgb(60, 0, 0)}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            picture.setPixel(x, y, colours[y][x]);

    auto d = Shown();
    d->SetValue("");
    d->SetPictureMode(2); // tiled from the inner corner (1, 1)
    d->SetPicture(picture);
    const QImage& img = d->surfaceImage();
    for (const QPoint p : {QPoint(1, 1), QPoint(2, 1), QPoint(4, 1), QPoint(3, 2), QPoint(200, 16)})
        EXPECT_EQ(img.pixel(p), colours[(p.y() - 1) % 2][(p.x() - 1) % 3]) << p.x() << "," << p.y();
    EXPECT_EQ(img.pixel(0, 0), kBorder);
    // Digits are erased to the picture, not to the old gradient.
    d->SetValue("8");
    d->SetValue("");
    const auto seg = RectSegments(MainLeft(19), 5, 8, 3, 0);
    const QPoint a = seg[0].topLeft();
    EXPECT_EQ(img.pixel(a), kBurn);
    d->SetShowBurnIn(false);
    EXPECT_EQ(img.pixel(a), colours[(a.y() - 1) % 2][(a.x() - 1) % 3]);

    d->SetPictureMode(0); // unscaled from (0, 0), under the border
    EXPECT_EQ(img.pixel(1, 1), colours[1][1]);
    EXPECT_EQ(img.pixel(0, 0), kBorder);
    d->SetPictureMode(1); // stretched over the inside and under the border ring
    EXPECT_EQ(img.pixel(1, 1), colours[0][0]);
    EXPECT_EQ(img.pixel(401, 29), colours[1][2]);
    d->SetPicture(QImage());
    EXPECT_EQ(img.pixel(1, 1), kBack);
}

TEST(MorphDisplay, SettersTellTheHostWhatChanged) {
    auto d = Shown();
    QSignalSpy spy(d.get(), &MorphDisplay::propertyChanged);
    d->SetValue("1");
    d->SetThousandsSeparator(1);
    d->SetSeg3DAngle(10);
    d->SetBorderColor(0);
    QStringList names;
    for (const auto& args : spy)
        names << args.at(0).toString();
    EXPECT_EQ(names, QStringList({"Value", "ThousandsSeparator", "Seg3DAngle", "BorderColor"}));
    EXPECT_EQ(d->surfaceImage().pixel(0, 0), kBack);
}

TEST(MorphDisplay, SystemColoursAndDescriptions) {
    const QColor face = QApplication::palette().color(QPalette::Active, QPalette::Button);
    const std::uint32_t faceValue = static_cast<std::uint32_t>(face.red()) |
                                    (static_cast<std::uint32_t>(face.green()) << 8) |
                                    (static_cast<std::uint32_t>(face.blue()) << 16);
    struct Case {
        std::uint32_t colour, translated;
    };
    for (const Case c :
         {Case{0x123456, 0x123456}, Case{0x8000000F, faceValue}, Case{0x80000019, 0xFFFFFFFF},
          Case{0x800000FF, 0xFFFFFFFF}, Case{0x02123456, 0x123456}, Case{0x01000005, 0xFFFFFFFF}})
        EXPECT_EQ(MorphDisplay::TranslateColor(c.colour), c.translated) << std::hex << c.colour;

    EXPECT_EQ(MorphDisplay::Description("Value"), "The value to be shown in the digital display.");
    EXPECT_EQ(MorphDisplay::Description("CurveTopRight"),
              "The amount of curvature of the top right corner of the control.");
    for (const char* none : {"Seg3DAngle", "Seg3DColor1", "Seg3DColor2", "Seg3DMiddleOut", "Visible"})
        EXPECT_TRUE(MorphDisplay::Description(none).isEmpty()) << none;
}

TEST(MorphDisplay, AbsurdSizesAndOffsetsDoNotFail) {
    const int big = 2147483647, small = -2147483647 - 1;
    for (const int style : {0, 1, 2}) {
        for (const int fill : {0, 1, 2}) {
            auto d =
                Shown(Bag({{"SegmentStyle", style}, {"SegmentStyleExp", style}, {"SegmentFillStyle", fill}}));
            d->SetSegmentHeight(big);
            d->SetSegmentWidth(small);
            d->SetInterSegmentGap(big);
            d->SetInterDigitGap(small);
            d->SetSegmentHeightExp(small);
            d->SetSegmentWidthExp(big);
            d->SetXOffset(big);
            d->SetYOffsetExp(small);
            d->SetShowThousandsSeparator(true);
            d->SetValue("-1,234.5:6E+78");
            d->SetCurveTopLeft(big);
            d->SetCurveBottomRight(small);
            d->SetBackAngle(std::numeric_limits<float>::quiet_NaN());
            EXPECT_EQ(d->SegmentHeight(), big); // stored as set
            EXPECT_EQ(d->surfaceImage().size(), QSize(403, 31));
        }
    }
}

TEST(MorphDisplay, ErasingACommaBelowItsCellKeepsTheBorder) {
    // Preset 2's comma reaches the bottom border row; once it is no longer needed the border is whole.
    auto d = Shown(Bag({{"ShowThousandsSeparator", true}, {"SegmentHeight", 12}, {"SegmentWidth", 4}}),
                   QSize(557, 42));
    d->SetValue("1234567");
    d->SetValue("1");
    d->SetDecimalSeparator(0);
    d->SetValue("1.5");
    d->SetValue("15");
    for (int x = 0; x < 557; ++x)
        ASSERT_EQ(d->surfaceImage().pixel(x, 41), kBorder) << x;
}

TEST(MorphDisplay, GradientStyleDotTakesTheDotGradientAndMarksAreFlat) {
    // Seg3DColor 0 to &HC0C0C0, middle-out, W 3: the dot is the unscaled 2 x 2 corner of the
    // horizontal segment image, whose rows from the top are C0, 80 (ramp 0, 40, 80, C0 in the
    // order 0, 80, C0, 40 from the bottom). The thousands mark is filled flat with the lit colour.
    auto d =
        Shown(Bag({{"SegmentFillStyle", 2}, {"ShowThousandsSeparator", true}, {"ThousandsSeparator", 1}}));
    d->SetValue("1234.5");
    const QImage& img = d->surfaceImage();
    const int point = MainLeft(18) + 13, mark = MainLeft(15) + 13;
    for (int x = 0; x < 2; ++x) {
        EXPECT_EQ(img.pixel(point + x, 23), qRgb(0xC0, 0xC0, 0xC0)) << x;
        EXPECT_EQ(img.pixel(point + x, 24), qRgb(0x80, 0x80, 0x80)) << x;
        EXPECT_EQ(img.pixel(mark + x, 23), kLit) << x;
        EXPECT_EQ(img.pixel(mark + x, 24), kLit) << x;
    }
    // No burn-in in this style: the blank cells stay background.
    EXPECT_EQ(Main(img, 0), ".......");
}

TEST(MorphDisplay, BorderWidthRepaintsButKeepsTheCellsUntilTheNextRebuild) {
    auto d = Shown();
    d->SetValue("8");
    d->SetBorderWidth(3);
    const QImage& img = d->surfaceImage();
    EXPECT_EQ(img.pixel(2, 2), kBorder);
    EXPECT_EQ(img.pixel(400, 28), kBorder);
    EXPECT_EQ(img.pixel(3, 3), kBack);
    EXPECT_EQ(Main(img, 19), "1111111");
    EXPECT_EQ(Main(img, 0), "0000000");
    // Any rebuild lays the cells out again, two pixels further right.
    d->SetXOffset(5);
    EXPECT_EQ(Segments(img, MainLeft(19) + 2, 5), "1111111");
    EXPECT_EQ(Segments(img, MainLeft(0) + 2, 5), "0000000");
}

TEST(MorphDisplay, ResizingRebuildsTheBackgroundTheCellsAreErasedTo) {
    // A vertical middle-out gradient: the colour depends on the row and on the control's height.
    auto d = Shown(
        Bag({{"BackColor1", 0x000040}, {"BackColor2", 0x0000C0}, {"Value", "8"}, {"ShowBurnIn", false}}));
    const QImage& img = d->surfaceImage();
    const QPoint gap(MainLeft(19) - 3, 10), inside(MainLeft(19) + 5, 10);
    const QRgb before = img.pixel(gap);
    EXPECT_EQ(img.pixel(inside), before);
    d->resize(403, 61);
    ASSERT_EQ(img.size(), QSize(403, 61));
    ASSERT_NE(img.pixel(gap), before);
    EXPECT_EQ(img.pixel(inside), img.pixel(gap));
    // Segment a goes out: it is erased from the back buffer made at the new size.
    const QPoint a(MainLeft(19) + 5, 5);
    EXPECT_EQ(img.pixel(a), kLit);
    d->SetValue("1");
    EXPECT_EQ(img.pixel(a), img.pixel(MainLeft(19) - 3, 5));
    EXPECT_NE(img.pixel(a), kBack);
}

TEST(MorphDisplay, RepaintedHexagonalCellsDoNotCutTheirCommas) {
    // Hexagonal cells 18 x 32 at 6 + 24 i are erased over their whole column, and a comma placed
    // after cell i reaches back into it. A new value must show the commas whole at once, exactly as
    // the same value set a second time does.
    struct Case {
        const char* value;
        int decimalSeparator;
        int commaAfter;
    };
    for (const Case c : {Case{"1234567", 1, 13}, Case{"1.5", 0, 18}}) {
        auto d = Shown(Bag({{"SegmentStyle", 0},
                            {"SegmentWidth", 4},
                            {"SegmentHeight", 12},
                            {"InterSegmentGap", 1},
                            {"ShowThousandsSeparator", true},
                            {"DecimalSeparator", c.decimalSeparator}}),
                       QSize(557, 42));
        d->SetValue(c.value);
        const QImage first = d->surfaceImage().copy();
        d->SetValue(c.value);
        EXPECT_EQ(d->surfaceImage(), first) << c.value;
        QPolygon stroke; // the comma: H \ 2, YOffset - W, ... at (left + 18 - 4, 5 + 32 - 4 - 1)
        stroke << QPoint(6, 1) << QPoint(10, 1) << QPoint(4, 13) << QPoint(0, 13);
        const int left = 6 + 24 * c.commaAfter;
        const QRegion inColumn =
            PolygonRegion(stroke).translated(left + 14, 32).intersected(QRect(left, 1, 18, 40));
        ASSERT_FALSE(inColumn.isEmpty());
        for (const QRect& r : inColumn)
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    EXPECT_EQ(first.pixel(x, y), kLit) << c.value << " at " << x << "," << y;
    }
}

TEST(MorphDisplay, HeldRebuildsComeOnceWithTheSamePicture) {
    // A host's rescale: the layout properties one after another, a redrawing one among them.
    const PropertyBag clockRow = Bag({{"NumDigits", 4},
                                      {"SegmentStyle", 0},
                                      {"SegmentFillStyle", 2},
                                      {"SegmentHeight", 16},
                                      {"SegmentWidth", 8},
                                      {"InterSegmentGap", 2},
                                      {"XOffset", 2},
                                      {"YOffset", 3},
                                      {"Value", "12.5"},
                                      {"Seg3DColor1", 0x8000},
                                      {"Seg3DColor2", 0xFF00}});
    const auto rescale = [](MorphDisplay& d) {
        d.SetSegmentHeight(24);
        d.SetSegmentWidth(10);
        d.SetBorderWidth(2); // redraws: the waiting rebuild comes first
        d.SetInterSegmentGap(3);
        d.SetInterDigitGap(12);
        d.SetXOffset(4);
        d.SetYOffset(5);
    };
    auto inTurn = Shown(clockRow, QSize(260, 80));
    auto held = Shown(clockRow, QSize(260, 80));
    QSignalSpy toldInTurn(inTurn.get(), &MorphDisplay::propertyChanged);
    QSignalSpy toldHeld(held.get(), &MorphDisplay::propertyChanged);
    rescale(*inTurn);
    {
        const MorphDisplay::RebuildOnce once(*held);
        rescale(*held);
        const QImage waiting = held->surfaceImage().copy();
        held->SetYOffset(6);
        inTurn->SetYOffset(6);
        EXPECT_EQ(held->surfaceImage(), waiting); // nothing drawn while held
    }
    EXPECT_EQ(held->surfaceImage(), inTurn->surfaceImage());
    const QImage& drawn = held->surfaceImage();
    int lit = 0; // the digits are there
    for (int y = 10; y < drawn.height() - 10; ++y)
        for (int x = 10; x < drawn.width() - 10; ++x)
            lit += drawn.pixel(x, y) != kBack;
    EXPECT_GT(lit, 500);
    ASSERT_EQ(toldHeld.count(), toldInTurn.count());
    for (int i = 0; i < toldHeld.count(); ++i)
        EXPECT_EQ(toldHeld.at(i).at(0), toldInTurn.at(i).at(0)) << i;
}

// A hidden control draws nothing until it is shown, painted or asked for its surface; what it then
// shows is what drawing each step in turn would have left. Each sequence runs on a control hidden
// after it was shown, on one whose window was never shown, and on a twin that stays on screen.
TEST(MorphDisplay, HiddenControlsDrawOnceWhatEachStepWouldHaveDrawn) {
    const PropertyBag clockRow = Bag({{"NumDigits", 4},
                                      {"SegmentStyle", 0},
                                      {"SegmentFillStyle", 2},
                                      {"SegmentHeight", 18},
                                      {"SegmentWidth", 6},
                                      {"ShowExponent", false},
                                      {"Value", "12.5"},
                                      {"Seg3DColor1", 0x8000},
                                      {"Seg3DColor2", 0xFF00}});
    struct Sequence {
        const char* name;
        std::function<void(MorphDisplay&)> steps;
    };
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(qRgb(0x20, 0x40, 0x60));
    const std::vector<Sequence> sequences = {
        {"values",
         [](MorphDisplay& d) {
             d.SetValue("88.8");
             d.SetValue(".5e");
         }},
        {"sign change",
         [](MorphDisplay& d) {
             d.SetValue("-7");
         }},
        {"the window's rescale",
         [](MorphDisplay& d) {
             const MorphDisplay::RebuildOnce once(d);
             d.resize(300, 90);
             d.SetSegmentHeight(24);
             d.SetSegmentWidth(10);
             d.SetBorderWidth(2);
             d.SetXOffset(4);
             d.SetYOffset(5);
         }},
        {"colours and corners",
         [](MorphDisplay& d) {
             d.SetBackColor1(0x404040);
             d.SetBackAngle(45);
             d.SetBorderColor(0x00FF00);
             d.SetCurveTopLeft(8);
             d.SetSeg3DColor2(0xFF);
             d.SetValue("3");
         }},
        {"theme",
         [](MorphDisplay& d) {
             d.SetTheme(2);
         }},
        {"picture",
         [&](MorphDisplay& d) {
             d.SetPicture(picture);
             d.SetValue("4");
         }},
        {"stored settings read after a value",
         [&](MorphDisplay& d) {
             d.SetValue("77");
             d.SetBorderWidth(2);
             d.ReadProperties(clockRow); // rebuilds without painting the value
         }},
        {"a value after the stored settings",
         [&](MorphDisplay& d) {
             d.ReadProperties(clockRow);
             d.SetValue("9");
         }},
    };
    for (const Sequence& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        auto onScreen = Shown(clockRow, QSize(260, 80));
        auto hiddenAfter = Shown(clockRow, QSize(260, 80));
        QWidget neverShownWindow;
        neverShownWindow.resize(280, 100);
        auto* neverShown = new MorphDisplay(clockRow, &neverShownWindow);
        neverShown->setGeometry(10, 10, 260, 80);
        hiddenAfter->hide();

        QSignalSpy toldOnScreen(onScreen.get(), &MorphDisplay::propertyChanged);
        QSignalSpy toldNeverShown(neverShown, &MorphDisplay::propertyChanged);
        sequence.steps(*onScreen);
        sequence.steps(*hiddenAfter);
        sequence.steps(*neverShown);

        EXPECT_EQ(neverShown->Value(), onScreen->Value()); // kept upper-cased at once
        EXPECT_EQ(neverShown->size(), onScreen->size());
        ASSERT_EQ(toldNeverShown.count(), toldOnScreen.count());
        for (int i = 0; i < toldOnScreen.count(); ++i)
            EXPECT_EQ(toldNeverShown.at(i).at(0), toldOnScreen.at(i).at(0)) << i;

        const QImage expected = onScreen->surfaceImage().copy();
        hiddenAfter->show();
        EXPECT_EQ(hiddenAfter->surfaceImage(), expected);
        // A control never shown gets its first resize when it is first shown or painted, after the
        // steps: it then shows what a resize of the control on screen draws.
        onScreen->resize(onScreen->width() + 1, onScreen->height());
        onScreen->resize(onScreen->width() - 1, onScreen->height());
        const QImage resized = onScreen->surfaceImage().copy();
        EXPECT_EQ(neverShown->grab().toImage().convertToFormat(QImage::Format_RGB32), resized);
        EXPECT_EQ(neverShown->surfaceImage(), resized);
        neverShownWindow.show();
        EXPECT_EQ(neverShown->surfaceImage(), resized);
    }
}
