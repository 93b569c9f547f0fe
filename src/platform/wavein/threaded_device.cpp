// The capture thread fills buffers strictly in queue order and posts each as it completes, so the
// receiver sees them in the order filled. The fill runs under the queue's mutex (read() never
// blocks); waiting for samples happens outside it, so the UI thread's calls are never held up for
// longer than one copy. The thread waits for what the front buffer still lacks, so it wakes once a
// buffer (17 times a second for the meters' 58 ms buffers), not once a device period; stopping,
// resetting and closing interrupt the wait.
#include "platform/wavein/threaded_device.h"

#include <QCoreApplication>

#include <pthread.h>

#include <algorithm>

namespace kelvane::wavein {

QEvent::Type WindowMessageEvent::eventType() {
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

ThreadedWaveInDevice::ThreadedWaveInDevice(std::unique_ptr<SampleSource> source, const WaveFormat& format,
                                           QObject* receiver)
    : source_(std::move(source)), format_(format), receiver_(receiver) {
    thread_ = std::thread([this] { run(); });
}

ThreadedWaveInDevice::~ThreadedWaveInDevice() {
    // Going away with buffers queued: they are simply never returned.
    {
        std::lock_guard lock(mutex_);
        queue_.clear();
    }
    Close();
}

int ThreadedWaveInDevice::Prepare(WaveHeader* header) {
    if (!header || !header->lpData ||
        header->dwBufferLength < std::int32_t(std::max<int>(format_.blockAlign, 2)))
        return kErrorInvalidParam;
    std::lock_guard lock(mutex_);
    header->dwFlags = (header->dwFlags & ~kHeaderDone) | kHeaderPrepared;
    return kNoError;
}

int ThreadedWaveInDevice::Unprepare(WaveHeader* header) {
    if (!header)
        return kErrorInvalidParam;
    std::lock_guard lock(mutex_);
    if (header->dwFlags & kHeaderInQueue)
        return kErrorStillPlaying;
    header->dwFlags &= ~kHeaderPrepared;
    return kNoError;
}

int ThreadedWaveInDevice::AddBuffer(WaveHeader* header) {
    if (!header)
        return kErrorInvalidParam;
    {
        std::lock_guard lock(mutex_);
        if (quit_)
            return kErrorNotEnabled;
        if (!(header->dwFlags & kHeaderPrepared))
            return kErrorUnprepared;
        if (header->dwFlags & kHeaderInQueue)
            return kErrorStillPlaying;
        header->dwFlags = (header->dwFlags & ~kHeaderDone) | kHeaderInQueue;
        header->dwBytesRecorded = 0;
        queue_.push_back(header);
    }
    wake_.notify_one();
    return kNoError;
}

int ThreadedWaveInDevice::Start() {
    {
        std::lock_guard lock(mutex_);
        if (quit_)
            return kErrorNotEnabled;
        started_ = true;
    }
    wake_.notify_one();
    return kNoError;
}

int ThreadedWaveInDevice::Stop() {
    {
        std::lock_guard lock(mutex_);
        started_ = false;
    }
    source_->interrupt();
    return kNoError;
}

int ThreadedWaveInDevice::Reset() {
    {
        std::lock_guard lock(mutex_);
        started_ = false;
        while (!queue_.empty()) {
            WaveHeader* header = queue_.front();
            queue_.pop_front();
            header->dwBytesRecorded = std::int32_t(frontFilled_ * 2);
            frontFilled_ = 0;
            postDone(header);
        }
    }
    source_->interrupt();
    return kNoError;
}

int ThreadedWaveInDevice::Close() {
    {
        std::lock_guard lock(mutex_);
        if (!queue_.empty() && !quit_)
            return kErrorStillPlaying;
        quit_ = true;
        started_ = false;
    }
    wake_.notify_one();
    source_->interrupt();
    if (thread_.joinable())
        thread_.join();
    return kNoError;
}

void ThreadedWaveInDevice::postDone(WaveHeader* header) {
    header->dwFlags = (header->dwFlags & ~kHeaderInQueue) | kHeaderDone;
    QCoreApplication::postEvent(
        receiver_, new WindowMessageEvent(MM_WIM_DATA, 0, reinterpret_cast<std::intptr_t>(header)));
}

std::size_t ThreadedWaveInDevice::fillOnce() {
    std::lock_guard lock(mutex_);
    if (!started_ || queue_.empty())
        return 0;
    WaveHeader* header = queue_.front();
    // Whole frames only, so that every buffer starts on the first channel.
    const std::size_t frameBytes = std::max<std::size_t>(format_.blockAlign, 2);
    const std::size_t total = std::size_t(header->dwBufferLength) / frameBytes * frameBytes / 2;
    const std::size_t got = source_->read(std::span(header->lpData + frontFilled_, total - frontFilled_));
    frontFilled_ += got;
    if (frontFilled_ >= total) {
        queue_.pop_front();
        header->dwBytesRecorded = std::int32_t(frontFilled_ * 2);
        frontFilled_ = 0;
        postDone(header);
        return 0;
    }
    return total - frontFilled_;
}

void ThreadedWaveInDevice::run() {
    // How long one wait lasts at most: a source that stops delivering without saying so (a hung
    // sound server) is asked again this often.
    constexpr int kWaitMs = 250;
    pthread_setname_np(pthread_self(), "kelvane-wavein");
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return quit_ || (started_ && !queue_.empty()); });
            if (quit_)
                return;
        }
        if (const std::size_t missing = fillOnce())
            source_->waitForData(missing, kWaitMs);
    }
}

} // namespace kelvane::wavein
