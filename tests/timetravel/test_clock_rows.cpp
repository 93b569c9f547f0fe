// The clock rows under a driven clock: the present row and its month, the bottom row's copy, the
// once-a-second entry checks and the colons' blinking.
#include "time_machine_fixture.h"

#include <gtest/gtest.h>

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

TEST(ClockRows, TimerSevenNeverTicks) {
    TimeMachine m;
    EXPECT_TRUE(m.panel->Timer7.Enabled());
    EXPECT_FALSE(m.panel->Timer7.isActive());
    EXPECT_FALSE(m.panel->Timer7.fire());
}
