// The two sources of a recording; see sample_source.h.
#include "platform/audiocapture/sample_source.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace kelvane::audiocapture {

DeviceSource::DeviceSource(std::unique_ptr<audio::CaptureStream> stream)
    : stream_(std::move(stream)), buffer_(2 * 4096) {}

std::size_t DeviceSource::Read(float* stereo, std::size_t maxFrames) {
    const std::size_t frames = std::min(maxFrames, buffer_.size() / kSourceChannels);
    const std::size_t samples = stream_->read(std::span(buffer_.data(), frames * kSourceChannels));
    for (std::size_t i = 0; i < samples; ++i)
        stereo[i] = float(buffer_[i]) / 32768.0f;
    // The stream counts samples; dividing by the channel count turns them into frames.
    return samples / kSourceChannels;
}

void DeviceSource::Wait(int timeoutMs) {
    stream_->waitForData(1, timeoutMs);
}

bool DeviceSource::Lost() const {
    return stream_->lost();
}

std::uint64_t DeviceSource::OverrunFrames() const {
    // The stream's overrun count is divided by the channel count to report frames.
    return stream_->overruns() / kSourceChannels;
}

// 4 * kSourceRate frames: four seconds of stereo.
MasterFeed::MasterFeed() : ring_(std::size_t(4 * kSourceRate), kSourceChannels) {}

void MasterFeed::Prepare() const noexcept {
    ring_.prefetchForWrite(std::size_t(audio::kPeriodFrames));
}

void MasterFeed::Push(std::span<const float> period) noexcept {
    const std::size_t frames = period.size() / kSourceChannels;
    const std::size_t written = ring_.write(period.data(), frames);
    // Frames the ring had no room for are dropped and counted, so Push never waits on the reader.
    if (written < frames)
        overruns_.fetch_add(frames - written, std::memory_order_relaxed);
}

std::size_t MasterFeed::Read(float* stereo, std::size_t maxFrames) {
    const std::size_t frames = std::min(ring_.available(), maxFrames);
    for (std::size_t i = 0; i < frames; ++i) {
        stereo[2 * i] = ring_.at(i, 0);
        stereo[2 * i + 1] = ring_.at(i, 1);
    }
    // Consumed only after the copy, so the producer cannot write over frames while they are being
    // read.
    ring_.consume(frames);
    return frames;
}

void MasterFeed::Wait(int timeoutMs) {
    // The audio thread posts nothing (it only copies), so the reader looks again a little later.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeoutMs, 10)));
}

} // namespace kelvane::audiocapture
