// The capture thread of the wave-in layer: buffers filled in queue order from the sample source,
// whole frames only, posted to the receiver; a reset returns the rest; nothing after close.
#include "platform/wavein/threaded_device.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using namespace kelvane::wavein;

namespace {

// Counts up from 0, 300 samples at a time.
class CountingSource final : public SampleSource {
public:
    std::size_t read(std::span<std::int16_t> out) override {
        const std::size_t n = std::min<std::size_t>(out.size(), 300);
        for (std::size_t i = 0; i < n; ++i)
            out[i] = std::int16_t(next_++);
        return n;
    }
    bool waitForData(int) override { return true; }

private:
    int next_ = 0;
};

class Receiver final : public QObject {
public:
    std::vector<WaveHeader*> done;
    bool event(QEvent* e) override {
        if (e->type() != WindowMessageEvent::eventType())
            return QObject::event(e);
        const auto* m = static_cast<WindowMessageEvent*>(e);
        EXPECT_EQ(m->message(), MM_WIM_DATA);
        done.push_back(reinterpret_cast<WaveHeader*>(m->lParam()));
        return true;
    }
};

} // namespace

TEST(ThreadedWaveInDevice, FillsInQueueOrderWithWholeFramesAndResetsTheRest) {
    Receiver receiver;
    WaveFormat format; // stereo, 4-byte frames
    ThreadedWaveInDevice device(std::make_unique<CountingSource>(), format, &receiver);
    std::vector<std::vector<std::int16_t>> memory(3, std::vector<std::int16_t>(501, -1));
    std::vector<WaveHeader> headers(3);
    for (int i = 0; i < 3; ++i) {
        headers[std::size_t(i)].lpData = memory[std::size_t(i)].data();
        headers[std::size_t(i)].dwBufferLength = 1002; // 501 samples: 250 whole frames
        headers[std::size_t(i)].dwUser = i;
        ASSERT_EQ(device.Prepare(&headers[std::size_t(i)]), kNoError);
    }
    WaveHeader unprepared;
    EXPECT_EQ(device.AddBuffer(&unprepared), kErrorUnprepared);

    ASSERT_EQ(device.Start(), kNoError);
    device.AddBuffer(&headers[2]);
    device.AddBuffer(&headers[0]);
    const QDeadlineTimer deadline(5000);
    while (receiver.done.size() < 2 && !deadline.hasExpired())
        QCoreApplication::sendPostedEvents(&receiver);
    ASSERT_EQ(receiver.done.size(), 2u);
    EXPECT_EQ(receiver.done[0], &headers[2]);
    EXPECT_EQ(receiver.done[1], &headers[0]);
    EXPECT_EQ(headers[2].dwBytesRecorded, 1000);
    EXPECT_EQ(memory[2][0], 0);
    EXPECT_EQ(memory[2][499], 499);
    EXPECT_EQ(memory[2][500], -1); // the odd sample past the last frame is left alone
    EXPECT_EQ(memory[0][0], 500);  // the next buffer goes on where the last one ended
    EXPECT_EQ(device.Unprepare(&headers[2]), kNoError);

    ASSERT_EQ(device.Stop(), kNoError);
    device.AddBuffer(&headers[1]);
    EXPECT_EQ(device.Close(), kErrorStillPlaying); // a buffer is still queued
    device.Reset();
    QCoreApplication::sendPostedEvents(&receiver);
    ASSERT_EQ(receiver.done.size(), 3u);
    EXPECT_EQ(receiver.done[2], &headers[1]);
    EXPECT_EQ(headers[1].dwBytesRecorded, 0);
    EXPECT_EQ(device.Close(), kNoError);
    EXPECT_EQ(device.AddBuffer(&headers[1]), kErrorNotEnabled);
}
