// The capture thread of the wave-in layer: buffers filled in queue order from the sample source,
// whole frames only, posted to the receiver, the thread waiting for what a buffer still lacks; a
// reset returns the rest; nothing after close; stopping, resetting and closing end a wait.
#include "platform/wavein/threaded_device.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string_view>
#include <vector>

using namespace kelvane::wavein;

namespace {

// Counts up from 0, 300 samples at a time; keeps what the capture thread waited for (read once the
// device is closed, when that thread has ended).
class CountingSource final : public SampleSource {
public:
    std::size_t read(std::span<std::int16_t> out) override {
        const std::size_t n = std::min<std::size_t>(out.size(), 300);
        for (std::size_t i = 0; i < n; ++i)
            out[i] = std::int16_t(next_++);
        return n;
    }
    bool waitForData(std::size_t samples, int) override {
        waits.push_back(samples);
        return true;
    }
    void interrupt() override {}
    std::vector<std::size_t> waits;

private:
    int next_ = 0;
};

// What a SilentSource's waits went through, kept by the test (the device owns the source).
class WaitLog {
public:
    // Waits until interrupted (at most 30 s, so that a fault fails, not hangs).
    void waitForInterrupt() {
        std::unique_lock lock(mutex_);
        waiting_ = true;
        changed_.notify_all();
        endedByInterrupt_ =
            changed_.wait_for(lock, std::chrono::seconds(30), [this] { return interrupted_; });
        waiting_ = false;
        ++waitsEnded_;
        changed_.notify_all();
    }
    void interrupt() {
        std::lock_guard lock(mutex_);
        interrupted_ = true;
        changed_.notify_all();
    }
    // Until the capture thread waits, or until its first wait has ended (at most 30 s each).
    bool awaitWaiting() {
        return await([this] { return waiting_; });
    }
    bool awaitWaitEnded() {
        return await([this] { return waitsEnded_ > 0; });
    }
    bool endedByInterrupt() {
        std::lock_guard lock(mutex_);
        return waitsEnded_ > 0 && endedByInterrupt_;
    }

private:
    template <typename Done> bool await(Done done) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30), done);
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    bool waiting_ = false;
    bool interrupted_ = false;
    bool endedByInterrupt_ = false;
    int waitsEnded_ = 0;
};

// Delivers nothing: a wait lasts until interrupt().
class SilentSource final : public SampleSource {
public:
    explicit SilentSource(WaitLog& log) : log_(log) {}
    std::size_t read(std::span<std::int16_t>) override { return 0; }
    bool waitForData(std::size_t, int) override {
        log_.waitForInterrupt();
        return false;
    }
    void interrupt() override { log_.interrupt(); }

private:
    WaitLog& log_;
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
    auto owned = std::make_unique<CountingSource>();
    CountingSource* source = owned.get();
    ThreadedWaveInDevice device(std::move(owned), format, &receiver);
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
    // Each buffer took 300 samples, then the thread waited once for the 200 it still lacked.
    EXPECT_EQ(source->waits, (std::vector<std::size_t>{200, 200}));
}

// A thread waiting for samples that do not come is let go at once by Stop, by Reset and by the
// device's end (which drops what is queued and closes).
TEST(ThreadedWaveInDevice, StopResetAndTheEndLetAWaitForSamplesGo) {
    for (const std::string_view how : {"Stop", "Reset", "end"}) {
        SCOPED_TRACE(how);
        Receiver receiver;
        WaitLog source;
        auto device = std::make_unique<ThreadedWaveInDevice>(std::make_unique<SilentSource>(source),
                                                             WaveFormat{}, &receiver);
        std::vector<std::int16_t> memory(512);
        WaveHeader header;
        header.lpData = memory.data();
        header.dwBufferLength = 1024;
        ASSERT_EQ(device->Prepare(&header), kNoError);
        ASSERT_EQ(device->AddBuffer(&header), kNoError);
        ASSERT_EQ(device->Start(), kNoError);
        ASSERT_TRUE(source.awaitWaiting());
        if (how == "end") {
            device.reset(); // joins the thread
        } else {
            how == "Stop" ? device->Stop() : device->Reset();
            ASSERT_TRUE(source.awaitWaitEnded());
        }
        EXPECT_TRUE(source.endedByInterrupt());
        if (device) {
            device->Reset();
            EXPECT_EQ(device->Close(), kNoError);
        }
        QCoreApplication::sendPostedEvents(&receiver);
    }
}
