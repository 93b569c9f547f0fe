// One recording in progress: its encoder thread reads the source, drops what arrives while paused,
// applies the volume and the pitch shift (SoundTouch), mixes down to mono where the output is mono,
// shows the result to the waveform tap and hands it to the file encoder. The thread is the only
// one that touches the encoder and the file, so a slow disk holds up only this thread; the
// source's ring takes up the slack and counts what it had to drop.
#pragma once

#include "platform/audiocapture/file_encoder.h"
#include "platform/audiocapture/sample_source.h"

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <thread>

namespace kelvane::audiocapture {

// The last frames a recording wrote, for the waveform window: written by the encoder thread, read
// by the UI thread at any time, without a lock (a torn read shows one odd column for one frame).
class WaveformTap {
public:
    static constexpr int kFrames = 4096;
    void Write(const float* interleaved, int frames, int channels) noexcept;
    // Oldest first, left and right interleaved (a mono recording's one channel in both).
    void Read(std::span<float, 2 * kFrames> out) const noexcept;
    int Channels() const noexcept { return channels_.load(std::memory_order_relaxed); }
    void Clear() noexcept;

private:
    std::array<std::atomic<float>, 2 * kFrames> samples_{};
    std::atomic<std::uint32_t> position_{0};
    std::atomic<int> channels_{2};
};

class RecordingSession {
public:
    enum class End { Running, Stopped, DeviceLost, WriteFailed };

    // channels: the output's (1 mixes the source down). endedByItself is called on the encoder
    // thread when the recording ends without Stop() (the device went, the disk failed).
    RecordingSession(std::unique_ptr<SampleSource> source, std::unique_ptr<FileEncoder> encoder, int channels,
                     bool pitchOn, WaveformTap& tap, std::function<void()> endedByItself);
    ~RecordingSession();
    RecordingSession(const RecordingSession&) = delete;
    RecordingSession& operator=(const RecordingSession&) = delete;

    void Start();
    // Takes effect with the next frames the thread reads.
    void SetPaused(bool paused) { paused_.store(paused); }
    void SetVolume(float gain) { volume_.store(gain); }
    void SetPitch(int semitones) { pitch_.store(semitones); }

    // Ends the recording: what the source holds by now is still written, then the file is
    // completed. False, with the reason in error, when it could not be written or completed.
    bool Stop(QString* error);

    // After the thread ended: how, and why (empty when it was stopped and all went well).
    End end() const { return end_.load(); }
    QString endMessage() const { return message_; }

    // Frames handed to the encoder so far (at the source's rate).
    std::int64_t RecordedFrames() const { return recorded_.load(std::memory_order_relaxed); }
    // After the thread ended: the seconds of sound its file holds (0: no file was left).
    double KeptSeconds() const { return encoder_->KeptSeconds(); }
    std::uint64_t OverrunFrames() const { return source_->OverrunFrames(); }

private:
    void run();
    bool process(float* frames, std::size_t count);
    bool deliver(const float* frames, std::size_t count);

    std::unique_ptr<SampleSource> source_;
    std::unique_ptr<FileEncoder> encoder_;
    const int channels_;
    const bool pitchOn_;
    WaveformTap& tap_;
    std::function<void()> endedByItself_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> paused_{false};
    std::atomic<float> volume_{1.0f};
    std::atomic<int> pitch_{0};
    std::atomic<std::int64_t> recorded_{0};
    std::atomic<End> end_{End::Running};
    QString message_; // written by the thread before it ends
    std::thread thread_;
    struct Work; // the pitch shifter and the thread's buffers
    std::unique_ptr<Work> work_;
};

} // namespace kelvane::audiocapture
