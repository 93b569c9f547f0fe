// Where a recording's sound comes from, as its encoder thread reads it: 44100 Hz interleaved
// stereo float, whatever the source. A capture device's own thread fills the engine's capture
// ring; the speakers' feed is filled on the audio thread by the engine's master listener, which
// only copies the mixed period into a lock-free ring. Neither producer ever waits for the reader:
// what does not fit is counted and dropped.
#pragma once

#include "audio/engine.h"
#include "audio/spsc.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace kelvane::audiocapture {

inline constexpr int kSourceRate = audio::kSampleRate;
inline constexpr int kSourceChannels = 2;

class SampleSource {
public:
    virtual ~SampleSource() = default;
    // Copies up to maxFrames frames that have arrived, oldest first; returns how many. Never blocks.
    virtual std::size_t Read(float* stereo, std::size_t maxFrames) = 0;
    // Waits a little for more (at most timeoutMs).
    virtual void Wait(int timeoutMs) = 0;
    // Whether the source has gone for good (a device unplugged).
    virtual bool Lost() const = 0;
    // Frames dropped because the reader fell behind.
    virtual std::uint64_t OverrunFrames() const = 0;
};

// A capture device opened at 44100 Hz stereo by the engine.
class DeviceSource final : public SampleSource {
public:
    explicit DeviceSource(std::unique_ptr<audio::CaptureStream> stream);
    std::size_t Read(float* stereo, std::size_t maxFrames) override;
    void Wait(int timeoutMs) override;
    bool Lost() const override;
    std::uint64_t OverrunFrames() const override;

private:
    std::unique_ptr<audio::CaptureStream> stream_;
    std::vector<std::int16_t> buffer_;
};

// What the speakers play: the engine's master mix, sample for sample. Push runs on the audio
// thread (the master listener) and only copies; the ring holds four seconds.
class MasterFeed final : public SampleSource {
public:
    MasterFeed();
    // Audio thread, before a period is mixed: has the cache fetch the storage the period will go
    // to. That was last touched a whole ring ago, so the copy would otherwise wait for memory line
    // by line; fetched now, the wait overlaps the mixing.
    void Prepare() const noexcept;
    // Audio thread: one mixed period, interleaved stereo.
    void Push(std::span<const float> period) noexcept;
    std::size_t Read(float* stereo, std::size_t maxFrames) override;
    void Wait(int timeoutMs) override;
    bool Lost() const override { return false; }
    std::uint64_t OverrunFrames() const override { return overruns_.load(std::memory_order_relaxed); }

private:
    audio::FrameRing<float> ring_;
    std::atomic<std::uint64_t> overruns_{0};
};

} // namespace kelvane::audiocapture
