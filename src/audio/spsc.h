// Lock-free single-producer single-consumer queues between a voice's decoder thread and the audio
// thread. Indices only grow (64-bit, they never wrap in practice), so "how much is ready" is a
// plain subtraction and a consumer may skip forward by moving its read index.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

namespace kelvane::audio {

// How a ring's storage starts. Zeroed: every page is written when the ring is made, so that a
// producer on the audio thread never takes a page fault on its first pass. Untouched: the
// producer's first writes bring the pages in, and a ring never filled costs no memory (the consumer
// reads only what was written).
enum class RingStorage { Zeroed, Untouched };

// Interleaved frames of `channels` samples. The producer writes, the consumer reads and may skip.
template <typename Sample> class FrameRing {
public:
    FrameRing(std::size_t capacityFrames, int channels, RingStorage storage = RingStorage::Zeroed)
        : capacity_(capacityFrames), channels_(channels),
          data_(storage == RingStorage::Zeroed
                    ? std::make_unique<Sample[]>(capacityFrames * static_cast<std::size_t>(channels))
                    : std::make_unique_for_overwrite<Sample[]>(capacityFrames *
                                                               static_cast<std::size_t>(channels))) {}

    std::size_t capacity() const { return capacity_; }
    int channels() const { return channels_; }

    // Producer side.
    std::uint64_t writeIndex() const { return write_.load(std::memory_order_relaxed); }
    std::size_t room() const {
        return capacity_ - static_cast<std::size_t>(write_.load(std::memory_order_relaxed) -
                                                    read_.load(std::memory_order_acquire));
    }
    // Writes up to `frames` frames; returns how many fitted. At most two straight copies: up to the
    // end of the storage, then from its start (this runs on the audio thread for the master feed).
    std::size_t write(const Sample* in, std::size_t frames) {
        const std::uint64_t w = write_.load(std::memory_order_relaxed);
        const std::size_t n = std::min(frames, room());
        const std::size_t at = static_cast<std::size_t>(w % capacity_);
        const std::size_t first = std::min(n, capacity_ - at);
        const std::size_t ch = static_cast<std::size_t>(channels_);
        std::copy_n(in, first * ch, data_.get() + at * ch);
        std::copy_n(in + first * ch, (n - first) * ch, data_.get());
        write_.store(w + n, std::memory_order_release);
        return n;
    }

    // A hint ahead of the next write of up to `frames` frames: has the cache fetch the storage it
    // will go to (for writing where the build's target has that hint), so that the write then does
    // not wait for memory line by line.
    void prefetchForWrite(std::size_t frames) const {
        const std::size_t at = static_cast<std::size_t>(write_.load(std::memory_order_relaxed) % capacity_);
        const std::size_t first = std::min(frames, capacity_ - at);
        const std::size_t ch = static_cast<std::size_t>(channels_);
        prefetchLines(data_.get() + at * ch, first * ch);
        prefetchLines(data_.get(), (frames - first) * ch);
    }

    // Consumer side.
    std::uint64_t readIndex() const { return read_.load(std::memory_order_relaxed); }
    std::uint64_t publishedWriteIndex() const { return write_.load(std::memory_order_acquire); }
    // Any thread: how far the consumer has read.
    std::uint64_t consumedIndex() const { return read_.load(std::memory_order_acquire); }
    std::size_t available() const {
        return static_cast<std::size_t>(write_.load(std::memory_order_acquire) -
                                        read_.load(std::memory_order_relaxed));
    }
    // The sample of channel c, `offset` frames after the read index (offset < available()).
    Sample at(std::size_t offset, int c) const {
        const std::uint64_t r = read_.load(std::memory_order_relaxed);
        return data_[static_cast<std::size_t>((r + offset) % capacity_) * channels_ + c];
    }
    // Up to `frames` frames from `offset` frames after the read index (offset + frames <=
    // available()), as far as they lie in one piece of the storage: their first sample; `frames`
    // becomes how many that is.
    const Sample* readable(std::size_t offset, std::size_t& frames) const {
        const std::uint64_t r = read_.load(std::memory_order_relaxed);
        const std::size_t at = static_cast<std::size_t>((r + offset) % capacity_);
        frames = std::min(frames, capacity_ - at);
        return data_.get() + at * static_cast<std::size_t>(channels_);
    }
    void consume(std::size_t frames) {
        read_.store(read_.load(std::memory_order_relaxed) + frames, std::memory_order_release);
    }
    // Drops everything before `index` (never moves backwards).
    void skipTo(std::uint64_t index) {
        if (index > read_.load(std::memory_order_relaxed)) {
            read_.store(index, std::memory_order_release);
        }
    }

private:
    static void prefetchLines(const Sample* from, std::size_t samples) {
        constexpr std::size_t kLine = 64 / sizeof(Sample);
        for (std::size_t i = 0; i < samples; i += kLine) {
            __builtin_prefetch(from + i, 1);
        }
    }

    const std::size_t capacity_;
    const int channels_;
    std::unique_ptr<Sample[]> data_;
    alignas(64) std::atomic<std::uint64_t> write_{0};
    alignas(64) std::atomic<std::uint64_t> read_{0};
};

// A fixed-size queue of small trivially copyable records.
template <typename T, std::size_t N> class SpscQueue {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    bool push(const T& item) {
        const std::size_t t = tail_.load(std::memory_order_relaxed);
        if (t - head_.load(std::memory_order_acquire) >= N) {
            return false;
        }
        items_[t % N] = item;
        tail_.store(t + 1, std::memory_order_release);
        return true;
    }
    bool full() const {
        return tail_.load(std::memory_order_relaxed) - head_.load(std::memory_order_acquire) >= N;
    }
    const T* front() const {
        const std::size_t h = head_.load(std::memory_order_relaxed);
        if (h == tail_.load(std::memory_order_acquire)) {
            return nullptr;
        }
        return &items_[h % N];
    }
    void pop() { head_.store(head_.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

private:
    T items_[N]{};
    alignas(64) std::atomic<std::size_t> tail_{0};
    alignas(64) std::atomic<std::size_t> head_{0};
};

} // namespace kelvane::audio
