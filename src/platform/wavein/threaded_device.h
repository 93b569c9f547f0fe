// The part of a capture device that every backend shares: the queue of buffers handed to the
// device, the capture thread that fills them from a sample source in queue order, and the posting
// of each filled buffer to the receiver.
#pragma once

#include "platform/wavein/wavein.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <thread>

namespace kelvane::wavein {

// Where the samples come from. read() and waitForData() are called on the capture thread only.
class SampleSource {
public:
    virtual ~SampleSource() = default;
    // Copies up to out.size() samples that have arrived; returns how many. Never blocks.
    virtual std::size_t read(std::span<std::int16_t> out) = 0;
    // Waits up to timeoutMs for `samples` samples to have arrived; false when they did not.
    virtual bool waitForData(std::size_t samples, int timeoutMs) = 0;
    // Ends a wait under way (or the next one) at once; called from the device's other threads.
    virtual void interrupt() = 0;
};

class ThreadedWaveInDevice : public WaveInDevice {
public:
    ThreadedWaveInDevice(std::unique_ptr<SampleSource> source, const WaveFormat& format, QObject* receiver);
    ~ThreadedWaveInDevice() override;

    int Prepare(WaveHeader* header) override;
    int Unprepare(WaveHeader* header) override;
    int AddBuffer(WaveHeader* header) override;
    int Start() override;
    int Stop() override;
    int Reset() override;
    int Close() override;

private:
    void run();
    // Fills the front buffer from what the source has; returns how many samples it still lacks (0
    // when no buffer is being filled).
    std::size_t fillOnce();
    void postDone(WaveHeader* header); // with mutex_ held

    std::unique_ptr<SampleSource> source_;
    WaveFormat format_;
    QObject* receiver_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<WaveHeader*> queue_;
    std::size_t frontFilled_ = 0; // samples already in the front buffer
    bool started_ = false;
    bool quit_ = false;
    std::thread thread_;
};

} // namespace kelvane::wavein
