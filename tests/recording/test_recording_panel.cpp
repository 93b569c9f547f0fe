// The console's recording buttons and clock over a recording window whose capture control logs
// what it is told: the poll that loads the window hidden, "Record " and "Stop ", the clock's
// carries, and the ways a recording does not start or ends early, which all leave the console idle.
#include "platform/forms/layout_scaler.h"
#include "recording/recording_panel.h"
#include "support/fake_capture.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kelvane::recording {
namespace {

using kelvane::testing::FakeCapture;

class RecordingPanelTest : public ::testing::Test {
protected:
    RecordingPanelTest() {
        window.resize(1022, 770);
        frame9 = new QWidget(&window);
        scaler.add(frame9, QRect(16, 314, 640, 396));
        Form100Services s;
        s.boxes = &boxes;
        s.makeCapture = kelvane::testing::FakeCaptures(fake);
        s.browseFolder = [this](QWidget*, const QString&) {
            return folder;
        };
        s.folderWritable = [](const QString&) {
            return true;
        };
        panel = new RecordingPanel(frame9, scaler, QRect(530, 8, 100, 138), std::move(s));
    }
    // The clock's labels and "RECORDING ": shown or not.
    bool clockShown() const {
        for (QLabel* l : {panel->Label43, panel->Label37, panel->Label38, panel->Label39, panel->Label40,
                          panel->Label41, panel->Label42})
            if (l->isHidden())
                return false;
        return true;
    }
    bool clockHidden() const {
        for (QLabel* l : {panel->Label43, panel->Label37, panel->Label38, panel->Label39, panel->Label40,
                          panel->Label41, panel->Label42})
            if (!l->isHidden())
                return false;
        return true;
    }
    void expectIdle() const {
        EXPECT_TRUE(clockHidden());
        EXPECT_TRUE(panel->Command47->isEnabled());
        EXPECT_FALSE(panel->Command48->isEnabled());
        EXPECT_FALSE(panel->Timer24.Enabled());
    }

    QTemporaryDir dir;
    QString folder = dir.path();
    kelvane::testing::FakeCaptureSetup fake; // before the window: its controls log here to the end
    forms::TestMessageBoxes boxes;
    QWidget window;
    forms::LayoutScaler scaler{&window};
    QWidget* frame9;
    RecordingPanel* panel;
};

TEST_F(RecordingPanelTest, StartsIdleAndThePollLoadsTheWindowHidden) {
    EXPECT_EQ(panel->Command47->toolTip(), QStringLiteral("Record "));
    EXPECT_EQ(panel->Command48->toolTip(), QStringLiteral("Stop "));
    EXPECT_EQ(panel->Command51->text(), QStringLiteral("Recording Properties"));
    EXPECT_EQ(panel->Label43->text(), QStringLiteral("RECORDING "));
    EXPECT_EQ(panel->Label41->text(), QStringLiteral("00"));
    EXPECT_EQ(panel->Label42->text(), QStringLiteral("Hours"));
    EXPECT_EQ(panel->Label40->text(), QStringLiteral("Mins"));
    EXPECT_EQ(panel->Label37->text(), QStringLiteral("Secs"));
    EXPECT_EQ(panel->Timer24.Interval(), 1000);
    EXPECT_EQ(panel->Timer25.Interval(), 500);
    EXPECT_TRUE(panel->Timer25.Enabled());
    expectIdle();
    EXPECT_EQ(panel->loadedForm100(), nullptr);
    ASSERT_TRUE(panel->Timer25.fire());
    ASSERT_NE(panel->loadedForm100(), nullptr);
    EXPECT_TRUE(panel->loadedForm100()->isHidden());
    EXPECT_EQ(panel->loadedForm100()->cbomp3bitrate->count(), 18); // its Load has run
    EXPECT_FALSE(panel->Timer24.Enabled());
}

TEST_F(RecordingPanelTest, RecordThenStop) {
    panel->Command47->click();
    EXPECT_TRUE(clockShown());
    EXPECT_FALSE(panel->Command47->isEnabled());
    EXPECT_TRUE(panel->Command48->isEnabled());
    EXPECT_EQ(panel->Label39->text(), QStringLiteral("0"));
    EXPECT_TRUE(fake.log.contains("form: StartRecord"));
    EXPECT_FALSE(panel->Timer24.Enabled()); // the poll starts the clock
    panel->Timer25.fire();
    EXPECT_TRUE(panel->Timer24.Enabled());
    panel->Timer24.fire();
    EXPECT_EQ(panel->Label39->text(), QStringLiteral("1"));

    fake.log.clear();
    panel->Command48->click();
    EXPECT_EQ(fake.log, (QStringList{"main: StopRecord", "form: StopRecord"}));
    expectIdle();
    EXPECT_EQ(panel->loadedForm100()->txtfilename->text(), folder + "/test.mp3");
    panel->Timer25.fire(); // the output box keeps its path, but nothing records
    EXPECT_FALSE(panel->Timer24.Enabled());
}

TEST_F(RecordingPanelTest, TheClockCarries) {
    panel->Command47->click();
    panel->Timer25.fire();
    for (int i = 0; i < 59; ++i)
        panel->Timer24.fire();
    EXPECT_EQ(panel->Label39->text(), QStringLiteral("59"));
    EXPECT_EQ(panel->Label38->text(), QStringLiteral("0"));
    panel->Timer24.fire(); // the seconds go to 0 and the minutes move on the same tick
    EXPECT_EQ(panel->Label39->text(), QStringLiteral("0"));
    EXPECT_EQ(panel->Label38->text(), QStringLiteral("1"));
    EXPECT_EQ(panel->Label41->text(), QStringLiteral("0"));
    panel->RecMinutes = 59;
    panel->RecSeconds = 59;
    panel->Timer24.fire();
    EXPECT_EQ(panel->Label39->text(), QStringLiteral("0"));
    EXPECT_EQ(panel->Label38->text(), QStringLiteral("0"));
    EXPECT_EQ(panel->Label41->text(), QStringLiteral("1"));
    EXPECT_EQ(panel->RecHours, 1);

    // A paused recording holds the clock.
    panel->loadedForm100()->cmdpause->click();
    panel->Timer24.fire();
    EXPECT_EQ(panel->Label39->text(), QStringLiteral("0"));
    panel->loadedForm100()->cmdresume->click();
    panel->Timer24.fire();
    EXPECT_EQ(panel->Label39->text(), QStringLiteral("1"));

    // The next recording's clock starts again from nothing.
    panel->Command48->click();
    panel->Command47->click();
    for (QLabel* l : {panel->Label41, panel->Label38, panel->Label39})
        EXPECT_EQ(l->text(), QStringLiteral("0"));
}

TEST_F(RecordingPanelTest, AStartThatDoesNotRecordLeavesTheConsoleIdle) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        qsizetype boxes; // what the window said
    } cases[] = {
        {"cancelled folder", [this] { folder.clear(); }, 0},
        {"the root", [this] { folder = "/"; }, 2},
        {"the bit-rate rule",
         [this] {
             panel->form100().cbomp3freq->setCurrentIndex(0);
             panel->form100().cbomp3bitrate->setCurrentText("192 bps");
         },
         2},
        {"a refused start", [this] { fake.refuse = "the device is busy"; }, 2},
    };
    for (const Case& c : cases) {
        folder = dir.path();
        fake.refuse.clear();
        boxes.clearShown();
        c.arrange();
        panel->Command47->click();
        SCOPED_TRACE(c.what);
        expectIdle();
        EXPECT_EQ(boxes.shown().size(), c.boxes);
        panel->Timer25.fire(); // the clock does not start for a recording that is not there
        EXPECT_FALSE(panel->Timer24.Enabled());
    }
}

TEST_F(RecordingPanelTest, ARecordingThatEndsEarlyReturnsTheConsoleToIdle) {
    panel->Command47->click();
    panel->Timer25.fire();
    static_cast<FakeCapture&>(panel->form100().AudioCapture1()).vanish();
    expectIdle();
    EXPECT_TRUE(boxes.shownTexts().last().startsWith("The recording stopped: the recording device is gone."));

    // Closing the window mid-recording ends the recording; the next poll loads a new window.
    panel->Command47->click();
    Form100* first = panel->loadedForm100();
    fake.log.clear();
    first->close();
    EXPECT_EQ(fake.log, QStringList{"form: StopRecord"});
    expectIdle();
    EXPECT_EQ(panel->loadedForm100(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    panel->Timer25.fire();
    ASSERT_NE(panel->loadedForm100(), nullptr);
    EXPECT_TRUE(panel->loadedForm100()->txtfilename->text().isEmpty());
    EXPECT_TRUE(panel->loadedForm100()->isHidden());
}

// The poll rests once it has loaded the window and found nothing to start: a recording started from
// the console, a new file name and a window closed wake it, and the clock starts as before.
TEST_F(RecordingPanelTest, ThePollRestsUntilSomethingItLooksAtChanges) {
    panel->Timer25.fire();
    ASSERT_NE(panel->loadedForm100(), nullptr);
    EXPECT_TRUE(panel->Timer25.resting());
    EXPECT_TRUE(panel->Timer25.Enabled());
    panel->loadedForm100()->txtfilename->setText(folder + "/other.mp3");
    EXPECT_FALSE(panel->Timer25.resting()) << "the file name changed";
    panel->Timer25.fire();
    EXPECT_TRUE(panel->Timer25.resting());

    panel->Command47->click();
    EXPECT_FALSE(panel->Timer25.resting()) << "a recording from the console";
    panel->Timer25.fire();
    EXPECT_TRUE(panel->Timer24.Enabled());
    panel->Command48->click();

    panel->Timer25.fire();
    ASSERT_TRUE(panel->Timer25.resting());
    panel->loadedForm100()->close();
    EXPECT_FALSE(panel->Timer25.resting()) << "the window went: the next poll loads another";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    panel->Timer25.fire();
    EXPECT_NE(panel->loadedForm100(), nullptr);
}

TEST_F(RecordingPanelTest, PropertiesShowsTheWindowMaximisedAndUnloadEndsIt) {
    panel->Command51->click();
    Form100* form = panel->loadedForm100();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->isHidden());
    EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
    panel->Command47->click();
    fake.log.clear();
    panel->Unload();
    EXPECT_EQ(fake.log, QStringList{"form: StopRecord"});
    EXPECT_EQ(panel->loadedForm100(), nullptr);
    EXPECT_FALSE(panel->Timer25.Enabled());
}

} // namespace
} // namespace kelvane::recording
