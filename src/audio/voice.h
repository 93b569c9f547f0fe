// One voice: a decoder on its own worker thread filling a lock-free ring, and the mixing side the
// audio thread runs. The UI thread talks to the worker through a mutex-guarded command slot (the
// audio thread never touches it) and to the audio thread through atomics.
//
// Seeking: the UI bumps a generation and the target; the worker seeks its decoder and pushes a
// Flush marker naming the ring index where the new data starts; the audio thread skips to it.
// Markers also carry where a loop restarts and where the stream ends.
#pragma once

#include "audio/decoder.h"
#include "audio/engine.h"
#include "audio/spsc.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kelvane::audio {

class VoiceImpl final : public Voice {
public:
    explicit VoiceImpl(QString name);
    ~VoiceImpl() override;

    bool open(const QString& path, QString* error = nullptr) override;
    void close() override;
    QString path() const override;
    QString name() const { return name_; }

    void play() override;
    void pause() override;
    void stop() override;
    VoiceState state() const override;

    void setVolume(float gain) override;
    float volume() const override;
    void setPan(float pan) override;
    float pan() const override;
    void setLoop(bool loop) override;
    bool loop() const override;

    void seek(double seconds) override;
    double position() const override;
    std::int64_t positionFrames() const override;
    double duration() const override;
    std::int64_t durationFrames() const override;

    void spectrumTap(std::span<float, kSpectrumFrames> out) const override;

    // Audio thread: adds `frames` frames of this voice into out. Returns false when a playing voice
    // had fewer frames ready than asked (an underrun). Never locks, allocates, logs or blocks.
    bool mix(float* out, int frames);

    // Render thread of an engine without a device (never the device callback): waits until the
    // worker has `frames` frames ready for the current position, or has reached the end.
    void waitReady(int frames);
    // Render thread: wakes the worker when the ring has room, so offline rendering never polls.
    void kickWorker();

private:
    enum class MarkerKind : std::uint8_t { Flush, Restart, End };
    struct Marker {
        std::uint64_t index; // ring write index the marker applies at
        std::int64_t frame;  // position of the frame at index (Flush)
        std::uint32_t gen;
        MarkerKind kind;
    };
    static constexpr std::size_t kRingFrames = 16384;
    static constexpr int kChunkFrames = 1024;

    void requestSeekFrames(std::int64_t frame);
    bool hasDecoder() const;
    void workerLoop();
    bool commandPending(std::uint32_t seenSerial) const;
    void notifyReady();
    void applyMarkers();

    const QString name_;

    // UI <-> worker, under mutex_.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::unique_ptr<Decoder> incoming_;
    bool haveIncoming_ = false;
    bool quit_ = false;
    QString path_;
    bool hasDecoder_ = false; // the last open() succeeded
    std::atomic<std::uint32_t> commandSerial_{0};

    // UI -> audio and worker.
    std::atomic<std::uint32_t> requestedGen_{0};
    std::atomic<std::int64_t> requestedFrame_{0};
    std::atomic<int> state_{static_cast<int>(VoiceState::Empty)};
    std::atomic<float> volume_{1.0f};
    std::atomic<float> pan_{0.0f};
    std::atomic<bool> loop_{false};

    // Worker -> audio.
    FrameRing<float> ring_{kRingFrames, 2};
    SpscQueue<Marker, 64> markers_;
    std::atomic<std::uint32_t> flushGen_{0};
    std::atomic<std::uint64_t> lastFlushIndex_{0};
    std::atomic<std::uint32_t> endGen_{0};
    std::atomic<std::int64_t> duration_{0};

    // Audio -> UI.
    std::atomic<std::uint32_t> appliedGen_{0};
    std::atomic<std::int64_t> positionFrames_{0};
    std::atomic<float> tap_[kSpectrumFrames] = {};
    std::atomic<std::uint32_t> tapPos_{0};

    // Audio thread only.
    std::uint32_t curGen_ = 0;
    std::int64_t pos_ = 0;
    bool endReached_ = false;

    // Offline rendering: the worker signals each batch it wrote.
    std::mutex readyMutex_;
    std::condition_variable ready_;

    std::thread worker_;
};

} // namespace kelvane::audio
