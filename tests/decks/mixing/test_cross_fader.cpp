// The cross-fader: its volume law on every value, the automatic fade and the click that ends it.
#include "decks/mixing/cross_fader.h"
#include "mixing_fakes.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <gtest/gtest.h>

using namespace kelvane::decks;
using kelvane::decks::testing::FakeVolumes;

namespace {

// Where the style, and so the mouse, puts the cap for value v.
QRect capRect(const CrossFader& fader, int v) {
    // Fills a slider style option with the fader's own range and the wanted value, so the style
    // computes the handle rectangle as if it were painting that value on a horizontal bar.
    QStyleOptionSlider opt;
    opt.initFrom(&fader);
    opt.minimum = fader.minimum();
    opt.maximum = fader.maximum();
    opt.sliderPosition = opt.sliderValue = v;
    opt.orientation = Qt::Horizontal;
    opt.subControls = QStyle::SC_All;
    return fader.style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, &fader);
}

} // namespace

TEST(VolumeLaw, GivesBothVolumesInOrder) {
    struct Case {
        int v;
        DeckVolume first, second;
    };
    // The deck the bar moves away from gets 100 - |v|: at -40 deck 2 gets 60, at 25 deck 1 gets
    // 75, and at 0 deck 2 comes first at full volume.
    const Case cases[] = {
        {-100, {2, 0}, {1, 100}}, {-40, {2, 60}}, {-1, {2, 99}, {1, 100}}, {0, {2, 100}, {1, 100}},
        {1, {1, 99}, {2, 100}},   {25, {1, 75}},  {100, {1, 0}, {2, 100}},
    };
    for (const Case& c : cases) {
        // VolumeLaw gives two entries, and their order is the order in which the volumes are
        // applied.
        const auto law = VolumeLaw(c.v);
        EXPECT_EQ(law[0], c.first) << c.v;
        // The deck the bar points to is set second, at full volume.
        EXPECT_EQ(law[1], (c.v <= 0 ? DeckVolume{1, 100} : DeckVolume{2, 100})) << c.v;
    }
}

TEST(CrossFader, StartsAtTheCentreWithTheBarsSteps) {
    CrossFader fader;
    EXPECT_EQ(fader.minimum(), -100);
    EXPECT_EQ(fader.maximum(), 100);
    EXPECT_EQ(fader.value(), 0);
    EXPECT_EQ(fader.pageStep(), 5);
    EXPECT_EQ(fader.singleStep(), 1);
    EXPECT_EQ(fader.FadeDirection(), 0);
    // With one step per tick at this interval, a fade from the centre to an end takes 100 ticks,
    // as the fade test below traces.
    EXPECT_TRUE(fader.TimeDJ().isActive());
    EXPECT_EQ(fader.TimeDJ().Interval(), 100);
}

TEST(CrossFader, EveryValueByHandOrCodeGoesThroughTheLaw) {
    FakeVolumes decks;
    CrossFader fader(&decks);
    // Setting the value by code calls the law: deck 2 is set to 60 first, then deck 1 to 100.
    fader.setValue(-40);
    EXPECT_EQ(decks.calls, (std::vector<DeckVolume>{{2, 60}, {1, 100}}));

    // Keys: a small step and a large step.
    decks.calls.clear();
    fader.setValue(20);
    // Right adds the single step (20 to 21, so deck 1 gets 79); PageUp adds the page step of 5 (21
    // to 26, so deck 1 gets 74).
    QTest::keyClick(&fader, Qt::Key_Right);
    EXPECT_EQ(fader.value(), 21);
    EXPECT_EQ(decks.volume[1], 79);
    QTest::keyClick(&fader, Qt::Key_PageUp);
    EXPECT_EQ(fader.value(), 26);
    EXPECT_EQ(decks.volume[1], 74);
    EXPECT_EQ(decks.volume[2], 100);

    // Dragging the cap to the left end.
    fader.resize(fader.sizeHint());
    const QPoint cap = capRect(fader, fader.value()).center();
    QTest::mousePress(&fader, Qt::LeftButton, {}, cap);
    // Moving to x = -50, past the left edge, with the button held clamps the bar at its minimum of
    // -100.
    QMouseEvent move(QEvent::MouseMove, QPointF(-50, cap.y()), fader.mapToGlobal(QPointF(-50, cap.y())),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&fader, &move);
    QTest::mouseRelease(&fader, Qt::LeftButton, {}, QPoint(-50, cap.y()));
    EXPECT_EQ(fader.value(), -100);
    EXPECT_EQ(decks.volume[2], 0);
    EXPECT_EQ(decks.volume[1], 100);

    // ActVol applies the present value once more.
    decks.calls.clear();
    fader.ActVol();
    EXPECT_EQ(decks.calls, (std::vector<DeckVolume>{{2, 0}, {1, 100}}));
}

TEST(CrossFader, FadeFromTheCentreTakesAHundredTicks) {
    FakeVolumes decks;
    CrossFader fader(&decks);
    // Each tick moves the value one step in the fade direction: after 99 ticks from 0 the bar
    // stands at 99 and deck 1 at 1.
    ASSERT_TRUE(fader.setFadeDirection(1));
    for (int tick = 1; tick <= 99; ++tick)
        fader.TimeDJ().fire();
    EXPECT_EQ(fader.value(), 99);
    EXPECT_EQ(fader.FadeDirection(), 1);
    EXPECT_EQ(decks.volume[1], 1);
    fader.TimeDJ().fire();
    EXPECT_EQ(fader.value(), 100);
    EXPECT_EQ(fader.FadeDirection(), 0) << "the fade ends on the tick that reaches the end";
    EXPECT_EQ(decks.volume[1], 0);
    EXPECT_EQ(decks.volume[2], 100);
    // 100 steps, each setting two volumes, give 200 calls.
    EXPECT_EQ(decks.calls.size(), 200u) << "one law, two volumes, per step";

    // Back the other way: 200 ticks from one end to the other, each step through the law.
    fader.setFadeDirection(-1);
    // Going from 100 to -100 takes 200 one-step ticks.
    for (int tick = 1; tick <= 200; ++tick)
        fader.TimeDJ().fire();
    EXPECT_EQ(fader.value(), -100);
    EXPECT_EQ(fader.FadeDirection(), 0);
    EXPECT_EQ(decks.volume[2], 0);
    EXPECT_EQ(decks.volume[1], 100);
}

TEST(CrossFader, TheFadeTimerRestsUntilAFadeIsAsked) {
    FakeVolumes decks;
    CrossFader fader(&decks);
    // A tick with no fade direction puts the timer to rest but leaves it enabled; asking for a
    // fade wakes it.
    fader.TimeDJ().fire();
    EXPECT_TRUE(fader.TimeDJ().resting()) << "no fade: its ticks would do nothing";
    EXPECT_TRUE(fader.TimeDJ().Enabled());
    EXPECT_EQ(fader.value(), 0);
    ASSERT_TRUE(fader.setFadeDirection(-1));
    EXPECT_FALSE(fader.TimeDJ().resting());
    fader.TimeDJ().fire();
    EXPECT_EQ(fader.value(), -1);
    EXPECT_FALSE(fader.TimeDJ().resting());
    // Direction 0 stops the stepping; the next tick sends the timer back to rest and leaves the
    // value at -1.
    ASSERT_TRUE(fader.setFadeDirection(0));
    fader.TimeDJ().fire();
    EXPECT_TRUE(fader.TimeDJ().resting());
    EXPECT_EQ(fader.value(), -1);
}

TEST(CrossFader, AFadeAskedAtItsEndStopsAtOnce) {
    for (const int end : {100, -100}) {
        FakeVolumes decks;
        CrossFader fader(&decks);
        fader.setValue(end);
        // The calls are cleared after the bar reaches its end, so an empty list proves that the
        // ending tick set no volume.
        decks.calls.clear();
        fader.setFadeDirection(end > 0 ? 1 : -1);
        fader.TimeDJ().fire();
        EXPECT_EQ(fader.value(), end);
        EXPECT_EQ(fader.FadeDirection(), 0);
        EXPECT_TRUE(decks.calls.empty());
    }
}

TEST(CrossFader, FadeContinuesFromWhereverTheBarStands) {
    FakeVolumes decks;
    CrossFader fader(&decks);
    fader.setValue(-30);
    fader.setFadeDirection(1);
    // The fade steps from the present value: -30 becomes -29, so deck 2 gets 71; after the jump to
    // 60 the next tick gives 61 and deck 1 gets 39.
    fader.TimeDJ().fire();
    EXPECT_EQ(fader.value(), -29);
    EXPECT_EQ(decks.volume[2], 71);
    fader.setValue(60); // moved by code in between
    fader.TimeDJ().fire();
    EXPECT_EQ(fader.value(), 61);
    EXPECT_EQ(decks.volume[1], 39);

    // Directions 2 and -5 are refused and leave the running direction at 1.
    EXPECT_FALSE(fader.setFadeDirection(2));
    EXPECT_FALSE(fader.setFadeDirection(-5));
    EXPECT_EQ(fader.FadeDirection(), 1);
}

TEST(CrossFader, AClickEndsTheFade) {
    FakeVolumes decks;
    CrossFader fader(&decks);
    fader.resize(fader.sizeHint());
    QSignalSpy clicks(&fader, &CrossFader::Click);
    fader.setFadeDirection(-1);
    for (int tick = 0; tick < 10; ++tick)
        fader.TimeDJ().fire();
    ASSERT_EQ(fader.value(), -10);

    // A click near the right end emits Click once and clears the fade direction; the value the
    // click sets is read back rather than assumed.
    QTest::mouseClick(&fader, Qt::LeftButton, {}, QPoint(fader.width() - 5, fader.height() / 2));
    EXPECT_EQ(fader.FadeDirection(), 0);
    EXPECT_EQ(clicks.count(), 1);
    const int byHand = fader.value();
    for (int tick = 0; tick < 20; ++tick)
        fader.TimeDJ().fire();
    EXPECT_EQ(fader.value(), byHand) << "after a click the bar moves only by hand";
    // The deck on the side away from the bar still follows the law after the click.
    EXPECT_EQ(decks.volume[fader.value() <= 0 ? 2 : 1], 100 - std::abs(fader.value()));
}

TEST(CrossFader, RendersTheDashboardFader) {
    CrossFader fader;
    fader.resize(fader.sizeHint());
    for (const int v : {-100, 0, 37, 100}) {
        fader.setValue(v);
        const QImage shot = fader.grab().toImage();
        ASSERT_EQ(shot.size(), fader.size());
        kelvane::decks::testing::saveRender(shot, QString("cross_fader_%1").arg(v + 100));

        // The red-orange index line of the cap stands where the style puts the handle.
        const QRect cap = capRect(fader, v).adjusted(0, 1, -1, -2);
        const QPoint index(cap.left() + cap.width() / 2, fader.height() / 2);
        EXPECT_EQ(shot.pixelColor(index), QColor(0xff, 0x45, 0x10)) << v;
    }
}
