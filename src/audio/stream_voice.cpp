// The stream voice's producer side and commands: raw 16-bit samples pushed by a caller's thread into
// the ring every voice mixes from, and clears carried to the audio thread as Flush markers.
#include "audio/voice.h"

#include <algorithm>

namespace kelvane::audio {

StreamVoiceImpl::StreamVoiceImpl(QString name, SoundStir& stir)
    : CoreVoice(VoiceState::Paused, false, stir), name_(std::move(name)) {}

std::size_t StreamVoiceImpl::pushPcm(std::span<const std::int16_t> interleavedStereo) {
    if (!pushPendingFlush()) {
        return 0; // new data must not land before the cut the audio thread has not been told of
    }
    constexpr std::size_t kChunkFrames = 256;
    float chunk[2 * kChunkFrames];
    const std::size_t frames = interleavedStereo.size() / 2;
    std::size_t done = 0;
    while (done < frames) {
        const std::size_t n = std::min({kChunkFrames, frames - done, ring_.room()});
        if (n == 0) {
            break;
        }
        const std::int16_t* in = interleavedStereo.data() + 2 * done;
        for (std::size_t i = 0; i < 2 * n; ++i) {
            chunk[i] = static_cast<float>(in[i]) / 32768.0f;
        }
        ring_.write(chunk, n);
        done += n;
    }
    if (done > 0) {
        stir_.stir(); // a parked device starts for it
    }
    return 2 * done;
}

void StreamVoiceImpl::clearQueued() {
    requestedFrame_.store(0);
    requestedGen_.fetch_add(1, std::memory_order_acq_rel); // position() reads 0 from now on
    clearPending_.store(true, std::memory_order_relaxed);
    pushPendingFlush();
    stir_.stir();
}

// The marker queue is full only while the audio thread is not mixing (no device); the flush then
// goes out with the next push, and until it does nothing new is queued after the cut.
bool StreamVoiceImpl::pushPendingFlush() {
    if (!clearPending_.load(std::memory_order_relaxed)) {
        return true;
    }
    if (markers_.full()) {
        return false;
    }
    const std::uint32_t gen = requestedGen_.load(std::memory_order_acquire);
    const std::uint64_t index = ring_.writeIndex();
    lastFlushIndex_.store(index, std::memory_order_release);
    markers_.push({index, 0, gen, MarkerKind::Flush});
    flushGen_.store(gen, std::memory_order_release);
    clearPending_.store(false, std::memory_order_relaxed);
    return true;
}

std::size_t StreamVoiceImpl::queuedFrames() const {
    if (clearPending_.load(std::memory_order_relaxed)) {
        return 0;
    }
    const std::uint64_t from =
        std::max({ring_.consumedIndex(), lastFlushIndex_.load(std::memory_order_acquire),
                  dropTo_.load(std::memory_order_acquire)});
    const std::uint64_t to = ring_.publishedWriteIndex();
    return to > from ? static_cast<std::size_t>(to - from) : 0;
}

void StreamVoiceImpl::play() {
    state_.store(static_cast<int>(VoiceState::Playing));
    stir_.stir();
}

void StreamVoiceImpl::pause() {
    int expected = static_cast<int>(VoiceState::Playing);
    state_.compare_exchange_strong(expected, static_cast<int>(VoiceState::Paused));
}

void StreamVoiceImpl::stop() {
    state_.store(static_cast<int>(VoiceState::Stopped));
    // What the producer has published by now; anything it pushes later stays for the next play().
    dropTo_.store(ring_.publishedWriteIndex(), std::memory_order_release);
    dropRequested_.fetch_add(1, std::memory_order_acq_rel);
    stir_.stir();
}

} // namespace kelvane::audio
