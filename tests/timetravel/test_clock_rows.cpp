// The clock rows under a driven clock: the present row and its month, the bottom row's copy, the
// once-a-second entry checks and the colons' blinking; the copying timers' rests.
#include "time_machine_fixture.h"

#include <QComboBox>
#include <QFrame>

#include <gtest/gtest.h>

#include <vector>

using kelvane::timetravel::test::TimeMachine;

namespace {

// Whether a display's left or right half has lit pixels (the rows' background is black).
bool Lit(const QImage& image, int fromX, int toX) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = fromX; x < toX; ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0)
                return true;
    return false;
}

} // namespace

TEST(ClockRows, PresentRowFollowsTheClockAndTheBottomRowCopiesIt) {
    TimeMachine m(QDateTime(QDate(2018, 3, 3), QTime(9, 5)));
    m.startUp();
    const QStringList blank = {"", "", "", "", ""};
    EXPECT_EQ(m.presentRow(), blank);
    m.advance(1000);
    EXPECT_EQ(m.presentRow(), (QStringList{"MAR", "3", "2018", "9", "5"}));
    EXPECT_EQ(m.panel->Text4, "9");
    EXPECT_EQ(m.panel->Text5, "5");
    EXPECT_EQ(m.panel->Text8, "3");
    // Right-aligned: the left cell of the day, hour and minute stays dark (cells of 28 pixels from
    // x = 3, 10 apart).
    for (int n : {3, 2, 1}) {
        const QImage& image = m.panel->MorphDisplay(n)->surfaceImage();
        ASSERT_FALSE(image.isNull()) << n;
        ASSERT_GE(image.width(), 80) << n;
        EXPECT_FALSE(Lit(image, 0, 36)) << n;
        EXPECT_TRUE(Lit(image, 41, 69)) << n;
    }
    // The bottom row repeats it within 100 ms; the destination row stays blank.
    m.advance(100);
    EXPECT_EQ(m.departedRow(), m.presentRow());
    EXPECT_EQ(m.destinationRow(), blank);
}

TEST(ClockRows, JustAfterMidnightTheHourIsZero) {
    TimeMachine m(QDateTime(QDate(2018, 12, 31), QTime(23, 59, 59)));
    m.startUp();
    m.advance(1000);
    EXPECT_EQ(m.presentRow(), (QStringList{"JAN", "1", "2019", "0", "0"}));
}

TEST(ClockRows, MonthNameWaitsWhileTheClockIsOff) {
    TimeMachine m;
    m.startUp();
    m.advance(1000);
    ASSERT_EQ(m.panel->Label2->text(), "MAR");
    m.panel->Timer1.setEnabled(false);
    m.panel->Text8 = "7";
    m.advance(2000);
    EXPECT_EQ(m.panel->Label2->text(), "MAR");
    // A month number without a name leaves it too.
    m.panel->Timer1.setEnabled(true);
    m.panel->Text8 = "13";
    m.panel->Timer2.fire();
    EXPECT_EQ(m.panel->Label2->text(), "MAR");
}

TEST(ClockRows, EntriesOutOfRangeAreEmptiedWithinTwoSeconds) {
    struct Case {
        const char* entry;
        bool kept;
    };
    const Case cases[] = {
        {"0", true},
        {"1", true},
        {"12", true},
        {"1231", true},
        {"02292020", true},
        {"070419551430", true},
        {"13", false},
        {"123119552400", false},
        {"123119552360", false},
        {"00", false},
        {"0230", false},
        {"02292019", false},
    };
    for (const Case& c : cases) {
        TimeMachine m;
        m.startUp();
        m.panel->AlarmSetting->setText(QString::fromLatin1(c.entry));
        m.advance(2000);
        EXPECT_EQ(m.panel->AlarmSetting->text(), c.kept ? QString::fromLatin1(c.entry) : QString())
            << c.entry;
        // The copy takes the emptied entry at the next tick.
        m.advance(1000);
        EXPECT_EQ(m.panel->FFF, m.panel->AlarmSetting->text()) << c.entry;
    }
}

TEST(ClockRows, TheLoadedLampGoesOutForAnEmptyOrErrorEntry) {
    for (const QString& entry : {QString(), QStringLiteral("ERROR")}) {
        TimeMachine m;
        m.startUp();
        m.panel->AlarmSetting->setText("07041955");
        m.panel->Command8_Click();
        ASSERT_FALSE(m.panel->Picture5->isHidden());
        m.panel->AlarmSetting->setText(entry);
        m.advance(1000);
        EXPECT_TRUE(m.panel->Picture5->isHidden()) << entry.toStdString();
        EXPECT_EQ(m.panel->AlarmSetting->text(), entry);
    }
}

TEST(ClockRows, PressedDigitsPastFourAreForgotten) {
    TimeMachine m;
    m.startUp();
    m.press("1234");
    m.advance(1000);
    EXPECT_EQ(m.panel->Text13, "1234");
    m.press("5");
    m.advance(1000);
    EXPECT_EQ(m.panel->Text13, "");
}

TEST(ClockRows, ColonsBlink) {
    TimeMachine m;
    m.startUp();
    const auto shown = [&] {
        const bool on = !m.panel->Picture2->isHidden();
        EXPECT_EQ(!m.panel->Picture3->isHidden(), on);
        EXPECT_EQ(!m.panel->Picture4->isHidden(), on);
        return on;
    };
    EXPECT_FALSE(shown()); // hidden until the first tick
    m.advance(1000);
    EXPECT_TRUE(shown());
    // Every two seconds they go dark for half a second: no tick of the two ever comes due with the other.
    for (int cycle = 0; cycle < 3; ++cycle) {
        m.advance(1400);
        EXPECT_TRUE(shown()) << cycle;
        m.advance(100);
        EXPECT_FALSE(shown()) << cycle;
        m.advance(400);
        EXPECT_FALSE(shown()) << cycle;
        m.advance(100);
        EXPECT_TRUE(shown()) << cycle;
    }
}

TEST(ClockRows, ColonsFindTheirBlinkAgainAfterTheWindowWasHeld) {
    // Held for five seconds, the two timers come due together and, counting again from there,
    // would keep ticking together: the colons would be lit again at once, or dark for a whole second.
    for (bool reversed : {false, true}) {
        TimeMachine m;
        m.startUp();
        m.advance(3000);
        m.stall(5000, reversed);
        // After a few seconds, dark for half a second every two seconds again.
        m.advance(4000);
        std::vector<int> darkRuns;
        int run = 0;
        for (int step = 0; step < 60; ++step) {
            m.advance(100);
            const bool dark = m.panel->Picture2->isHidden();
            if (dark)
                run += 100;
            else if (run > 0) {
                darkRuns.push_back(run);
                run = 0;
            }
        }
        EXPECT_EQ(darkRuns, (std::vector<int>{500, 500, 500})) << reversed;
    }
}

TEST(ClockRows, TimerSevenNeverTicks) {
    TimeMachine m;
    EXPECT_TRUE(m.panel->Timer7.Enabled());
    EXPECT_FALSE(m.panel->Timer7.isActive());
    EXPECT_FALSE(m.panel->Timer7.fire());
}

TEST(ClockRows, ControlsSitAtTheirDesignPlacesWithTheirSettings) {
    TimeMachine m;
    const auto& p = *m.panel;
    struct Place {
        QWidget* widget;
        QRect rect; // pixels on the 1022 x 770 canvas
    };
    const Place places[] = {
        {p.Label1, {120, 51, 153, 86}},
        {p.MorphDisplay(7), {308, 54, 95, 57}},
        {p.MorphDisplay(9), {445, 55, 187, 55}},
        {p.MorphDisplay(11), {690, 54, 96, 56}},
        {p.Picture2, {800, 67, 17, 31}},
        {p.MorphDisplay(12), {834, 54, 97, 57}},
        {p.Label2, {104, 189, 164, 67}},
        {p.MorphDisplay(3), {304, 192, 85, 54}},
        {p.MorphDisplay(6), {440, 192, 183, 58}},
        {p.MorphDisplay(2), {696, 192, 96, 52}},
        {p.Picture3, {801, 208, 17, 35}},
        {p.MorphDisplay(1), {832, 192, 92, 55}},
        {p.Label3, {103, 330, 164, 67}},
        {p.MorphDisplay(13), {305, 333, 80, 54}},
        {p.MorphDisplay(5), {440, 336, 177, 48}},
        {p.MorphDisplay(4), {696, 333, 92, 50}},
        {p.Picture4, {798, 344, 19, 37}},
        {p.MorphDisplay(8), {832, 333, 92, 52}},
        {p.MorphDisplay(10), {744, 456, 216, 109}},
        {p.AlarmSetting, {476, 474, 179, 28}},
        {p.Command3, {40, 464, 41, 33}},
        {p.Command8, {40, 648, 40, 32}},
        {p.letter[0], {142, 496, 50, 29}},
        {p.letter[9], {221, 652, 50, 29}},
    };
    for (const Place& place : places)
        EXPECT_EQ(place.widget->geometry(), place.rect) << place.widget->objectName().toStdString();

    // Rows: two cells (four for the years), the row's 3D colours, nothing shown at design.
    struct Row {
        std::array<int, 4> displays;
        unsigned c1, c2;
    };
    for (const Row& row : {Row{{7, 9, 11, 12}, 0x404080, 0x80FF}, Row{{3, 6, 2, 1}, 0x8000, 0xFF00},
                           Row{{13, 5, 4, 8}, 0xC0E0FF, 0x80C0FF}}) {
        for (std::size_t i = 0; i < 4; ++i) {
            const auto* d = p.MorphDisplay(row.displays[i]);
            EXPECT_EQ(d->NumDigits(), i == 1 ? 4 : 2) << row.displays[i];
            EXPECT_EQ(d->Seg3DColor1(), row.c1) << row.displays[i];
            EXPECT_EQ(d->Seg3DColor2(), row.c2) << row.displays[i];
            EXPECT_EQ(d->SegmentStyle(), 0);
            EXPECT_EQ(d->SegmentFillStyle(), 2);
            EXPECT_FALSE(d->ShowExponent());
            EXPECT_EQ(d->Value(), "");
            EXPECT_TRUE(d->isHidden());
        }
    }
    EXPECT_EQ(p.MorphDisplay(10)->Value(), "0");
    EXPECT_EQ(p.MorphDisplay(10)->SegmentHeight(), 36);
    EXPECT_EQ(p.MorphDisplay(10)->BackColor1(), 0x40u);
    for (QLabel* label : {p.Label1, p.Label2, p.Label3})
        label->ensurePolished();
    EXPECT_EQ(p.Label1->palette().color(QPalette::WindowText), QColor(0xFF, 0x80, 0x00));
    EXPECT_EQ(p.Label2->palette().color(QPalette::WindowText), QColor(0x00, 0xC0, 0x00));
    EXPECT_EQ(p.Label3->palette().color(QPalette::WindowText), QColor(0xFF, 0xFF, 0xC0));
    // The inert controls are never seen.
    EXPECT_GE(p.Combo1->x(), 1022);
    for (QWidget* w : std::initializer_list<QWidget*>{p.Command5, p.Command6, p.Label8, p.Label23, p.Frame4})
        EXPECT_TRUE(w->isHidden());
}

// Two machines side by side, one whose copying timers rest as in the event loop and one whose every
// timer ticks: through a new year's minute, the keypad, a loaded destination and a whole jump,
// everything shown is the same at every step, while the resting machine's copies tick far less.
TEST(ClockRows, TheCopyingTimersRestAndEverythingShownStaysTheSame) {
    const QDateTime start(QDate(2018, 12, 31), QTime(23, 59, 0));
    TimeMachine resting(start), ticking(start);
    resting.honourRests = true;
    const auto both = [&](const auto& step) {
        step(resting);
        step(ticking);
    };
    const auto shown = [](TimeMachine& m) {
        QStringList all = m.presentRow() + m.departedRow() + m.destinationRow();
        all << m.panel->FFF << m.panel->AlarmSetting->text() << m.value(10)
            << (m.panel->Picture2->isHidden() ? "dark" : "lit")
            << (m.panel->Picture5->isHidden() ? "unloaded" : "loaded");
        return all;
    };
    const auto run = [&](int ms, const char* what) {
        for (int step = 0; step < ms; step += 100) {
            resting.advance(100);
            ticking.advance(100);
            ASSERT_EQ(shown(resting).join(" | ").toStdString(), shown(ticking).join(" | ").toStdString())
                << what << ", " << step << " ms in";
        }
    };
    both([](TimeMachine& m) { m.startUp(); });
    ASSERT_NO_FATAL_FAILURE(run(65000, "the new year"));
    ASSERT_EQ(resting.presentRow(), (QStringList{"JAN", "1", "2019", "0", "0"}));
    both([](TimeMachine& m) { m.press("0704195514"); });
    ASSERT_NO_FATAL_FAILURE(run(3000, "digits"));
    both([](TimeMachine& m) { m.press("30"); });
    ASSERT_NO_FATAL_FAILURE(run(1500, "the whole entry"));
    both([](TimeMachine& m) { m.panel->Command8_Click(); });
    ASSERT_NO_FATAL_FAILURE(run(2000, "loaded"));
    both([](TimeMachine& m) {
        m.boxes.queueAnswer(kelvane::forms::MsgResult::Yes);
        m.panel->Command3_Click();
    });
    ASSERT_NO_FATAL_FAILURE(run(50000, "the jump"));
    ASSERT_EQ(resting.destinationRow(), (QStringList{"JUL", "04", "1955", "14", "30"}));
    EXPECT_LT(resting.ticks(resting.panel->Timer3), ticking.ticks(ticking.panel->Timer3) / 10);
    EXPECT_LT(resting.ticks(resting.panel->Timer2), ticking.ticks(ticking.panel->Timer2) / 4);
    EXPECT_LT(resting.ticks(resting.panel->Timer8), ticking.ticks(ticking.panel->Timer8) / 4);
}
