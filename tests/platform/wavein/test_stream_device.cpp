// The wave-in device over a capture stream, on the test's (the UI) thread: buffers filled in queue
// order, whole frames only, posted to the receiver; the buffers one period fills come after one
// wake-up; stop and reset return what was recorded and nothing more comes; a lost stream is reopened
// on a thread of its own and the buffer being filled is completed from the new one; closing lets a
// reopening that does not succeed go.
#include "platform/wavein/stream_device.h"

#include "support/stderr_capture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

using namespace kelvane;
using namespace kelvane::wavein;

namespace {

// A capture stream the test feeds, with the stream's contract: its descriptor becomes readable once
// what the reader asked for is there, or once the stream is lost. Samples count up from `first`.
class FedStream final : public audio::CaptureStream {
public:
    explicit FedStream(int first = 0) : next_(first), ready_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~FedStream() override { ::close(ready_); }

    // What the device thread does with one period.
    void deliver(std::size_t samples) {
        {
            std::lock_guard lock(mutex_);
            for (std::size_t i = 0; i < samples; ++i)
                queued_.push_back(std::int16_t(next_++));
        }
        check();
    }
    void lose() {
        lost_ = true;
        tell();
    }
    // How often the reader was told, and what it asks for now.
    int told() const { return told_; }
    std::size_t asked() const { return wanted_; }

    int sampleRate() const override { return 44100; }
    int channels() const override { return 2; }
    std::size_t read(std::span<std::int16_t> out) override {
        std::lock_guard lock(mutex_);
        const std::size_t n = std::min(out.size(), queued_.size());
        std::copy_n(queued_.begin(), n, out.begin());
        queued_.erase(queued_.begin(), queued_.begin() + std::ptrdiff_t(n));
        return n;
    }
    bool waitForData(std::size_t, int) override { return false; }
    int readyDescriptor() const override { return ready_; }
    void notifyWhen(std::size_t samples) override {
        std::uint64_t value = 0;
        [[maybe_unused]] const ssize_t cleared = ::read(ready_, &value, sizeof value);
        wanted_ = samples;
        if (lost_)
            tell();
        check();
    }
    std::uint64_t overruns() const override { return 0; }
    bool lost() const override { return lost_; }

private:
    void check() {
        std::size_t queued = 0;
        {
            std::lock_guard lock(mutex_);
            queued = queued_.size();
        }
        std::size_t wanted = wanted_;
        if (wanted != 0 && queued >= wanted && wanted_.compare_exchange_strong(wanted, 0))
            tell();
    }
    void tell() {
        ++told_;
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(ready_, &one, sizeof one);
    }

    std::mutex mutex_;
    std::deque<std::int16_t> queued_;
    int next_;
    const int ready_;
    std::atomic<std::size_t> wanted_{0};
    std::atomic<bool> lost_{false};
    std::atomic<int> told_{0};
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

// Buffers of `samples` samples each (an odd count leaves its last sample past the last frame),
// prepared on the device; their memory starts at -1.
struct Buffers {
    std::vector<std::vector<std::int16_t>> memory;
    std::vector<WaveHeader> headers;
    Buffers(WaveInDevice& device, int count, int samples)
        : memory(std::size_t(count), std::vector<std::int16_t>(std::size_t(samples), -1)),
          headers(std::size_t(count)) {
        for (int i = 0; i < count; ++i) {
            WaveHeader& h = headers[std::size_t(i)];
            h.lpData = memory[std::size_t(i)].data();
            h.dwBufferLength = samples * 2;
            h.dwUser = i;
            EXPECT_EQ(device.Prepare(&h), kNoError);
        }
    }
    WaveHeader* operator[](int i) { return &headers[std::size_t(i)]; }
};

// Runs the event loop until `done` holds (at most 10 s, so that a fault fails rather than hangs).
template <typename Done> bool Until(Done done) {
    const QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

void Settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

std::unique_ptr<StreamWaveInDevice> MakeDevice(
    std::unique_ptr<FedStream> stream, Receiver& receiver, std::int32_t periodBytes,
    StreamWaveInDevice::Reopen reopen = [] { return nullptr; }) {
    return std::make_unique<StreamWaveInDevice>(std::move(stream), std::move(reopen), WaveFormat{},
                                                periodBytes, &receiver);
}

} // namespace

TEST(StreamWaveInDevice, FillsInQueueOrderWithWholeFramesAfterOneWakeUpAPeriod) {
    Receiver receiver;
    auto owned = std::make_unique<FedStream>();
    FedStream* stream = owned.get();
    auto device = MakeDevice(std::move(owned), receiver, 2000); // two buffers of 250 frames
    Buffers buffers(*device, 3, 501);                           // 250 whole frames each, and one sample
    WaveHeader unprepared;
    EXPECT_EQ(device->AddBuffer(&unprepared), kErrorUnprepared);

    ASSERT_EQ(device->Start(), kNoError);
    device->AddBuffer(buffers[2]);
    device->AddBuffer(buffers[0]);
    // It asks for both buffers at once: a period's worth.
    EXPECT_EQ(stream->asked(), 1000u);
    stream->deliver(300);
    Settle();
    EXPECT_TRUE(receiver.done.empty());
    stream->deliver(700);
    ASSERT_TRUE(Until([&] { return receiver.done.size() == 2; }));
    EXPECT_EQ(stream->told(), 1);
    EXPECT_EQ(receiver.done[0], buffers[2]);
    EXPECT_EQ(receiver.done[1], buffers[0]);
    EXPECT_EQ(buffers[2]->dwBytesRecorded, 1000);
    EXPECT_EQ(buffers.memory[2][0], 0);
    EXPECT_EQ(buffers.memory[2][499], 499);
    EXPECT_EQ(buffers.memory[2][500], -1); // the odd sample past the last frame is left alone
    EXPECT_EQ(buffers.memory[0][0], 500);  // the next buffer goes on where the last one ended
    EXPECT_TRUE(buffers[2]->dwFlags & kHeaderDone);
    EXPECT_FALSE(buffers[2]->dwFlags & kHeaderInQueue);
    EXPECT_EQ(device->Unprepare(buffers[2]), kNoError);

    // Periods in a row: each wakes the device once and completes its two buffers, in queue order.
    ASSERT_EQ(device->Prepare(buffers[2]), kNoError);
    for (WaveHeader* h : {buffers[1], buffers[2], buffers[0]})
        device->AddBuffer(h);
    EXPECT_EQ(device->AddBuffer(buffers[0]), kErrorStillPlaying);
    EXPECT_EQ(device->Unprepare(buffers[0]), kErrorStillPlaying);
    stream->deliver(1000);
    ASSERT_TRUE(Until([&] { return receiver.done.size() == 4; }));
    EXPECT_EQ(stream->told(), 2);
    EXPECT_EQ(receiver.done[2], buffers[1]);
    EXPECT_EQ(receiver.done[3], buffers[2]);
    EXPECT_EQ(buffers.memory[1][0], 1000);
    EXPECT_EQ(buffers.memory[2][0], 1500);
    // One buffer left: it asks for that one alone.
    EXPECT_EQ(stream->asked(), 500u);
    EXPECT_EQ(device->Close(), kErrorStillPlaying); // a buffer is still queued
    device->Reset();
    Settle();
    ASSERT_EQ(receiver.done.size(), 5u);
    EXPECT_EQ(receiver.done[4], buffers[0]);
    EXPECT_EQ(buffers[0]->dwBytesRecorded, 0);
    EXPECT_EQ(device->Close(), kNoError);
    EXPECT_EQ(device->AddBuffer(buffers[1]), kErrorNotEnabled);
}

// Stop takes in what has arrived by then and no more; reset returns the partly filled buffer with
// what it holds; after the reset and after the end nothing is posted.
TEST(StreamWaveInDevice, StopAndResetReturnWhatWasRecordedAndNothingMore) {
    Receiver receiver;
    auto owned = std::make_unique<FedStream>();
    FedStream* stream = owned.get();
    auto device = MakeDevice(std::move(owned), receiver, 2000);
    Buffers buffers(*device, 2, 500);
    ASSERT_EQ(device->Start(), kNoError);
    device->AddBuffer(buffers[0]);
    device->AddBuffer(buffers[1]);
    stream->deliver(600);
    Settle();
    EXPECT_TRUE(receiver.done.empty()); // a period not yet complete
    device->Stop();
    Settle();
    ASSERT_EQ(receiver.done.size(), 1u); // the full one
    EXPECT_EQ(receiver.done[0], buffers[0]);
    stream->deliver(1000); // after the stop: not recorded
    Settle();
    EXPECT_EQ(receiver.done.size(), 1u);
    device->Reset();
    Settle();
    ASSERT_EQ(receiver.done.size(), 2u);
    EXPECT_EQ(receiver.done[1], buffers[1]);
    EXPECT_EQ(buffers[1]->dwBytesRecorded, 200);
    EXPECT_EQ(buffers.memory[1][0], 500);
    EXPECT_EQ(buffers.memory[1][99], 599);
    EXPECT_EQ(buffers.memory[1][100], -1);

    // Started again and ended with a buffer queued and samples waiting: nothing is posted.
    ASSERT_EQ(device->Start(), kNoError);
    device->AddBuffer(buffers[0]);
    stream->deliver(400);
    device.reset();
    Settle();
    EXPECT_EQ(receiver.done.size(), 2u);
}

TEST(StreamWaveInDevice, ALostStreamIsReopenedOnAThreadAndTheBufferCompletedFromTheNewOne) {
    QTemporaryDir dir;
    kelvane::testing::StderrCapture log(dir.filePath("stderr.txt"));
    Receiver receiver;
    auto owned = std::make_unique<FedStream>();
    FedStream* lost = owned.get();
    std::atomic<FedStream*> reopened{nullptr};
    std::atomic<int> tries{0};
    auto device =
        MakeDevice(std::move(owned), receiver, 1000, [&]() -> std::unique_ptr<audio::CaptureStream> {
            if (++tries == 1)
                return nullptr; // still gone: tried again a second later
            auto stream = std::make_unique<FedStream>(5000);
            reopened = stream.get();
            return stream;
        });
    Buffers buffers(*device, 2, 500);
    ASSERT_EQ(device->Start(), kNoError);
    device->AddBuffer(buffers[0]);
    device->AddBuffer(buffers[1]);
    lost->deliver(700);
    ASSERT_TRUE(Until([&] { return receiver.done.size() == 1; }));
    lost->deliver(100); // arrived, but the stream goes before it is asked for
    lost->lose();
    ASSERT_TRUE(Until([&] { return reopened.load() != nullptr; }));
    Settle();
    EXPECT_EQ(receiver.done.size(), 1u); // nothing while it was gone
    reopened.load()->deliver(300);
    ASSERT_TRUE(Until([&] { return receiver.done.size() == 2; }));
    EXPECT_EQ(receiver.done[1], buffers[1]);
    EXPECT_EQ(buffers[1]->dwBytesRecorded, 1000);
    EXPECT_EQ(buffers.memory[1][0], 500); // what the lost stream had given
    EXPECT_EQ(buffers.memory[1][199], 699);
    EXPECT_EQ(buffers.memory[1][200], 5000); // and then the new one
    EXPECT_EQ(tries.load(), 2);
    device->Reset();
    EXPECT_EQ(device->Close(), kNoError);
    const QString lines = log.finish();
    EXPECT_EQ(lines.count(QLatin1String("kelvane: the VU meter's capture device was lost")), 1)
        << lines.toStdString();
    EXPECT_EQ(lines.count(QLatin1String("kelvane: the VU meter's capture device is back")), 1)
        << lines.toStdString();
}

// A stream that does not come back: closing (or ending) the device lets its reopening go at once.
TEST(StreamWaveInDevice, TheEndLetsAReopeningThatDoesNotSucceedGo) {
    for (const bool close : {true, false}) {
        SCOPED_TRACE(close ? "Close" : "end");
        QTemporaryDir dir;
        kelvane::testing::StderrCapture log(dir.filePath("stderr.txt"));
        Receiver receiver;
        auto owned = std::make_unique<FedStream>();
        FedStream* stream = owned.get();
        std::atomic<int> tries{0};
        auto device = MakeDevice(std::move(owned), receiver, 1000, [&] {
            ++tries;
            return nullptr;
        });
        stream->lose();
        ASSERT_TRUE(Until([&] { return log.text().contains(QLatin1String("was lost")); }));
        if (close) {
            EXPECT_EQ(device->Close(), kNoError);
        }
        device.reset(); // joins the reopening thread
        EXPECT_LE(tries.load(), 1);
        Settle();
        EXPECT_TRUE(receiver.done.empty());
    }
}
