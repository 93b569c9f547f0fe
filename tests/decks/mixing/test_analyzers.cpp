// The spectrum analysers: the bar picture, the rows a magnitude fills, and what each deck's analyser
// shows after a tick (pixel checks on the analysers' pictures), that a deck that stands repaints
// nothing, and that the timer rests while no deck plays and its ticks would draw nothing new.
#include "decks/mixing/analyzers.h"
#include "mixing_fakes.h"
#include "support/paint_log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kelvane::decks;

namespace {

const QRgb kRamp[13] = {0xCF2810, 0xD05800, 0xD06000, 0xD07000, 0xC0780F, 0xDFA01F, 0xD0B020,
                        0xBFD82F, 0x90D820, 0x2FC810, 0x30B810, 0x3FB010, 0x30980F};

// The bar picture's colour at a row of the (mirror-symmetric) ramp.
QRgb rampRow(int row) {
    return kRamp[row <= 12 ? row : 25 - row];
}

struct FakeSpectra : DeckSpectra {
    DeckSpectrum spectrum[2] = {};
    bool playing[2] = {false, false};
    std::vector<int> reads;
    void ReadDeckSpectrum(int deck) override { reads.push_back(deck); }
    const DeckSpectrum& Spectrum(int deck) const override { return spectrum[deck - 1]; }
    bool DeckPlaying(int deck) const override { return playing[deck - 1]; }
};

DeckSpectrum filled(float magnitude) {
    DeckSpectrum s{};
    for (int j = 0; j < 256; ++j)
        s[static_cast<std::size_t>(j)] = magnitude;
    return s;
}

QRgb rgb(const QImage& image, int x, int y) {
    return image.pixel(x, y) & 0xFFFFFFu;
}

// Checks a whole analyser picture against bars: bar(j) gives the first row of bin j's bar (20 for
// none) and colour(j, row) the colour in it; everything else must be black.
template <class Top, class Colour>
void expectBars(const QImage& picture, Top top, Colour colour, const char* what) {
    int wrong = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const int j = x / 4;
            const bool inBar = j >= 1 && x % 4 < 3 && y < 20 && y >= top(j);
            const QRgb expected = inBar ? colour(j, y) : 0;
            if (rgb(picture, x, y) != expected && wrong++ < 5)
                ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is " << std::hex
                              << rgb(picture, x, y) << ", not " << expected;
        }
    EXPECT_EQ(wrong, 0) << what;
}

} // namespace

TEST(SpectrumAnalyzers, BarPictureIsTheMirroredRamp) {
    const QImage bar = SpectrumAnalyzers::BarPicture();
    ASSERT_EQ(bar.size(), QSize(2, 26));
    for (int row = 0; row < 26; ++row)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(rgb(bar, x, row), rampRow(row)) << row;
    EXPECT_EQ(rgb(bar, 0, 13), 0x30980Fu);
    EXPECT_EQ(rgb(bar, 1, 25), 0xCF2810u);
}

TEST(SpectrumAnalyzers, RowsAMagnitudeFills) {
    struct Case {
        float magnitude;
        int top; // first lit row; the bar always ends at row 19
    };
    // 0 gives the 1-pixel bar, 0.1 the 14-pixel bar of rows 6..19, 0.146 fills rows 0..19; halves go
    // to even (v = 2.5 gives 2 rows, 3.5 gives 4).
    const Case cases[] = {{0.0f, 19},       {0.1f, 6},     {0.146f, 0},  {1.5f / 130, 18},
                          {2.5f / 130, 16}, {0.0115f, 18}, {0.0116f, 17}};
    const QImage bar = SpectrumAnalyzers::BarPicture();
    for (const Case& c : cases) {
        QImage strip(SpectrumAnalyzers::kStripWidth, SpectrumAnalyzers::kStripHeight, QImage::Format_RGB32);
        strip.fill(Qt::black);
        DeckSpectrum s{};
        s[1] = c.magnitude;
        SpectrumAnalyzers::DrawBars(strip, bar, s);
        for (int y = 0; y < strip.height(); ++y)
            for (int x = 0; x < 8; ++x) {
                const bool lit = x >= 4 && x <= 6 && y >= c.top && y <= 19;
                EXPECT_EQ(rgb(strip, x, y), lit ? rampRow(y - c.top) : 0u)
                    << "magnitude " << c.magnitude << " at (" << x << ", " << y << ")";
            }
    }
}

TEST(SpectrumAnalyzers, EachTickDrawsBothDecksOntoTheirAnalysers) {
    SpectrumAnalyzer one, two;
    FakeSpectra decks;
    decks.spectrum[1] = filled(0.1f); // deck 1 stays at zeros, as before its first read
    SpectrumAnalyzers analysers(&decks, &one, &two);
    EXPECT_TRUE(analysers.Timer200().isActive());
    EXPECT_EQ(analysers.Timer200().Interval(), 100);
    EXPECT_EQ(analysers.abuff().size(), QSize(369, 45));
    EXPECT_EQ(one.picture().size(), QSize(137, 31));

    analysers.Timer200().fire();
    EXPECT_EQ(decks.reads, (std::vector<int>{1, 2}));
    expectBars(
        one.picture(), [](int) { return 19; }, [](int, int) { return rampRow(0); }, "zeros");
    expectBars(
        two.picture(), [](int) { return 6; }, [](int, int y) { return rampRow(y - 6); }, "0.1");
    // The strip is left clear for the next deck and the next tick.
    for (int y = 0; y < 45; ++y)
        for (int x = 0; x < 369; ++x)
            ASSERT_EQ(rgb(analysers.abuff(), x, y), 0u);

    // The next tick draws over what the analysers held: deck 2 falls silent, deck 1 varies by bin.
    for (int j = 1; j <= 256; ++j)
        decks.spectrum[0][static_cast<std::size_t>(j)] = j % 3 == 0 ? 0.146f : (j % 3 == 1 ? 0.1f : 0.0f);
    decks.spectrum[1] = filled(0.0f);
    analysers.Timer200().fire();
    const auto top = [](int j) {
        return j % 3 == 0 ? 0 : (j % 3 == 1 ? 6 : 19);
    };
    expectBars(
        one.picture(), top, [&](int j, int y) { return rampRow(y - top(j)); }, "by bin");
    expectBars(
        two.picture(), [](int) { return 19; }, [](int, int) { return rampRow(0); }, "silent again");
    // Bin 34 shows its first column in the analyser's last column.
    EXPECT_EQ(rgb(one.picture(), 136, 19), rampRow(19 - top(34)));

    kelvane::decks::testing::saveRender(one.picture().scaled(137 * 4, 31 * 4), "analyzer_1");
    kelvane::decks::testing::saveRender(two.picture().scaled(137 * 4, 31 * 4), "analyzer_2");
    // A window scaled to twice the design size shows the same picture, each pixel doubled.
    one.resize(274, 62);
    const QImage shown = one.grab().toImage();
    kelvane::decks::testing::saveRender(shown, "analyzer_1_widget_x2");
    for (const QPoint at : {QPoint(4, 0), QPoint(7, 6), QPoint(12, 19), QPoint(136, 19), QPoint(50, 25)})
        for (const QPoint d : {QPoint(0, 0), QPoint(1, 1)})
            EXPECT_EQ(rgb(shown, 2 * at.x() + d.x(), 2 * at.y() + d.y()), rgb(one.picture(), at.x(), at.y()));
}

TEST(SpectrumAnalyzers, LoudAndBrokenMagnitudesStayWellDrawn) {
    // A loud bar (taller than the bar picture) stays a full bar of the continued ramp; a value no FFT
    // gives (not a number, infinite, negative) draws a silent bar or nothing, and never fails.
    const QImage bar = SpectrumAnalyzers::BarPicture();
    QImage strip(SpectrumAnalyzers::kStripWidth, SpectrumAnalyzers::kStripHeight, QImage::Format_RGB32);
    strip.fill(Qt::black);
    DeckSpectrum s{};
    s[1] = 0.5f; // 66 rows: top at -46
    s[2] = std::numeric_limits<float>::quiet_NaN();
    s[3] = std::numeric_limits<float>::infinity();
    s[4] = -1.0f;
    SpectrumAnalyzers::DrawBars(strip, bar, s);
    for (int y = 0; y < 20; ++y)
        EXPECT_EQ(rgb(strip, 4, y), rampRow((y + 46) % 26)) << y;
    EXPECT_EQ(rgb(strip, 8, 19), rampRow(0));
    EXPECT_EQ(rgb(strip, 8, 18), 0u);
    EXPECT_EQ(rgb(strip, 12, 0), rampRow((0 + 1000000 - 20) % 26));
    for (int y = 0; y < 45; ++y)
        EXPECT_EQ(rgb(strip, 16, y), 0u);
}

// Ten ticks a second over decks that mostly stand still: a spectrum that has not changed draws
// nothing and repaints nothing, and a deck that changes repaints its own analyser alone.
TEST(SpectrumAnalyzers, AStandingDeckRepaintsNothing) {
    using kelvane::testing::PaintLog;
    QWidget window;
    window.resize(300, 40);
    auto* one = new SpectrumAnalyzer(&window);
    auto* two = new SpectrumAnalyzer(&window);
    one->setGeometry(0, 0, 137, 31);
    two->setGeometry(140, 0, 137, 31);
    window.show();
    FakeSpectra decks;
    decks.spectrum[1] = filled(0.1f);
    SpectrumAnalyzers analysers(&decks, one, two);
    analysers.Timer200().fire();
    PaintLog oneLog(one), twoLog(two);
    const qint64 drawnOne = one->picture().cacheKey(), drawnTwo = two->picture().cacheKey();

    for (int tick = 0; tick < 3; ++tick)
        analysers.Timer200().fire();
    PaintLog::Deliver();
    EXPECT_EQ(oneLog.count() + twoLog.count(), 0);
    EXPECT_EQ(one->picture().cacheKey(), drawnOne);
    EXPECT_EQ(two->picture().cacheKey(), drawnTwo);
    EXPECT_EQ(decks.reads.size(), 8u) << "each tick still reads both decks";
    // The same pixels copied again change nothing either.
    one->copyFrom(one->picture(), one->picture().rect());
    PaintLog::Deliver();
    EXPECT_EQ(oneLog.count(), 0);

    decks.spectrum[0] = filled(0.146f);
    analysers.Timer200().fire();
    PaintLog::Deliver();
    EXPECT_GE(oneLog.count(), 1);
    EXPECT_EQ(twoLog.count(), 0);
    expectBars(
        one->picture(), [](int) { return 0; }, [](int, int y) { return rampRow(y); }, "full");
    expectBars(
        two->picture(), [](int) { return 6; }, [](int, int y) { return rampRow(y - 6); }, "0.1 still");
    EXPECT_EQ(PaintLog::OnScreen(one), one->picture());
}

// The timer rests once a tick draws nothing new while neither deck plays: the ticks it then skips
// would have left both pictures as they are. A playing deck keeps it going even while its spectrum
// holds still, and a deck that loads or plays wakes it; its next tick draws what changed.
TEST(SpectrumAnalyzers, TheTimerRestsWhileNoDeckPlaysAndNothingNewWouldBeDrawn) {
    SpectrumAnalyzer one, two;
    FakeSpectra decks;
    SpectrumAnalyzers analysers(&decks, &one, &two);
    auto& timer = analysers.Timer200();
    decks.playing[0] = true;
    decks.spectrum[0] = filled(0.1f);
    timer.fire();
    timer.fire(); // the same spectrum, but the deck plays: it may change at any tick
    EXPECT_FALSE(timer.resting());

    // The deck stops as its last spectrum comes: that tick draws it, the next one rests.
    decks.playing[0] = false;
    decks.spectrum[0] = filled(0.05f);
    timer.fire();
    EXPECT_FALSE(timer.resting());
    const QImage stopped = one.picture(), other = two.picture();
    timer.fire();
    EXPECT_TRUE(timer.resting());
    EXPECT_TRUE(timer.Enabled());
    // What the skipped ticks would have shown: the same.
    for (int tick = 0; tick < 5; ++tick)
        timer.fire();
    EXPECT_EQ(one.picture(), stopped);
    EXPECT_EQ(two.picture(), other);
    EXPECT_TRUE(timer.resting());

    // A deck loads (its stream's spectrum is new) or plays: awake, and the next tick draws it.
    analysers.DecksStirred();
    EXPECT_FALSE(timer.resting());
    decks.spectrum[1] = filled(0.146f);
    timer.fire();
    expectBars(
        two.picture(), [](int) { return 0; }, [](int, int y) { return rampRow(y); }, "the stirred deck");
    EXPECT_EQ(one.picture(), stopped);
    timer.fire();
    EXPECT_TRUE(timer.resting());
}
