// The keypad, the entry box, loading a destination, the red button's question and a whole jump,
// under a driven clock.
#include "time_machine_fixture.h"

#include <gtest/gtest.h>

using kelvane::forms::MsgButtons;
using kelvane::forms::MsgIcon;
using kelvane::forms::MsgResult;
using kelvane::timetravel::TimeTravelPanel;
using kelvane::timetravel::test::TimeMachine;

TEST(Keypad, KeysEnterTheirDigitsPlayTheirSoundsAndClearTheWay) {
    TimeMachine m;
    m.startUp();
    const char* captions = "1234567890";
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(m.panel->letter.at(std::size_t(i))->text(), QString(QChar::fromLatin1(captions[i]))) << i;
        EXPECT_EQ(TimeTravelPanel::KeyDigit(i), m.panel->letter.at(std::size_t(i))->text());
    }
    // Telephone layout: 1 2 3 / 4 5 6 / 7 8 9 / 0 under the 8.
    const auto at = [&](int i) {
        return m.panel->letter.at(std::size_t(i))->geometry();
    };
    EXPECT_LT(at(0).left(), at(1).left());
    EXPECT_LT(at(1).left(), at(2).left());
    EXPECT_LT(at(0).top(), at(3).top());
    EXPECT_LT(at(3).top(), at(6).top());
    EXPECT_LT(at(7).top(), at(9).top());
    EXPECT_NEAR(at(9).center().x(), at(7).center().x(), 2);

    ASSERT_TRUE(m.panel->MorphDisplay(10)->isHidden());
    m.panel->letter.at(9)->click(); // "0"
    EXPECT_EQ(m.wmp1.calls, (QStringList{"stop", "URL /opt/kelvane/0.wav", "play"}));
    EXPECT_EQ(m.hooks, (QStringList{"volume", "panels", "media"}));
    EXPECT_FALSE(m.panel->MorphDisplay(10)->isHidden());
    EXPECT_EQ(m.panel->MorphDisplay(10)->Value(), "0");
    m.wmp1.calls.clear();
    m.panel->letter.at(4)->click(); // "5"
    EXPECT_EQ(m.wmp1.calls, (QStringList{"stop", "URL /opt/kelvane/5.wav", "play"}));
    EXPECT_EQ(m.panel->AlarmSetting->text(), "05");
    EXPECT_EQ(m.panel->AlarmSetting->cursorPosition(), 2);
    EXPECT_EQ(m.panel->Text13, "05");
}

TEST(Keypad, AThirteenthDigitEmptiesTheEntryWithinASecond) {
    TimeMachine m;
    m.startUp();
    m.press("070419551430");
    m.advance(1000);
    ASSERT_EQ(m.panel->FFF, "070419551430");
    m.wmp1.calls.clear();
    m.press("7");
    EXPECT_EQ(m.wmp1.calls, (QStringList{"stop", "URL /opt/kelvane/7.wav", "play"}));
    EXPECT_EQ(m.panel->AlarmSetting->text(), "0704195514307");
    m.advance(1000);
    EXPECT_EQ(m.panel->AlarmSetting->text(), "");
    EXPECT_EQ(m.panel->FFF, "");
}

TEST(Keypad, TheBlackButtonLoadsTheEntryAsItStands) {
    TimeMachine m;
    m.startUp();
    m.advance(1000);
    m.hooks.clear();
    // Keyed and loaded within the same second: no copy of the entry has been taken yet.
    m.press("070419551430");
    m.wmp1.calls.clear();
    m.panel->Command8_Click();
    EXPECT_EQ(m.destinationRow(), (QStringList{"JUL", "04", "1955", "14", "30"}));
    EXPECT_EQ(m.panel->DATAMONTH, "07");
    EXPECT_EQ(m.panel->DATAYEAR, "1955");
    EXPECT_EQ(m.panel->Text14, "07");
    EXPECT_EQ(m.panel->Text15, "04");
    EXPECT_FALSE(m.panel->Picture5->isHidden());
    EXPECT_EQ(m.wmp1.calls, (QStringList{"stop"}));
    EXPECT_TRUE(m.hooks.endsWith("f"));
    // The minute follows the loaded part on every clock tick; the entry box keeps its text.
    m.advance(1000);
    EXPECT_EQ(m.value(12), "30");
    EXPECT_EQ(m.panel->AlarmSetting->text(), "070419551430");
}

TEST(Keypad, TheBlackButtonChecksTheEntryFirst) {
    TimeMachine m;
    m.startUp();
    m.panel->AlarmSetting->setText("070419551430");
    m.panel->Command8_Click();
    // No date: emptied at once, and the destination loaded before stays.
    m.panel->AlarmSetting->setText("02301985");
    m.panel->Command8_Click();
    EXPECT_EQ(m.panel->AlarmSetting->text(), "");
    EXPECT_EQ(m.destinationRow(), (QStringList{"JUL", "04", "1955", "14", "30"}));
    EXPECT_TRUE(m.panel->Picture5->isHidden());
    // A partial entry that may still become a date loads as far as it goes.
    m.panel->AlarmSetting->setText("02");
    m.panel->Command8_Click();
    EXPECT_EQ(m.panel->AlarmSetting->text(), "02");
    EXPECT_EQ(m.destinationRow(), (QStringList{"FEB", "", "", "", ""}));
    EXPECT_FALSE(m.panel->Picture5->isHidden());
    // A one-character month part leaves the month label as it was.
    m.panel->AlarmSetting->setText("1");
    m.panel->Command8_Click();
    EXPECT_EQ(m.panel->Label1->text(), "FEB");
    EXPECT_EQ(m.panel->DATAMONTH, "1");
}

TEST(RedButton, ShortEntryPlaysTheSoundAndAsksNothing) {
    for (const char* entry : {"", "07041955143"}) {
        TimeMachine m;
        m.startUp();
        m.panel->AlarmSetting->setText(QString::fromLatin1(entry));
        m.panel->Command3->click();
        EXPECT_EQ(m.wmp1.calls, (QStringList{"stop", "URL /opt/kelvane/88 miles per hour.mp3", "play"}))
            << entry;
        EXPECT_EQ(m.hooks, (QStringList{"Frame6"}));
        EXPECT_TRUE(m.boxes.shown().isEmpty());
        EXPECT_FALSE(m.panel->Timer4.Enabled());
    }
}

TEST(RedButton, AnsweringNoCancels) {
    TimeMachine m;
    m.startUp();
    m.panel->AlarmSetting->setText("070419551430");
    m.boxes.queueAnswer(MsgResult::No);
    m.panel->Command3_Click();
    ASSERT_EQ(m.boxes.shown().size(), 2);
    EXPECT_EQ(m.boxes.shown().at(0),
              (kelvane::forms::MessageRequest{"Do you want to Time Travel ?", MsgButtons::YesNo,
                                              MsgIcon::Exclamation, "Confirm"}));
    EXPECT_EQ(m.boxes.shown().at(1), (kelvane::forms::MessageRequest{"Action canceled", MsgButtons::OK,
                                                                     MsgIcon::Information, "Confirm"}));
    EXPECT_FALSE(m.panel->Timer4.Enabled());
    EXPECT_FALSE(m.panel->Timer5.Enabled());
    // The sound was started before the question and is left playing.
    EXPECT_EQ(m.wmp1.calls.last(), "play");
}

namespace {

// A machine at 3 March 2018 09:05:50 with 4 July 1955 14:30 loaded, about to confirm.
TimeMachine& Loaded(TimeMachine& m) {
    m.startUp();
    m.advance(1000);
    m.panel->AlarmSetting->setText("070419551430");
    m.panel->Command8_Click();
    m.advance(1000);
    return m;
}

void Confirm(TimeMachine& m) {
    m.boxes.queueAnswer(MsgResult::Yes);
    m.panel->Command3_Click();
}

} // namespace

TEST(Jump, ClimbArrivalFallAndReturn) {
    TimeMachine m(QDateTime(QDate(2018, 3, 3), QTime(9, 5, 50)));
    Loaded(m);
    ASSERT_EQ(m.presentRow(), (QStringList{"MAR", "3", "2018", "9", "5"}));
    Confirm(m);
    EXPECT_EQ(m.boxes.shownTexts(), (QStringList{"Do you want to Time Travel ?"}));
    EXPECT_EQ(m.panel->JumpSpeed, 0);

    m.advance(100);
    EXPECT_EQ(m.panel->JumpSpeed, 0);
    m.advance(100);
    EXPECT_EQ(m.value(10), "1"); // one step every 200 ms
    EXPECT_EQ(m.panel->Text9, "1");
    m.advance(17600 - 300);
    EXPECT_EQ(m.value(10), "87");
    // The present row has run on with the clock past 09:06; the bottom row follows it.
    EXPECT_EQ(m.presentRow(), (QStringList{"MAR", "3", "2018", "9", "6"}));
    const QStringList departure = m.presentRow();
    m.advance(100);
    // 88 after 17.6 s, and the arrival at once.
    EXPECT_EQ(m.value(10), "88");
    EXPECT_EQ(m.presentRow(), (QStringList{"JUL", "04", "1955", "14", "30"}));
    EXPECT_EQ(m.departedRow(), departure);
    EXPECT_FALSE(m.panel->Timer1.Enabled());
    EXPECT_FALSE(m.panel->Timer3.Enabled());
    EXPECT_FALSE(m.panel->Timer4.Enabled());

    // The fall: one step every 300 ms, 0 after another 26.4 s; both rows hold meanwhile.
    m.advance(300);
    EXPECT_EQ(m.value(10), "87");
    m.advance(26400 - 900);
    EXPECT_EQ(m.value(10), "2");
    EXPECT_EQ(m.presentRow(), (QStringList{"JUL", "04", "1955", "14", "30"}));
    EXPECT_EQ(m.departedRow(), departure);
    m.advance(300);
    EXPECT_EQ(m.value(10), "1");
    m.advance(300);
    EXPECT_EQ(m.value(10), "0");
    EXPECT_TRUE(m.panel->Timer1.Enabled());
    EXPECT_FALSE(m.panel->Timer5.Enabled());
    EXPECT_TRUE(m.panel->Timer6.Enabled());

    // Within a second the clock is back; the last-departed row keeps the departure.
    m.advance(1000);
    EXPECT_EQ(m.presentRow(), (QStringList{"MAR", "3", "2018", "9", "6"}));
    EXPECT_EQ(m.departedRow(), departure);
    m.advance(60000);
    EXPECT_EQ(m.value(1), "7");
    EXPECT_EQ(m.value(10), "0");
    EXPECT_EQ(m.departedRow(), departure);
    EXPECT_EQ(m.destinationRow(), (QStringList{"JUL", "04", "1955", "14", "30"}));
    EXPECT_EQ(m.panel->AlarmSetting->text(), "070419551430");
}

TEST(Jump, ConfirmingAgainRestartsTheClimb) {
    TimeMachine m;
    Loaded(m);
    Confirm(m);
    m.advance(17600 + 3000); // arrived, falling: 10 steps down
    ASSERT_EQ(m.value(10), "78");
    ASSERT_FALSE(m.panel->Timer1.Enabled());
    Confirm(m);
    EXPECT_EQ(m.panel->JumpSpeed, 0);
    m.advance(200);
    EXPECT_EQ(m.value(10), "1");
    // The present row follows the clock again, and the bottom row the present row.
    m.advance(1000);
    EXPECT_EQ(m.presentRow(), (QStringList{"MAR", "3", "2018", "9", "5"}));
    EXPECT_EQ(m.departedRow(), m.presentRow());
    m.advance(17600 - 1200 - 100);
    EXPECT_EQ(m.value(10), "87");
    m.advance(100);
    EXPECT_EQ(m.presentRow(), (QStringList{"JUL", "04", "1955", "14", "30"}));
}

TEST(Jump, ConfirmingDuringTheClimbStartsItAgainFromZero) {
    TimeMachine m;
    Loaded(m);
    Confirm(m);
    m.advance(5000);
    ASSERT_EQ(m.value(10), "25");
    Confirm(m);
    // The climb's timer keeps its count: the next step comes on its old beat.
    m.advance(200);
    EXPECT_EQ(m.value(10), "1");
}

TEST(Jump, AnEntryNeverLoadedArrivesAtTheDestinationRowAsItIs) {
    TimeMachine m;
    m.startUp();
    m.advance(1000);
    m.panel->AlarmSetting->setText("123119992359");
    Confirm(m);
    m.advance(17600);
    EXPECT_EQ(m.presentRow(), (QStringList{"", "", "", "", ""}));
}

TEST(UnreachableHandlers, DoWhatTheyWould) {
    TimeMachine m;
    m.startUp();
    m.panel->Command1_Click(); // the jump without the length test
    EXPECT_TRUE(m.panel->Timer4.Enabled());
    m.panel->Text14 = "07";
    m.panel->Text15 = "04";
    m.panel->Text13 = "1225";
    m.panel->AlarmSetting->setText("12");
    m.panel->Command16_Click();
    EXPECT_EQ(m.panel->Label7, "0704");
    EXPECT_EQ(m.panel->Text14, "12");
    EXPECT_EQ(m.panel->Text15, "25");
    EXPECT_EQ(m.panel->AlarmSetting->text(), "");
    m.panel->Command10_Click();
    EXPECT_EQ(m.hooks.last(), "15420");
    EXPECT_EQ(m.wmp2.calls, (QStringList{"stop"}));
    for (QPushButton* b :
         {m.panel->Command1, m.panel->Command2, m.panel->Command7, m.panel->Command10, m.panel->Command16})
        EXPECT_TRUE(b->isHidden());
}
