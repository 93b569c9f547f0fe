// The needle meter: tips for silence, half and full scale in every style, the every-second-buffer
// step, the peak over the recorded samples only, the layout sizes, the stored properties, and a
// rendering with its faces and needles, and what a needle repaints.
#include "meters/meter.h"
#include "support/fake_reports.h"
#include "support/fake_wavein.h"
#include "support/paint_log.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

using namespace kelvane::meters;
using kelvane::testing::FakeReports;

namespace {

struct MeterTest : kelvane::testing::FakeCaptureTest {
    std::unique_ptr<Meter> meter = std::make_unique<Meter>(
        driver, nullptr, kelvane::capture::WaveInRecorder::Services{.reports = &reports});
    static void Flush() { kelvane::testing::FlushEvents(); }
    // One buffer with the left channel at peak l and the right at peak r (as -peak when 32768).
    void Feed(int l, int r, std::int32_t bytes = 10240) {
        ASSERT_TRUE(driver.ReturnStereo(l, r, bytes)) << "no buffer queued";
    }
    QPoint Tip(bool right) const {
        const MeterFace* f = meter->Face(meter->Style(), right);
        return {f->X2, f->Y2};
    }
};

} // namespace

TEST_F(MeterTest, TipsForSilenceHalfAndFullScaleInEveryStyle) {
    const struct {
        int style;
        int peak;
        QPoint tip;
    } cases[] = {
        {0, 1, {19, 29}},    {0, 16384, {58, 13}}, {0, 8192, {38, 16}},   {0, 32768, {90, 28}},
        {0, 468, {19, 29}},  {0, 469, {22, 25}},   {1, 1, {20, 33}},      {1, 16384, {62, 22}},
        {1, 8192, {45, 25}}, {1, 32768, {98, 32}}, {1, 606, {20, 33}},    {1, 607, {25, 30}},
        {2, 1, {12, 41}},    {2, 16384, {46, 26}}, {2, 32768, {79, 41}},  {2, 497, {16, 39}},
        {3, 1, {19, 55}},    {3, 16384, {67, 34}}, {3, 32768, {112, 50}}, {3, 399, {19, 55}},
        {3, 400, {22, 51}},
    };
    meter->InitProperties();
    meter->StartVU();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " peak " << c.peak);
        meter->SetStyle(c.style);
        Feed(c.peak, 1);
        Feed(c.peak, 1); // the needles move on every second buffer
        EXPECT_EQ(Tip(false), c.tip);
        const auto table = Meter::TipTable(c.style);
        EXPECT_EQ(Tip(true), QPoint(table[0], table[1]));
    }
}

TEST_F(MeterTest, EverySecondBufferAndStopRestsTheNeedles) {
    meter->InitProperties();
    meter->SetStyle(1);
    meter->StartVU();
    meter->StartVU(); // once
    EXPECT_EQ(driver.log.calls.filter("open").size(), 1);
    Feed(32768, 32768);
    EXPECT_EQ(Tip(false), QPoint(40, 56)); // the first buffer leaves the starting tips
    Feed(32768, 16384);
    EXPECT_EQ(Tip(false), QPoint(98, 32));
    EXPECT_EQ(Tip(true), QPoint(62, 22));
    Feed(16384, 16384);
    meter->StopVU();
    EXPECT_FALSE(meter->Recorder().IsRecording());
    EXPECT_EQ(Tip(false), QPoint(20, 33));
    EXPECT_EQ(Tip(true), QPoint(20, 33));
}

TEST_F(MeterTest, PeakIsTakenOverTheRecordedSamplesOnly) {
    meter->InitProperties();
    meter->StartVU();
    Feed(32768, 32768); // fills the whole of one buffer
    Feed(32768, 32768);
    // The same five buffers come round again; a short quiet fill must not show the old loud tail.
    for (int i = 0; i < 3; ++i)
        Feed(1, 1);
    Feed(1, 1, 4000);
    Feed(1, 1, 4000);
    EXPECT_EQ(Tip(false), QPoint(19, 29));
}

TEST_F(MeterTest, LayoutSizesInTwips) {
    const struct {
        int style, orientation, separation;
        int w, h, rightX, rightY;
    } cases[] = {
        {1, 0, 0, 7680, 1950, 3840, 0},  {0, 1, 100, 1575, 2140, 0, 1120}, {0, 0, 0, 3150, 1020, 1575, 0},
        {2, 0, 30, 2790, 1380, 1410, 0}, {3, 1, 0, 2055, 2730, 0, 1365},
    };
    meter->InitProperties();
    for (const auto& c : cases) {
        meter->SetStyle(c.style);
        meter->SetOrientation(c.orientation);
        meter->SetSeparation(c.separation);
        SCOPED_TRACE(c.style);
        EXPECT_EQ(meter->WidthTwips(), c.w);
        EXPECT_EQ(meter->HeightTwips(), c.h);
        EXPECT_EQ(meter->width(), int(std::nearbyint(c.w / 15.0)));
        EXPECT_EQ(meter->Face(c.style, true)->leftTwips, c.rightX);
        EXPECT_EQ(meter->Face(c.style, true)->topTwips, c.rightY);
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ(!meter->Face(s, false)->isHidden(), s == c.style);
    }
    meter->SetStyle(5);
    EXPECT_EQ(meter->WidthTwips(), 0);
    EXPECT_EQ(meter->HeightTwips(), 0);
    EXPECT_EQ(meter->NeedleColor(), 0u);
    meter->SetNeedleColor(255); // ignored
    EXPECT_EQ(meter->NeedleColor(), 0u);
}

TEST_F(MeterTest, StoredPropertiesAndTheCornerFill) {
    // The main window's instance.
    meter->ReadProperties(kelvane::forms::PropertyBag({{"Style", 1}, {"NeedleColor", 128}}));
    EXPECT_EQ(meter->Style(), 1);
    EXPECT_EQ(meter->NeedleColor(), 128u);
    EXPECT_EQ(meter->WidthTwips(), 7680);
    kelvane::forms::PropertyBag out;
    meter->WriteProperties(out);
    EXPECT_EQ(out.stored(), (QVariantMap{{"Style", 1}, {"NeedleColor", 128}}));

    // Style changes do not carry needle colours over; Meter3BackColor only sticks with style 2.
    int changes = 0;
    QObject::connect(meter.get(), &Meter::PropertyChanged,
                     [&](const QString& n) { changes += n == "Style"; });
    meter->SetStyle(0);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(meter->NeedleColor(), 0xC0C0C0u);
    meter->SetMeter3BackColor(0x123456);
    EXPECT_EQ(meter->Meter3BackColor(), 0x8000000Fu);

    meter->SetStyle(2);
    MeterFace* left = meter->Face(2, false);
    EXPECT_EQ(left->Point(0, 0), 0xC8D0D4u); // RGB (212, 208, 200)
    EXPECT_EQ(left->Point(46, 46) == 0xC8D0D4u, false);
    meter->SetMeter3BackColor(0x0000FF);
    for (const QPoint p : {QPoint(0, 0), QPoint(91, 0), QPoint(8, 85), QPoint(87, 89), QPoint(0, 91)}) {
        EXPECT_EQ(left->Point(p.x(), p.y()), 0x0000FFu) << p.x() << "," << p.y();
        EXPECT_EQ(meter->Face(2, true)->Point(p.x(), p.y()), 0x0000FFu);
    }
    EXPECT_NE(left->Point(46, 46), 0x0000FFu); // the face inside the bezel is untouched
}

TEST_F(MeterTest, RendersAsATwoNeedleMeter) {
    meter->ReadProperties(kelvane::forms::PropertyBag({{"Style", 1}, {"NeedleColor", 128}}));
    meter->StartVU();
    Feed(16384, 8192);
    Feed(16384, 8192);
    const QImage image = meter->grab().toImage();
    EXPECT_EQ(image.size(), QSize(512, 130));
    // The needles: colour 128 (dark red) on the path from the pivot towards each tip.
    const QColor needle = image.pixelColor(int((112 + 62) / 2.0), int((104 + 22) / 2.0));
    EXPECT_GT(needle.red(), 90);
    EXPECT_LT(needle.green(), 80);
    const QColor right = image.pixelColor(256 + int((112 + 45) / 2.0), int((104 + 25) / 2.0));
    EXPECT_GT(right.red(), 90);
    EXPECT_LT(right.green(), 80);
    if (const QByteArray dir = qgetenv("KELVANE_RENDER_DIR"); !dir.isEmpty()) {
        image.save(QDir(QString::fromLocal8Bit(dir)).filePath("meter_style1.png"));
        for (int s : {0, 2, 3}) {
            meter->SetStyle(s);
            meter->SetNeedleColor(0x0000C0);
            Feed(20000, 12000);
            Feed(20000, 12000);
            meter->grab().toImage().save(
                QDir(QString::fromLocal8Bit(dir)).filePath(QString("meter_style%1.png").arg(s)));
        }
    }
}

// A needle that stands repaints nothing; one that moves repaints its face only around where it was
// and where it goes, and the screen then shows the face as a whole new rendering does.
TEST_F(MeterTest, ANeedleRepaintsOnlyWhereItMoves) {
    using kelvane::testing::PaintLog;
    meter->ReadProperties(kelvane::forms::PropertyBag({{"Style", 1}, {"NeedleColor", 128}}));
    meter->show();
    meter->StartVU();
    Feed(16384, 8192);
    Feed(16384, 8192);
    MeterFace* left = meter->Face(1, false);
    MeterFace* right = meter->Face(1, true);
    PaintLog leftLog(left), rightLog(right);
    Feed(16384, 8192);
    Feed(16384, 8192);
    PaintLog::Deliver();
    EXPECT_EQ(leftLog.count() + rightLog.count(), 0);

    const QPoint pivot(left->X1, left->Y1), from(left->X2, left->Y2);
    Feed(32768, 8192);
    Feed(32768, 8192);
    const QPoint to(left->X2, left->Y2);
    ASSERT_NE(from, to);
    PaintLog::Deliver();
    EXPECT_EQ(rightLog.count(), 0);
    EXPECT_GE(leftLog.count(), 1);
    const QRect needles = QRect(pivot, from).normalized().united(QRect(pivot, to).normalized());
    const QRect painted = leftLog.painted().boundingRect();
    EXPECT_TRUE(needles.adjusted(-3, -3, 3, 3).contains(painted)) << ::testing::PrintToString(painted);
    EXPECT_LT(painted.width() * painted.height(), left->width() * left->height());
    EXPECT_EQ(PaintLog::OnScreen(left), left->grab().toImage().convertToFormat(QImage::Format_RGB32));
}

TEST(MeterWithoutCapture, RestsAndNothingFails) {
    kelvane::wavein::NoWaveInDriver none;
    FakeReports reports;
    Meter meter(none, nullptr, {.reports = &reports});
    meter.ReadProperties(kelvane::forms::PropertyBag({{"Style", 1}, {"NeedleColor", 128}}));
    meter.StartVU();
    meter.StartVU(); // tries again, quietly
    EXPECT_FALSE(meter.Recorder().IsRecording());
    EXPECT_EQ(QPoint(meter.Face(1, false)->X2, meter.Face(1, false)->Y2), QPoint(40, 56));
    meter.StopVU();
    EXPECT_EQ(QPoint(meter.Face(1, true)->X2, meter.Face(1, true)->Y2), QPoint(20, 33));
    EXPECT_TRUE(reports.log.isEmpty());
    EXPECT_TRUE(reports.boxes.isEmpty());
}

// A shown meter's faces are drawn on a thread of their own; the picture is the one a face never
// shown draws when it first needs it, and both faces of a style have it.
TEST_F(MeterTest, ShownFacesAreDrawnAsFacesDrawnOnTheSpot) {
    for (int style = 0; style < 4; ++style) {
        SCOPED_TRACE(style);
        Meter shown(driver, nullptr, {.reports = &reports});
        Meter notShown(driver, nullptr, {.reports = &reports});
        shown.SetStyle(style);
        notShown.SetStyle(style);
        shown.show();
        const QImage spot = notShown.Face(style, false)->picture();
        ASSERT_FALSE(spot.isNull());
        EXPECT_EQ(shown.Face(style, false)->picture(), spot);
        EXPECT_EQ(shown.Face(style, true)->picture(), spot);
        EXPECT_EQ(notShown.Face(style, true)->picture(), spot);
        // A face keeps its own copy: filling one leaves the other as drawn.
        const MeterFace* other = shown.Face(style, true);
        MeterFace* face = shown.Face(style, false);
        face->FillColor = 0x00FF00;
        face->FloodFillSurface(0, 0, face->Point(0, 0));
        EXPECT_EQ(other->picture(), spot);
    }
}
