// The picture track bar: its value/offset arithmetic, the range setters' refusals, Change only for
// the user's actions, track clicks surviving the host's position updates, the hover timer, the
// fallback colours without pictures, what it stores in the host's property bag, and what a value
// written again (or anew) repaints.
#include "controls/slider.h"
#include "controls/slider_skins.h"
#include "solid_image.h"

#include "platform/forms/property_bag.h"
#include "support/paint_log.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using kelvane::controls::Slider;
using kelvane::forms::PropertyBag;

using kelvane::controls::test::solid;

namespace {

const QColor kBar(10, 20, 200);
const QColor kOver(200, 200, 10);
const QColor kDown(10, 150, 150);
const QColor kTrack(40, 40, 40);

// A slider of the given track size; thumb pictures of the given length (along the track) when
// thumbLength > 0, none otherwise.
std::unique_ptr<Slider> makeSlider(int trackW, int trackH, int thumbLength, bool horizontal) {
    auto s = std::make_unique<Slider>();
    s->setPosition(horizontal ? 1 : 0);
    s->resize(trackW, trackH);
    s->show();
    s->setBackColor(kTrack);
    if (thumbLength > 0) {
        const int w = horizontal ? thumbLength : trackW;
        const int h = horizontal ? trackH : thumbLength;
        s->setBarDown(solid(w, h, kDown));
        s->setBarOver(solid(w, h, kOver));
        s->setBar(solid(w, h, kBar));
    }
    return s;
}

void send(Slider& s, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, at, s.mapToGlobal(at), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&s, &e);
}
void press(Slider& s, QPointF at, Qt::MouseButton b = Qt::LeftButton) {
    send(s, QEvent::MouseButtonPress, at, b, b);
}
void moveTo(Slider& s, QPointF at, Qt::MouseButtons held = Qt::LeftButton) {
    send(s, QEvent::MouseMove, at, Qt::NoButton, held);
}
void release(Slider& s, QPointF at, Qt::MouseButton b = Qt::LeftButton) {
    send(s, QEvent::MouseButtonRelease, at, b, Qt::NoButton);
}
// A left click on the horizontal track at x.
void clickAt(Slider& s, double x) {
    press(s, QPointF(x, 2));
    release(s, QPointF(x, 2));
}

QColor pixel(const QImage& img, int x, int y) {
    return img.pixelColor(x, y);
}

} // namespace

TEST(Slider, NewInstanceDefaults) {
    Slider s;
    EXPECT_EQ(s.Min(), 0);
    EXPECT_EQ(s.Max(), 100);
    EXPECT_EQ(s.Value(), 0);
    EXPECT_EQ(s.LargeChange(), 0);
    EXPECT_EQ(s.Position(), 0);
    EXPECT_FALSE(s.OverTimerEnabled());
    PropertyBag bag;
    s.WriteProperties(bag);
    EXPECT_TRUE(bag.stored().isEmpty()) << "defaults are not stored";
}

TEST(Slider, ValueToThumbOffset) {
    struct Case {
        int min, max, value, barPos;
    };
    // 163-pixel track, 29-pixel thumb: L = 134.
    const std::vector<Case> cases = {
        {0, 200, 30, 20}, // 20.1
        {0, 100, 0, 0},
        {0, 100, 100, 134},
        {-100, 100, 0, 67},
        {0, 268, 1, 0}, // 0.5 goes to 0
        {0, 268, 3, 2}, // 1.5 goes to 2
        {INT_MIN, INT_MAX, 0, 67},
        {INT_MIN, INT_MAX, INT_MAX, 134},
        {INT_MIN, INT_MAX, INT_MIN, 0},
    };
    for (const Case& c : cases) {
        auto s = makeSlider(163, 8, 29, true);
        ASSERT_EQ(s->TrackLength(), 134);
        s->setMax(c.max);
        s->setMin(c.min);
        s->setValue(c.value);
        EXPECT_EQ(s->Value(), c.value);
        EXPECT_EQ(s->BarPos(), c.barPos) << c.min << ".." << c.max << " value " << c.value;
    }
}

// The host writes the position many times a second: the same Value or Max again draws and repaints
// nothing, and a new Value repaints only the track between the thumb's old and new places, which
// then reads as a slider given that value from the start.
TEST(Slider, RepaintsOnlyWhatAValueChanges) {
    using kelvane::testing::PaintLog;
    struct Case {
        bool horizontal;
        int from, to;
        QRect repainted;
    };
    // A 100-pixel track and a 10-pixel thumb: L = 90. Vertical bars put Max at the top.
    const Case cases[] = {
        {true, 20, 30, QRect(18, 0, 19, 10)},  // thumb from 18 to 27
        {true, 30, 20, QRect(18, 0, 19, 10)},  // and back
        {false, 20, 30, QRect(0, 63, 10, 19)}, // thumb from 72 to 63
        {true, 0, 100, QRect(0, 0, 100, 10)},  // end to end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.horizontal ? "horizontal " : "vertical ") << c.from << " to " << c.to);
        auto s = c.horizontal ? makeSlider(100, 10, 10, true) : makeSlider(10, 100, 10, false);
        s->setValue(c.from);
        PaintLog log(s.get());
        const qint64 drawn = s->Canvas().cacheKey();
        for (int again = 0; again < 3; ++again) {
            s->setValue(c.from);
            s->setMax(100);
        }
        PaintLog::Deliver();
        EXPECT_EQ(log.count(), 0);
        EXPECT_EQ(s->Canvas().cacheKey(), drawn) << "drawn again";

        s->setValue(c.to);
        PaintLog::Deliver();
        EXPECT_GE(log.count(), 1);
        EXPECT_EQ(log.painted().boundingRect(), c.repainted);
        auto fresh = c.horizontal ? makeSlider(100, 10, 10, true) : makeSlider(10, 100, 10, false);
        fresh->setValue(c.to);
        EXPECT_EQ(s->Canvas(), fresh->Canvas());
        EXPECT_EQ(PaintLog::OnScreen(s.get()), s->Canvas().convertToFormat(QImage::Format_RGB32));
    }
}

TEST(Slider, ThumbOffsetToValueOnClick) {
    struct Case {
        int min, max, barPos, value;
    };
    // 164-pixel track, 30-pixel thumb (L = 134): a click at x centres the thumb at x - 15.
    const std::vector<Case> cases = {
        {0, 200, 20, 30},
        {0, 67, 1, 0},
        {0, 67, 3, 2},
        {0, 67, 5, 2},
        {0, 67, 7, 4}, // halves go to even
        {-100, 100, 67, 0},
        {INT_MIN, INT_MAX, 0, INT_MIN},
        {INT_MIN, INT_MAX, 134, INT_MAX},
        {INT_MIN, INT_MAX, 67, 0},
    };
    for (const Case& c : cases) {
        auto s = makeSlider(164, 8, 30, true);
        ASSERT_EQ(s->TrackLength(), 134);
        s->setMax(c.max);
        s->setMin(c.min);
        // Park the thumb away from the click so the press is on the track, not the thumb.
        s->setValue(c.barPos < 67 ? c.max : c.min);
        QSignalSpy change(s.get(), &Slider::Change);
        press(*s, QPointF(c.barPos + 15, 4));
        EXPECT_EQ(s->BarPos(), c.barPos);
        release(*s, QPointF(c.barPos + 15, 4));
        EXPECT_EQ(s->Value(), c.value) << c.min << ".." << c.max << " offset " << c.barPos;
        ASSERT_EQ(change.count(), 1);
        EXPECT_EQ(change.at(0).at(0).toInt(), c.value);
    }
}

TEST(Slider, ClickAndDragKeepTheThumbInsideTheTrack) {
    // 163-pixel track, 29-pixel thumb: halves of 14.5 round to even, yet the ends land on 0 and 134.
    struct Case {
        double x;
        int barPos;
    };
    const std::vector<Case> cases = {{-500, 0}, {0, 0},    {14, 0},    {15, 0},    {34.5, 20},
                                     {35, 20},  {100, 86}, {160, 134}, {163, 134}, {5000, 134}};
    for (const Case& c : cases) {
        auto s = makeSlider(163, 8, 29, true);
        s->setMax(200);
        s->setValue(100); // thumb at 67
        press(*s, QPointF(81, 4));
        ASSERT_TRUE(s->Dragging());
        moveTo(*s, QPointF(c.x, 4));
        EXPECT_EQ(s->BarPos(), c.barPos) << "drag to " << c.x;
        release(*s, QPointF(c.x, 4));

        auto t = makeSlider(163, 8, 29, true);
        t->setValue(100); // thumb at the far end, out of the way of most clicks
        if (c.x >= 0 && c.x < 134) {
            press(*t, QPointF(c.x, 4));
            EXPECT_EQ(t->BarPos(), c.barPos) << "click at " << c.x;
            release(*t, QPointF(c.x, 4));
        }
    }
}

TEST(Slider, VerticalMirrorPutsMaxAtTheTop) {
    // 110-pixel track, 10-pixel thumb: L = 100.
    auto s = makeSlider(8, 110, 10, false);
    ASSERT_EQ(s->TrackLength(), 100);
    s->setValue(30);
    EXPECT_EQ(s->BarPos(), 70);
    s->setValue(100);
    EXPECT_EQ(s->BarPos(), 0);
    press(*s, QPointF(4, 75)); // centre at 75 puts the thumb at offset 70
    release(*s, QPointF(4, 75));
    EXPECT_EQ(s->Value(), 30);

    auto sym = makeSlider(8, 110, 10, false);
    sym->setMin(-50);
    sym->setMax(50);
    sym->setValue(20); // drawn as -20: 30 % of L from the top
    EXPECT_EQ(sym->BarPos(), 30);
    sym->setValue(-50);
    EXPECT_EQ(sym->BarPos(), 100);
    press(*sym, QPointF(4, 35));
    release(*sym, QPointF(4, 35));
    EXPECT_EQ(sym->Value(), 20);

    // A range away from 0 still maps the whole track: Min at the bottom, Max at the top.
    auto off = makeSlider(8, 110, 10, false);
    off->setMax(300);
    off->setMin(200);
    off->setValue(300);
    EXPECT_EQ(off->BarPos(), 0);
    off->setValue(200);
    EXPECT_EQ(off->BarPos(), 100);
    off->setValue(230);
    EXPECT_EQ(off->BarPos(), 70);
}

TEST(Slider, LargeChangeSteps) {
    struct Case {
        int min, max, value, step;
        double clickX; // 163-pixel track, 29-pixel thumb
        int after;
    };
    const std::vector<Case> cases = {
        {0, 100, 50, 10, 150, 60}, // beyond the thumb adds
        {0, 100, 50, 10, 5, 40},   // before it subtracts
        {0, 100, 95, 10, 5, 85},
        {0, 100, 5, 10, 150, 15},
        {0, 100, 5, 10, 1, 5},                                  // would leave the range: ignored
        {0, 100, 50, -5, 150, 45},                              // a negative step subtracts beyond the thumb
        {INT_MIN, INT_MAX, INT_MAX - 3, -10, 10, INT_MAX - 3},  // no wrap past the top
        {INT_MIN, INT_MAX, INT_MIN + 3, -10, 100, INT_MIN + 3}, // nor past the bottom
    };
    for (const Case& c : cases) {
        auto s = makeSlider(163, 8, 29, true);
        s->setMax(c.max);
        s->setMin(c.min);
        s->setLargeChange(c.step);
        ASSERT_EQ(s->LargeChange(), c.step);
        s->setValue(c.value);
        const int before = s->BarPos();
        ASSERT_FALSE(c.clickX >= before && c.clickX <= before + 29) << "click must miss the thumb";
        press(*s, QPointF(c.clickX, 4));
        EXPECT_EQ(s->Value(), c.after) << c.value << " step " << c.step << " at " << c.clickX;
        EXPECT_FALSE(s->Dragging());
    }
    // Vertical: a press below the thumb also adds.
    auto v = makeSlider(8, 110, 10, false);
    v->setLargeChange(10);
    v->setValue(50); // thumb at 50
    press(*v, QPointF(4, 100));
    EXPECT_EQ(v->Value(), 60);
}

TEST(Slider, RangeSetterRefusals) {
    auto s = makeSlider(163, 8, 29, true);
    s->setValue(40);
    const QImage before = s->Canvas();
    PropertyBag bag;
    s->WriteProperties(bag);
    QSignalSpy change(s.get(), &Slider::Change);
    QSignalSpy notified(s.get(), &Slider::PropertyChanged);
    for (int v : {101, -1, INT_MAX, INT_MIN}) {
        s->setValue(v);
        EXPECT_EQ(s->Value(), 40);
    }
    EXPECT_EQ(s->Canvas(), before);
    EXPECT_EQ(notified.count(), 0);
    EXPECT_EQ(change.count(), 0);
    PropertyBag after;
    s->WriteProperties(after);
    EXPECT_EQ(after.stored(), bag.stored());

    // A step must be below Max and fit 16 bits.
    s->setLargeChange(100);
    s->setLargeChange(40000);
    EXPECT_EQ(s->LargeChange(), 0);
    EXPECT_EQ(notified.count(), 0);
    s->setLargeChange(99);
    EXPECT_EQ(s->LargeChange(), 99);

    // Max and Min pull Value along and are not checked against each other.
    s->setMax(30);
    EXPECT_EQ(s->Value(), 30);
    s->setMin(200);
    EXPECT_EQ(s->Min(), 200);
    EXPECT_EQ(s->Value(), 200);
    EXPECT_EQ(change.count(), 0);
}

TEST(Slider, ChangeComesOnlyFromTheUser) {
    auto s = makeSlider(163, 8, 29, true);
    QSignalSpy change(s.get(), &Slider::Change);
    // The host's position updates.
    for (int v = 0; v <= 100; v += 10)
        s->setValue(v);
    s->setMax(200);
    s->setMin(5);
    s->setValue(100);
    EXPECT_EQ(change.count(), 0);

    // A drag raises Change on each step, not at its release.
    press(*s, QPointF(s->BarPos() + 10, 4));
    ASSERT_TRUE(s->Dragging());
    moveTo(*s, QPointF(60, 4));
    moveTo(*s, QPointF(70, 4));
    EXPECT_EQ(change.count(), 2);
    release(*s, QPointF(70, 4));
    EXPECT_EQ(change.count(), 2);
    EXPECT_FALSE(s->Dragging());
    EXPECT_FALSE(s->Down());
}

TEST(Slider, HeldThumbIgnoresTheHostButNotMax) {
    auto s = makeSlider(163, 8, 29, true);
    s->setMax(200);
    s->setValue(100);
    press(*s, QPointF(s->BarPos() + 14, 4));
    ASSERT_TRUE(s->Down());
    s->setValue(10);
    EXPECT_EQ(s->Value(), 100);
    s->setMax(50);
    EXPECT_EQ(s->Value(), 50);
    EXPECT_EQ(s->BarPos(), 134);
    release(*s, QPointF(140, 4));
}

TEST(Slider, ThumbEdgesStartADrag) {
    for (double dx : {0.0, 29.0}) {
        auto s = makeSlider(163, 8, 29, true);
        s->setValue(50); // 67
        press(*s, QPointF(67 + dx, 4));
        EXPECT_TRUE(s->Dragging()) << dx;
        release(*s, QPointF(67 + dx, 4));
    }
    auto s = makeSlider(163, 8, 29, true);
    s->setValue(50);
    press(*s, QPointF(96.5, 4));
    EXPECT_FALSE(s->Dragging());
}

TEST(Slider, ClickSurvivesTheHostsPositionUpdates) {
    // The host writes the player's position every 25 ms; a click in between must still seek.
    auto s = makeSlider(163, 8, 29, true);
    s->setMax(200);
    s->setValue(10);
    QSignalSpy change(s.get(), &Slider::Change);
    press(*s, QPointF(115, 4)); // thumb centred at 115: offset 100, value 149
    for (int v = 11; v < 15; ++v) {
        s->setValue(v);
        s->setMax(200);
    }
    release(*s, QPointF(115, 4));
    ASSERT_EQ(change.count(), 1);
    EXPECT_EQ(change.at(0).at(0).toInt(), 149);
    EXPECT_EQ(s->Value(), 149);

    // The same with a step.
    auto t = makeSlider(163, 8, 29, true);
    t->setLargeChange(20);
    t->setValue(10);
    QSignalSpy stepped(t.get(), &Slider::Change);
    press(*t, QPointF(150, 4));
    EXPECT_EQ(t->Value(), 30);
    t->setValue(11);
    release(*t, QPointF(150, 4));
    ASSERT_EQ(stepped.count(), 1);
    EXPECT_EQ(stepped.at(0).at(0).toInt(), 30);
}

TEST(Slider, MouseEventsAndTheRightButton) {
    auto s = makeSlider(163, 8, 29, true);
    s->setMax(200);
    s->setValue(2); // offset 1.34 -> 1, which reads back as 1.49 -> 1
    ASSERT_EQ(s->BarPos(), 1);
    std::vector<QString> order;
    QObject::connect(s.get(), &Slider::MouseDown,
                     [&](int b, int, float, float) { order.push_back(QStringLiteral("down%1").arg(b)); });
    QObject::connect(s.get(), &Slider::MouseUp, [&](int b, int, float x, float) {
        order.push_back(QStringLiteral("up%1@%2").arg(b).arg(x));
    });
    QObject::connect(s.get(), &Slider::MouseMove, [&](int b, int, float x, float) {
        order.push_back(QStringLiteral("move%1@%2").arg(b).arg(x));
    });
    QObject::connect(s.get(), &Slider::Change,
                     [&](int v) { order.push_back(QStringLiteral("change%1").arg(v)); });

    press(*s, QPointF(100, 4), Qt::RightButton);
    moveTo(*s, QPointF(101.5, 4), Qt::RightButton);
    release(*s, QPointF(101.5, 4), Qt::RightButton);
    // The right press does nothing; the release reads the thumb back, a rounding step away.
    const std::vector<QString> expected = {"move2@101.5", "change1", "up2@101.5"};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(s->Value(), 1);

    order.clear();
    press(*s, QPointF(100, 4));
    release(*s, QPointF(100, 4));
    const std::vector<QString> left = {"down1", "change128", "up1@100"}; // offset 86 -> 128.4
    EXPECT_EQ(order, left);
}

TEST(Slider, MaxEqualToMin) {
    auto s = makeSlider(163, 8, 29, true);
    s->setValue(40);
    s->setMax(40); // thumb at the end
    s->setMin(40);
    EXPECT_EQ(s->BarPos(), 134);
    s->setValue(40);
    EXPECT_EQ(s->BarPos(), 134) << "no range: the thumb stays where it was";
    QSignalSpy change(s.get(), &Slider::Change);
    clickAt(*s, 10);
    EXPECT_EQ(s->Value(), 40);
    ASSERT_EQ(change.count(), 1);
}

TEST(Slider, PositionExchangesWidthAndHeight) {
    Slider s;
    s.resize(163, 8);
    s.show();
    s.setPosition(1);
    EXPECT_EQ(s.size(), QSize(8, 163));
    s.setPosition(1);
    EXPECT_EQ(s.size(), QSize(163, 8));
    EXPECT_EQ(s.ThumbSize(), QSize(9, 8)) << "a bare thumb is 9 long and as thick as the bar";
}

TEST(Slider, FallbackColoursWithoutPictures) {
    auto s = makeSlider(100, 8, 0, true);
    s->setValue(50); // L = 91: offset 45.5 -> 46
    ASSERT_EQ(s->BarPos(), 46);
    auto colours = [&](const QImage& img) {
        return std::vector<QColor>{pixel(img, 45, 4), pixel(img, 46, 0), pixel(img, 54, 7),
                                   pixel(img, 55, 4)};
    };
    const std::vector<QColor> white = {kTrack, Qt::white, Qt::white, kTrack};
    EXPECT_EQ(colours(s->grab().toImage()), white);

    press(*s, QPointF(50, 4));
    const std::vector<QColor> green = {kTrack, QColor(0, 255, 0), QColor(0, 255, 0), kTrack};
    EXPECT_EQ(colours(s->grab().toImage()), green);
    release(*s, QPointF(50, 4));

    s->setPointerProbe([] { return true; });
    moveTo(*s, QPointF(20, 4), Qt::NoButton);
    const std::vector<QColor> red = {kTrack, QColor(255, 0, 0), QColor(255, 0, 0), kTrack};
    EXPECT_EQ(colours(s->grab().toImage()), red);
}

TEST(Slider, HoverPictureFollowsTheTimer) {
    auto s = makeSlider(163, 8, 29, true);
    s->setValue(50); // 67
    bool pointerOver = true;
    s->setPointerProbe([&] { return pointerOver; });
    auto thumbColour = [&] {
        return pixel(s->Canvas(), 80, 4);
    };
    EXPECT_EQ(thumbColour(), kBar);

    moveTo(*s, QPointF(10, 4), Qt::NoButton);
    EXPECT_TRUE(s->Over());
    EXPECT_TRUE(s->OverTimerEnabled());
    EXPECT_EQ(thumbColour(), kOver);

    s->OverTimerTick();
    EXPECT_TRUE(s->OverTimerEnabled());
    EXPECT_EQ(thumbColour(), kOver);

    // Pressed while hovering shows the pressed picture; released, the hover one again.
    press(*s, QPointF(80, 4));
    EXPECT_EQ(thumbColour(), kDown);
    release(*s, QPointF(80, 4));
    EXPECT_EQ(thumbColour(), kOver);

    pointerOver = false;
    s->OverTimerTick();
    EXPECT_FALSE(s->Over());
    EXPECT_FALSE(s->OverTimerEnabled());
    EXPECT_EQ(thumbColour(), kBar);
}

TEST(Slider, StoredProperties) {
    // The main window's two bars store exactly what they differ in.
    struct Case {
        PropertyBag bag;
        QSize layout;
        QStringList keys;
        int value;
        QSize thumb;
    };
    const std::vector<Case> cases = {
        {kelvane::controls::TimeSliderProperties(),
         QSize(163, 8),
         {"BackColor", "Bar", "BarDown", "BarOver", "PictureProgress", "Position"},
         0,
         QSize(29, 8)},
        {kelvane::controls::Slider1Properties(),
         QSize(81, 8),
         {"BackColor", "Bar", "BarDown", "BarOver", "Position", "Value"},
         50,
         QSize(13, 8)},
    };
    for (const Case& c : cases) {
        Slider s;
        s.ReadProperties(c.bag);
        s.resize(c.layout);
        s.show();
        EXPECT_EQ(s.Position(), 1);
        EXPECT_EQ(s.Value(), c.value);
        EXPECT_EQ(s.Max(), 100);
        EXPECT_EQ(s.BackColor(), QColor(Qt::black));
        EXPECT_EQ(s.ThumbSize(), c.thumb);
        EXPECT_EQ(s.TrackSize(), c.layout);
        PropertyBag written;
        s.WriteProperties(written);
        EXPECT_EQ(written.stored().keys(), c.keys);
        EXPECT_EQ(written.stored(), c.bag.stored());
    }
    auto t = makeSlider(163, 8, 29, true);
    t->setMax(500);
    t->setMin(-7);
    t->setLargeChange(-3);
    t->setValue(250);
    PropertyBag bag;
    t->WriteProperties(bag);
    Slider back;
    back.ReadProperties(bag);
    back.resize(163, 8);
    back.show();
    EXPECT_EQ(back.Min(), -7);
    EXPECT_EQ(back.Max(), 500);
    EXPECT_EQ(back.LargeChange(), -3);
    EXPECT_EQ(back.Value(), 250);
    EXPECT_EQ(back.BarPos(), t->BarPos());
    EXPECT_EQ(back.Canvas(), t->Canvas());
}

TEST(Slider, SkinnedBarsDraw) {
    Slider s;
    s.ReadProperties(kelvane::controls::TimeSliderProperties());
    s.resize(163, 8);
    s.show();
    s.setMax(200);
    s.setValue(100); // thumb at 67..95
    const QImage img = s.grab().toImage();
    // The glow fills the track up to the thumb, black beyond it.
    const QColor lit = pixel(img, 30, 3);
    EXPECT_GT(lit.red(), 200);
    EXPECT_GT(lit.red(), lit.blue());
    EXPECT_EQ(pixel(img, 120, 3), QColor(Qt::black));
    EXPECT_EQ(pixel(img, 81, 4),
              pixel(kelvane::controls::TimeSliderProperties().ReadProperty("Bar").value<QImage>(), 14, 4));

    Slider b;
    b.ReadProperties(kelvane::controls::Slider1Properties());
    b.resize(81, 8);
    b.show();
    EXPECT_EQ(b.BarPos(), 34); // 50 % of 68
    if (const QByteArray dir = qgetenv("KELVANE_RENDER_DIR"); !dir.isEmpty()) {
        img.scaled(img.size() * 6).save(QString::fromLocal8Bit(dir) + "/timeslider.png");
        const QImage bal = b.grab().toImage();
        bal.scaled(bal.size() * 6).save(QString::fromLocal8Bit(dir) + "/balance.png");
    }
}

TEST(Slider, HoverEndsWhenTheCursorLeaves) {
    // The window system's own answer to "what is under the cursor", on the offscreen screen.
    auto s = makeSlider(163, 8, 29, true);
    s->move(40, 40);
    const QPoint inside = s->mapToGlobal(QPoint(10, 4));
    QCursor::setPos(inside);
    if (QCursor::pos() != inside)
        GTEST_SKIP() << "this platform cannot place the cursor";
    moveTo(*s, QPointF(10, 4), Qt::NoButton);
    ASSERT_TRUE(s->OverTimerEnabled());
    s->OverTimerTick();
    EXPECT_TRUE(s->Over());
    QCursor::setPos(s->mapToGlobal(QPoint(10, 200)));
    s->OverTimerTick();
    EXPECT_FALSE(s->Over());
    EXPECT_FALSE(s->OverTimerEnabled());
}

TEST(Slider, ResetPicturesAndTheCursorPicture) {
    auto s = makeSlider(163, 8, 29, true);
    s->setPictureProgress(solid(163, 8, QColor(250, 120, 0)));
    s->setMouseIcon(solid(16, 16, Qt::magenta));
    EXPECT_EQ(s->cursor().shape(), Qt::BitmapCursor);
    s->setValue(50);
    PropertyBag bag;
    s->WriteProperties(bag);
    EXPECT_TRUE(bag.contains("MouseIcon"));
    EXPECT_TRUE(bag.contains("PictureProgress"));

    const QImage drawn = s->Canvas();
    QSignalSpy notified(s.get(), &Slider::PropertyChanged);
    s->ResetPictures();
    EXPECT_EQ(s->Canvas(), drawn) << "no redraw";
    EXPECT_EQ(notified.count(), 0);
    EXPECT_EQ(s->cursor().shape(), Qt::ArrowCursor);
    PropertyBag cleared;
    s->WriteProperties(cleared);
    for (const char* key : {"MouseIcon", "PictureProgress", "Bar", "BarOver", "BarDown", "PictureBack"})
        EXPECT_FALSE(cleared.contains(key)) << key;

    // The next draw shows the bare surfaces: the track colour and a white thumb.
    s->setValue(50);
    EXPECT_EQ(pixel(s->Canvas(), 30, 4), kTrack);
    EXPECT_EQ(pixel(s->Canvas(), 80, 4), QColor(Qt::white));
}
