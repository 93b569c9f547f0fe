// The voices: a shared mixing core and the two producers that feed it. The core holds the lock-free
// ring, the marker queue and the commands the audio thread reads as atomics; its mix() is the one
// mixing path of every voice. A file voice's producer is a decoder on its own worker thread, which
// the UI thread talks to through a mutex-guarded command slot (the audio thread never touches it).
// A stream voice's producer is a thread of its caller's (the CD's reader) pushing raw samples.
//
// Wake-ups: a file voice's worker fills its ring to the top and then sleeps until the ring has
// fallen to half (the consumer, the audio thread or render(), wakes it through a lock-free Wakeup)
// or the UI sends a command; it never polls.
//
// Seeking and clearing: the UI (or the stream's producer) bumps a generation; the producer pushes a
// Flush marker naming the ring index where the new data starts; the audio thread skips to it, and
// until it comes plays nothing of the voice: what the ring holds is the place left.
// Markers also carry where a loop restarts and where the stream ends.
#pragma once

#include "audio/decoder.h"
#include "audio/engine.h"
#include "audio/spsc.h"
#include "audio/wakeup.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kelvane::audio {

// How the voices' commands reach the engine's output device, which stands still (parked) while
// nothing can sound (engine.cpp): every command that may make a voice sound, or leaves the mixer
// something to take in, stirs it, and a parked device starts again at once. Lock-free, any thread.
class SoundStir {
public:
    void stir() noexcept {
        serial_.fetch_add(1, std::memory_order_seq_cst);
        // Pairs with park(): either the supervisor sees this stir once it has parked, or this sees
        // it parked and wakes it.
        if (parked_.load(std::memory_order_seq_cst)) {
            wakeup_.give();
        }
    }
    // Stirs so far; the audio thread reads it before it looks at the voices.
    std::uint32_t serial() const noexcept { return serial_.load(std::memory_order_seq_cst); }

    // The engine's supervisor: parks, sleeping on wakeup(); whether a stir came since `seen`.
    bool park(std::uint32_t seen) noexcept {
        parked_.store(true, std::memory_order_seq_cst);
        return serial() != seen;
    }
    void unpark() noexcept { parked_.store(false, std::memory_order_relaxed); }
    bool parked() const noexcept { return parked_.load(std::memory_order_relaxed); }
    // The supervisor's wake-up, given by stirs while it is parked and by anyone with news for it.
    Wakeup& wakeup() noexcept { return wakeup_; }

private:
    std::atomic<std::uint32_t> serial_{0};
    std::atomic<bool> parked_{false};
    Wakeup wakeup_;
};

// What every voice shares: the ring between its producer and the audio thread, the markers, the
// commands as atomics, the spectrum tap, and the mix.
class VoiceCore {
public:
    virtual ~VoiceCore() = default;
    VoiceCore(const VoiceCore&) = delete;
    VoiceCore& operator=(const VoiceCore&) = delete;

    // Audio thread: adds `frames` frames of this voice into out, and sets `sounded` when it added
    // any. Returns false when a playing voice had fewer frames ready than asked (an underrun).
    // Never locks, allocates, logs or blocks.
    bool mix(float* out, int frames, bool& sounded);
    // Audio thread, after mix(): whether this voice has nothing to play and nothing to take in (it
    // is not playing, or is a playing stream with nothing queued, and its last seek or clear has
    // been taken in).
    bool settled() const;

    // Render thread of an engine without a device (never the device callback): waits until the
    // producer has `frames` frames ready for the current position, or has reached the end, and the
    // length is known.
    virtual void waitReady(int frames) = 0;

protected:
    enum class MarkerKind : std::uint8_t { Flush, Restart, End };
    struct Marker {
        std::uint64_t index; // ring write index the marker applies at
        std::int64_t frame;  // position of the frame at index (Flush)
        std::uint32_t gen;
        MarkerKind kind;
    };
    static constexpr std::size_t kRingFrames = 16384;

    // countsUnderruns false: an empty ring is silence, not a fault (a stream knows no end).
    VoiceCore(VoiceState initial, bool countsUnderruns, SoundStir& stir);

    void applyMarkers();
    VoiceState loadState() const;
    void storeVolume(float gain);
    void storePan(float pan);
    std::int64_t heardPositionFrames() const;
    void copyTap(std::span<float, kSpectrumFrames> out) const;

    // What a producer that sleeps waits for from the consumer.
    enum class ProducerWait : std::uint32_t { Nothing, Room, MarkerRoom };
    static constexpr std::size_t kRefillFrames = kRingFrames / 2; // woken when no more than this is left
    // Consumer: wakes the producer when what it sleeps for has come.
    void wakeProducerIfDue();
    // Producer: sleeps until the consumer has made what it waits for, or another wake-up comes.
    void sleepForConsumer(ProducerWait what);
    bool producerWaitOver(ProducerWait what) const;
    Wakeup producerWakeup_;

    // UI -> audio and producer.
    std::atomic<std::uint32_t> requestedGen_{0};
    std::atomic<std::int64_t> requestedFrame_{0};
    std::atomic<int> state_;
    std::atomic<float> volume_{1.0f};
    std::atomic<float> pan_{0.0f};
    // UI -> audio: drop everything before dropTo_ (a stream's stop, which its producer may not hear
    // of in time); the audio thread does it by moving its own read index.
    std::atomic<std::uint64_t> dropTo_{0};
    std::atomic<std::uint32_t> dropRequested_{0};
    std::atomic<ProducerWait> producerWaits_{ProducerWait::Nothing};

    // Producer -> audio. Its producer is the voice's worker or the stream's own thread, never the
    // audio thread, and a voice never loaded leaves it untouched.
    FrameRing<float> ring_{kRingFrames, 2, RingStorage::Untouched};
    SpscQueue<Marker, 64> markers_;
    std::atomic<std::uint32_t> flushGen_{0};
    std::atomic<std::uint64_t> lastFlushIndex_{0};
    std::atomic<std::uint32_t> endGen_{0};

    // Audio -> UI.
    std::atomic<std::uint32_t> appliedGen_{0};
    std::atomic<std::uint32_t> dropApplied_{0};
    std::atomic<std::int64_t> positionFrames_{0};
    std::atomic<float> tap_[kSpectrumFrames] = {};
    std::atomic<std::uint32_t> tapPos_{0};

    // Audio thread only.
    std::uint32_t curGen_ = 0;
    std::int64_t pos_ = 0;
    bool endReached_ = false;

    SoundStir& stir_;

private:
    const bool countsUnderruns_;
};

// The controls both kinds of voice answer from their core alike: state, level, balance, position
// and tap. Interface is Voice or StreamVoice.
template <class Interface> class CoreVoice : public Interface, public VoiceCore {
public:
    VoiceState state() const final { return loadState(); }
    void setVolume(float gain) final { storeVolume(gain); }
    float volume() const final { return volume_.load(); }
    void setPan(float pan) final { storePan(pan); }
    float pan() const final { return pan_.load(); }
    double position() const final { return static_cast<double>(positionFrames()) / kSampleRate; }
    std::int64_t positionFrames() const final { return heardPositionFrames(); }
    void spectrumTap(std::span<float, kSpectrumFrames> out) const final { copyTap(out); }

protected:
    using VoiceCore::VoiceCore;
};

// A file decoded on the voice's own worker thread.
class VoiceImpl final : public CoreVoice<Voice> {
public:
    VoiceImpl(QString name, SoundStir& stir);
    ~VoiceImpl() override;

    bool open(const QString& path, QString* error = nullptr) override;
    void close() override;
    QString path() const override;
    QString name() const { return name_; }

    void play() override;
    void pause() override;
    void stop() override;

    void setLoop(bool loop) override;
    bool loop() const override;

    void seek(double seconds) override;
    double duration() const override;
    std::int64_t durationFrames() const override;
    bool durationKnown() const override;

    void waitReady(int frames) override;

private:
    static constexpr int kChunkFrames = 1024;
    static constexpr int kLengthStepPackets = 256; // one step of the length's pass between fills

    void requestSeekFrames(std::int64_t frame);
    // Hands the worker its next decoder (none: the voice is left without one) from the file's start,
    // and the voice its state.
    void handOver(std::unique_ptr<Decoder> decoder, const QString& path, VoiceState state);
    bool hasDecoder() const;
    // The worker starts with the first command that gives it work: a voice never loaded costs no
    // thread (the window makes its players' voices while it starts, and a thread's start may wait
    // for libraries loading on another thread).
    void startWorker();

    // The worker's turn: it takes what the UI asked for, moves to a new place when asked, fills the
    // ring, learns the length a step at a time, and sleeps until there is work again.
    struct WorkerState;
    struct Requests;
    void workerLoop();
    bool takeRequests(WorkerState& w, Requests& asked); // false once the voice is going away
    void takeDecoder(WorkerState& w, std::unique_ptr<Decoder> decoder);
    // Starts writing at `frame` for seek generation `gen`: the decoder moved there and a flush marker
    // pushed, so that the mixer drops what was written before. False while the marker queue is full.
    bool startAt(WorkerState& w, std::uint32_t gen, std::int64_t frame);
    // Fills the ring to the top, a chunk at a time; true when the end's marker found no room.
    bool fillRing(WorkerState& w);
    // The decoder has nothing more: a looping voice starts again, any other is marked ended.
    void endOfStream(WorkerState& w);
    void learnEnd(WorkerState& w);
    void settleLength(const WorkerState& w, std::int64_t length);
    void rest(const WorkerState& w, bool markersBlocked);
    bool commandPending(std::uint32_t seenSerial) const;
    void notifyReady();

    const QString name_;

    // UI <-> worker, under mutex_; the UI gives the worker's wake-up after each command.
    mutable std::mutex mutex_;
    std::unique_ptr<Decoder> incoming_;
    bool haveIncoming_ = false;
    bool quit_ = false;
    QString path_;
    bool hasDecoder_ = false; // the last open() succeeded
    std::atomic<std::uint32_t> commandSerial_{0};

    std::atomic<bool> loop_{false};
    std::atomic<std::int64_t> duration_{0};  // worker -> UI
    std::atomic<bool> durationKnown_{false}; // worker -> render(): duration_ is final for this file

    // Offline rendering: the worker signals each batch it wrote.
    std::mutex readyMutex_;
    std::condition_variable ready_;

    std::once_flag workerStarted_;
    std::thread worker_;
};

// Raw samples pushed by a thread of the caller's. Nothing to wait for when rendering offline: what
// is queued plays, an empty ring is silence.
class StreamVoiceImpl final : public CoreVoice<StreamVoice> {
public:
    StreamVoiceImpl(QString name, SoundStir& stir);

    std::size_t pushPcm(std::span<const std::int16_t> interleavedStereo) override;
    void clearQueued() override;
    std::size_t queuedFrames() const override;
    QString name() const { return name_; }

    void play() override;
    void pause() override;
    void stop() override;

    void waitReady(int) override {}

private:
    bool pushPendingFlush();

    const QString name_;
    std::atomic<bool> clearPending_{false}; // producer side: a Flush marker still to push
};

} // namespace kelvane::audio
