// The recorder against a capture layer the test drives: the start and stop sequences with their
// unwinding, buffers returned in any order reaching their own arrays, a stop from inside GotData,
// and the buffer settings.
#include "capture/wavein_recorder.h"
#include "support/fake_reports.h"
#include "support/fake_wavein.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace kelvane::capture;

namespace {

struct Recorder : kelvane::testing::FakeCaptureTest {
    std::unique_ptr<WaveInRecorder> rec =
        std::make_unique<WaveInRecorder>(driver, WaveInRecorder::Services{.reports = &reports});
    struct Got {
        const std::int16_t* data;
        std::size_t size;
        std::int16_t first;
        std::int32_t len;
    };
    std::vector<Got> got;
    Recorder() {
        QObject::connect(rec.get(), &WaveInRecorder::GotData,
                         [this](std::span<const std::int16_t> b, std::int32_t n) {
                             got.push_back({b.data(), b.size(), b[0], n});
                         });
    }
    static void Flush() { kelvane::testing::FlushEvents(); }
};

} // namespace

TEST_F(Recorder, StartOpensPreparesStartsThenQueuesAndStopUndoesIt) {
    EXPECT_TRUE(rec->StopRecord()); // idle: nothing happens
    EXPECT_TRUE(driver.log.calls.isEmpty());

    ASSERT_TRUE(rec->StartRecord(44100, 2));
    EXPECT_TRUE(rec->IsRecording());
    EXPECT_EQ(driver.log.format.blockAlign, 4);
    EXPECT_EQ(driver.log.format.avgBytesPerSec, 176400u);
    EXPECT_EQ(driver.log.openedDevice, -1);
    EXPECT_EQ(driver.log.periodBytes, 2 * 10240); // two buffers a period: one wake-up for both
    EXPECT_EQ(driver.log.calls,
              (QStringList{"open -1", "prepare 0", "prepare 1", "prepare 2", "prepare 3", "prepare 4",
                           "start", "add 0", "add 1", "add 2", "add 3", "add 4"}));
    const WindowHandle window = rec->WindowHandleValue();
    ASSERT_TRUE(MessageWindow::IsWindow(window));
    EXPECT_EQ(MessageWindow::FromHandle(window)->objectName(), QStringLiteral("WAVE_IN_WINDOW"));
    EXPECT_EQ(driver.log.receiver, MessageWindow::FromHandle(window));

    // A second start while recording changes nothing.
    driver.log.calls.clear();
    EXPECT_TRUE(rec->StartRecord(44100, 2));
    EXPECT_TRUE(driver.log.calls.isEmpty());

    EXPECT_TRUE(rec->StopRecord());
    EXPECT_EQ(driver.log.calls, (QStringList{"stop", "reset", "unprepare 0", "unprepare 1", "unprepare 2",
                                             "unprepare 3", "unprepare 4", "close"}));
    EXPECT_FALSE(rec->IsRecording());
    EXPECT_FALSE(MessageWindow::IsWindow(window));
    Flush(); // the buffers the reset returned: none reaches GotData
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(reports.log.isEmpty());

    // A later start makes a new window.
    ASSERT_TRUE(rec->StartRecord(44100, 2));
    EXPECT_NE(rec->WindowHandleValue(), window);
}

TEST_F(Recorder, FailuresUnwindAndLeaveItIdle) {
    driver.log.failPrepareAt = 3;
    EXPECT_FALSE(rec->StartRecord(44100, 2));
    EXPECT_EQ(driver.log.calls.mid(4),
              (QStringList{"prepare 3", "unprepare 2", "unprepare 1", "unprepare 0", "close"}));
    EXPECT_FALSE(rec->IsRecording());
    EXPECT_EQ(rec->WindowHandleValue(), 0);

    driver.log = {};
    driver.log.failStart = true;
    EXPECT_FALSE(rec->StartRecord(44100, 2));
    EXPECT_EQ(driver.log.calls.mid(6), (QStringList{"start", "unprepare 4", "unprepare 3", "unprepare 2",
                                                    "unprepare 1", "unprepare 0", "close"}));

    driver.log = {};
    driver.log.failOpen = true;
    EXPECT_FALSE(rec->StartRecord(44100, 2));
    EXPECT_EQ(rec->WindowHandleValue(), 0);

    driver.log = {};
    EXPECT_TRUE(rec->StartRecord(44100, 2)); // and then it can start
    EXPECT_TRUE(reports.log.isEmpty());
}

TEST_F(Recorder, AFailedWindowMakesStartFail) {
    WaveInRecorder noWindow(driver, {.reports = &reports, .createWindow = [] {
                                         return WindowHandle(0);
                                     }});
    EXPECT_FALSE(noWindow.StartRecord(44100, 2));
    EXPECT_FALSE(noWindow.IsRecording());
    EXPECT_TRUE(driver.log.calls.isEmpty());
    ASSERT_EQ(reports.log.size(), 2);
    EXPECT_EQ(reports.log[0], QStringLiteral("WaveInRecorder.sc_Subclass: Invalid window handle"));
    EXPECT_EQ(reports.log[1], QStringLiteral("WaveInRecorder.zMap_hWnd: Subclassing hasn't been started"));
}

TEST_F(Recorder, BuffersReturnedOutOfOrderReachTheirOwnArrays) {
    ASSERT_TRUE(rec->StartRecord(44100, 2));
    driver.Return(2, 222, 10240);
    driver.Return(0, 100, 4000); // a short fill: the whole array still comes
    driver.Return(4, 444, 10240);
    Flush();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].first, 222);
    EXPECT_EQ(got[1].first, 100);
    EXPECT_EQ(got[1].len, 4000);
    EXPECT_EQ(got[1].size, 5120u);
    EXPECT_EQ(got[2].first, 444);
    EXPECT_NE(got[0].data, got[1].data);
    // Each went back to the device after its handlers.
    EXPECT_EQ(driver.log.calls.mid(driver.log.calls.size() - 3), (QStringList{"add 2", "add 0", "add 4"}));
}

TEST_F(Recorder, StopInsideGotDataEndsDeliveryAtOnce) {
    ASSERT_TRUE(rec->StartRecord(44100, 2));
    QObject::connect(rec.get(), &WaveInRecorder::GotData, rec.get(), [this] { rec->StopRecord(); });
    driver.Return(0, 1, 10240);
    driver.Return(1, 2, 10240);
    Flush();
    EXPECT_EQ(got.size(), 1u);
    EXPECT_FALSE(rec->IsRecording());
    EXPECT_FALSE(driver.log.calls.contains("add 0", Qt::CaseSensitive) &&
                 driver.log.calls.lastIndexOf("add 0") > driver.log.calls.indexOf("stop"));
    EXPECT_TRUE(driver.log.calls.endsWith("close"));
}

TEST_F(Recorder, BufferSettings) {
    EXPECT_EQ(rec->BufferCount(), 5);
    EXPECT_EQ(rec->BufferSize(), 10240);
    EXPECT_FALSE(rec->SetBufferCount(0));
    EXPECT_FALSE(rec->SetBufferSize(1));
    EXPECT_EQ(rec->BufferCount(), 5);
    EXPECT_TRUE(rec->SetBufferSize(2));
    EXPECT_FALSE(rec->StartRecord(44100, 2)); // less than one stereo frame
    EXPECT_TRUE(driver.log.calls.isEmpty());

    ASSERT_TRUE(rec->SetBufferSize(4097)); // odd: rounded up to whole samples
    ASSERT_TRUE(rec->StartRecord(22050, 1));
    EXPECT_EQ(driver.log.calls.filter("add").size(), 5);
    EXPECT_EQ(driver.log.periodBytes, 2 * 4096); // whole frames of two buffers
    // A new count between two recordings: the next start has that many, and its stop undoes them all.
    ASSERT_TRUE(rec->SetBufferCount(8));
    EXPECT_TRUE(rec->StopRecord());
    EXPECT_EQ(driver.log.calls.filter("unprepare").size(), 5);
    driver.log.calls.clear();
    ASSERT_TRUE(rec->StartRecord(22050, 1));
    EXPECT_EQ(driver.log.calls.filter("add").size(), 8);
    driver.Return(7, 7, 4096);
    Flush();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].first, 7);
    EXPECT_EQ(got[0].size, 2049u);

    // One buffer: a period is that buffer.
    ASSERT_TRUE(rec->StopRecord());
    ASSERT_TRUE(rec->SetBufferCount(1));
    ASSERT_TRUE(rec->StartRecord(44100, 2));
    EXPECT_EQ(driver.log.periodBytes, 4096);
}

TEST_F(Recorder, DestroyingWhileRecordingStopsTheDeviceAndTheWindow) {
    ASSERT_TRUE(rec->StartRecord(44100, 2));
    const WindowHandle window = rec->WindowHandleValue();
    driver.Return(1, 5, 10240);
    rec.reset();
    EXPECT_TRUE(driver.log.calls.endsWith("close"));
    EXPECT_FALSE(MessageWindow::IsWindow(window));
    Flush();
    EXPECT_TRUE(got.empty());
}
