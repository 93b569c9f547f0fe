// The device on its owner's thread: the stream's descriptor is watched by the owner's event loop, so
// filling and posting happen there, between other events, and the queue needs no lock. Only the
// reopening of a lost stream runs on a thread, which hands the new stream back through the event loop.
#include "platform/wavein/stream_device.h"

#include <QCoreApplication>

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace kelvane::wavein {

namespace {
// How long the reopening thread waits between its attempts to open the lost stream again.
constexpr auto kReopenInterval = std::chrono::seconds(1);
}

// Registered with Qt once, on the first call; later calls return the same type.
QEvent::Type WindowMessageEvent::eventType() {
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

// periodSamples_ counts 16-bit samples: the period in bytes, taken as at least 2, halved, so a
// period of 0 still gives 1 sample.
StreamWaveInDevice::StreamWaveInDevice(std::unique_ptr<audio::CaptureStream> stream, Reopen reopen,
                                       const WaveFormat& format, std::int32_t periodBytes, QObject* receiver)
    : reopen_(std::move(reopen)), format_(format),
      periodSamples_(std::size_t(std::max(periodBytes, std::int32_t(2))) / 2), receiver_(receiver) {
    watch(std::move(stream));
}

StreamWaveInDevice::~StreamWaveInDevice() {
    // Going away with buffers queued: they are simply never returned.
    queue_.clear();
    Close();
}

// Each stream, first or reopened, gets its own read notifier. A wake-up on a lost stream starts
// reopening; any other wake-up fills the queue. askForMore then sets the new stream's wake
// threshold.
void StreamWaveInDevice::watch(std::unique_ptr<audio::CaptureStream> stream) {
    stream_ = std::move(stream);
    notifier_ = std::make_unique<QSocketNotifier>(stream_->readyDescriptor(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
        if (stream_ && stream_->lost())
            reopenLater();
        else
            fill();
    });
    askForMore();
}

// A buffer's capacity in 16-bit samples, rounded down to whole frames. For example, 1002 bytes
// with 4-byte frames holds 250 frames, which is 1000 bytes or 500 samples.
std::size_t StreamWaveInDevice::capacity(const WaveHeader& header) const {
    const std::size_t frameBytes = std::max<std::size_t>(format_.blockAlign, 2);
    return std::size_t(header.dwBufferLength) / frameBytes * frameBytes / 2;
}

// A buffer must hold at least one frame. Preparing clears Done and sets Prepared, and leaves the
// other flags as they are.
int StreamWaveInDevice::Prepare(WaveHeader* header) {
    if (!header || !header->lpData ||
        header->dwBufferLength < std::int32_t(std::max<int>(format_.blockAlign, 2)))
        return kErrorInvalidParam;
    header->dwFlags = (header->dwFlags & ~kHeaderDone) | kHeaderPrepared;
    return kNoError;
}

int StreamWaveInDevice::Unprepare(WaveHeader* header) {
    if (!header)
        return kErrorInvalidParam;
    if (header->dwFlags & kHeaderInQueue)
        return kErrorStillPlaying;
    header->dwFlags &= ~kHeaderPrepared;
    return kNoError;
}

// A newly queued buffer starts empty and waits behind those already queued; askForMore then widens
// the wake threshold to include it.
int StreamWaveInDevice::AddBuffer(WaveHeader* header) {
    if (!header)
        return kErrorInvalidParam;
    if (closed_)
        return kErrorNotEnabled;
    if (!(header->dwFlags & kHeaderPrepared))
        return kErrorUnprepared;
    if (header->dwFlags & kHeaderInQueue)
        return kErrorStillPlaying;
    header->dwFlags = (header->dwFlags & ~kHeaderDone) | kHeaderInQueue;
    header->dwBytesRecorded = 0;
    queue_.push_back(header);
    askForMore();
    return kNoError;
}

int StreamWaveInDevice::Start() {
    if (closed_)
        return kErrorNotEnabled;
    started_ = true;
    askForMore();
    return kNoError;
}

// What has arrived by the stop is recorded; what comes after it is not.
int StreamWaveInDevice::Stop() {
    take();
    started_ = false;
    askForMore();
    return kNoError;
}

// Returns every queued buffer, marked done. The front buffer keeps what was filled into it; the
// rest return with 0 bytes recorded.
int StreamWaveInDevice::Reset() {
    take();
    started_ = false;
    while (!queue_.empty()) {
        WaveHeader* header = queue_.front();
        queue_.pop_front();
        header->dwBytesRecorded = std::int32_t(frontFilled_ * 2);
        frontFilled_ = 0;
        postDone(header);
    }
    askForMore();
    return kNoError;
}

// Refuses while buffers are queued, unless already closed. The reopening thread is joined before
// the stream is dropped, so no stream can be handed over afterwards.
int StreamWaveInDevice::Close() {
    if (!queue_.empty() && !closed_)
        return kErrorStillPlaying;
    closed_ = true;
    started_ = false;
    stopReopening();
    notifier_.reset();
    stream_.reset(); // SDL's close waits for the stream's device thread
    reopened_.reset();
    return kNoError;
}

// The buffer returns to receiver_ as an MM_WIM_DATA event carrying its address, which the
// receiver's event loop delivers later.
void StreamWaveInDevice::postDone(WaveHeader* header) {
    header->dwFlags = (header->dwFlags & ~kHeaderInQueue) | kHeaderDone;
    QCoreApplication::postEvent(
        receiver_, new WindowMessageEvent(MM_WIM_DATA, 0, reinterpret_cast<std::intptr_t>(header)));
}

void StreamWaveInDevice::fill() {
    take();
    askForMore();
}

// Fills buffers front to back from what the stream holds. frontFilled_ carries a partly filled
// front buffer across calls, and dwBytesRecorded is twice the number of samples read.
void StreamWaveInDevice::take() {
    while (started_ && stream_ && !queue_.empty()) {
        WaveHeader* header = queue_.front();
        const std::size_t total = capacity(*header);
        frontFilled_ += stream_->read(std::span(header->lpData + frontFilled_, total - frontFilled_));
        if (frontFilled_ < total)
            break;
        queue_.pop_front();
        header->dwBytesRecorded = std::int32_t(frontFilled_ * 2);
        frontFilled_ = 0;
        postDone(header);
    }
}

// Sets the wake threshold. For example, two queued 500-sample buffers with 100 samples in the
// front one and a 256-sample period give lacking 900 and front 400, so the threshold is min(900,
// max(400, 256)) = 400.
void StreamWaveInDevice::askForMore() {
    if (!stream_)
        return;
    if (!started_ || queue_.empty()) {
        stream_->notifyWhen(0);
        return;
    }
    // What the front buffer lacks, or a period when that is less: the buffers one period completes
    // come after one wake-up, not one each.
    std::size_t lacking = 0;
    for (const WaveHeader* header : queue_)
        lacking += capacity(*header);
    lacking -= frontFilled_;
    const std::size_t front = capacity(*queue_.front()) - frontFilled_;
    stream_->notifyWhen(std::min(lacking, std::max(front, periodSamples_)));
}

// The notifier is dropped and the lost stream moves into the thread, which closes it there, so the
// owner's thread never waits on that close.
void StreamWaveInDevice::reopenLater() {
    notifier_.reset();
    std::unique_ptr<audio::CaptureStream> gone = std::move(stream_);
    {
        std::lock_guard lock(reopenMutex_);
        reopenQuit_ = false;
    }
    reopener_ = std::thread([this, gone = std::move(gone)]() mutable {
        pthread_setname_np(pthread_self(), "kelvane-wavein");
        gone.reset(); // closed here: SDL's close waits for the lost device's thread
        std::fprintf(stderr, "kelvane: the VU meter's capture device was lost (sound server gone?); it is "
                             "opened again once it is back\n");
        std::unique_lock lock(reopenMutex_);
        // wait_for returns true once reopenQuit_ is set, which ends the loop. On each timeout the
        // lock is released while reopen_ runs, so stopReopening is not held up by an open attempt.
        while (!reopenWake_.wait_for(lock, kReopenInterval, [this] { return reopenQuit_; })) {
            lock.unlock();
            std::unique_ptr<audio::CaptureStream> stream = reopen_();
            lock.lock();
            if (stream) {
                std::fprintf(stderr, "kelvane: the VU meter's capture device is back; recording on\n");
                reopened_ = std::move(stream);
                // The new stream is parked in reopened_ under the lock and handed to the owner's
                // thread by a queued call. There, stopReopening joins this thread, and the stream
                // is watched only if the device has not been closed meanwhile.
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        stopReopening(); // the thread has handed over and ends
                        std::unique_ptr<audio::CaptureStream> back;
                        {
                            std::lock_guard handedOver(reopenMutex_);
                            back = std::move(reopened_);
                        }
                        if (back && !closed_)
                            watch(std::move(back));
                    },
                    Qt::QueuedConnection);
                return;
            }
        }
    });
}

// The quit flag is set under the lock, so the thread cannot miss it between its check and its
// wait; the thread is then woken and joined. With no thread running, only the flag changes.
void StreamWaveInDevice::stopReopening() {
    {
        std::lock_guard lock(reopenMutex_);
        reopenQuit_ = true;
    }
    reopenWake_.notify_all();
    if (reopener_.joinable())
        reopener_.join();
}

} // namespace kelvane::wavein
