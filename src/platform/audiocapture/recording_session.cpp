// The encoder thread; see recording_session.h.
#include "platform/audiocapture/recording_session.h"

#include <SoundTouch.h>

#include <pthread.h>

#include <vector>

namespace kelvane::audiocapture {

namespace {
// Frames the thread asks the source for on each pass, and the most that receiveSamples may hand
// back at once, so deliver never gets more frames than the mono buffer holds.
constexpr std::size_t kBlockFrames = 1024;
}

// Stores the channel count, then each frame as a pair of slots, with a mono sample copied into
// both. The position wraps modulo kFrames (at 4095, two frames go to slots 4095 and 0 and leave it
// at 1) and is published with release only after all the samples are stored.
void WaveformTap::Write(const float* in, int frames, int channels) noexcept {
    channels_.store(channels, std::memory_order_relaxed);
    std::uint32_t pos = position_.load(std::memory_order_relaxed);
    for (int i = 0; i < frames; ++i) {
        const float left = in[i * channels];
        samples_[2 * pos].store(left, std::memory_order_relaxed);
        samples_[2 * pos + 1].store(channels == 2 ? in[i * channels + 1] : left, std::memory_order_relaxed);
        pos = (pos + 1) % kFrames;
    }
    position_.store(pos, std::memory_order_release);
}

void WaveformTap::Read(std::span<float, 2 * kFrames> out) const noexcept {
    // The position is the next slot to be written, which is the oldest frame, so output frame i is
    // slot (start + i) mod kFrames.
    const std::uint32_t start = position_.load(std::memory_order_acquire);
    for (std::size_t i = 0; i < std::size_t(kFrames); ++i) {
        const std::size_t f = (start + i) % kFrames;
        out[2 * i] = samples_[2 * f].load(std::memory_order_relaxed);
        out[2 * i + 1] = samples_[2 * f + 1].load(std::memory_order_relaxed);
    }
}

void WaveformTap::Clear() noexcept {
    // Only the samples are zeroed; the position and the channel count are kept.
    for (auto& s : samples_)
        s.store(0.0f, std::memory_order_relaxed);
}

// The pitch shifter and the buffers of the thread, made before it starts.
struct RecordingSession::Work {
    soundtouch::SoundTouch shifter;
    // The pitch last given to the shifter, so process calls setPitchSemiTones only when SetPitch
    // has changed it.
    int semitones = 0;
    // Room for one receiveSamples call of up to kBlockFrames interleaved stereo frames.
    std::vector<float> shifted = std::vector<float>(2 * kBlockFrames);
    std::vector<float> mono = std::vector<float>(kBlockFrames);
};

RecordingSession::RecordingSession(std::unique_ptr<SampleSource> source, std::unique_ptr<FileEncoder> encoder,
                                   int channels, bool pitchOn, WaveformTap& tap,
                                   std::function<void()> endedByItself)
    : source_(std::move(source)), encoder_(std::move(encoder)), channels_(channels), pitchOn_(pitchOn),
      tap_(tap), endedByItself_(std::move(endedByItself)), work_(std::make_unique<Work>()) {
    // The shifter always works on the source's stereo; the mix-down to mono comes later, in
    // deliver.
    work_->shifter.setSampleRate(kSourceRate);
    work_->shifter.setChannels(kSourceChannels);
}

RecordingSession::~RecordingSession() {
    // Joins the thread before the source, encoder and work go. Without a Start the thread is not
    // joinable and only the flag is set.
    Stop(nullptr);
}

void RecordingSession::Start() {
    // Read here, before the thread exists, so the first block matches the shifter and process sees
    // no change to apply.
    work_->semitones = pitch_.load();
    work_->shifter.setPitchSemiTones(work_->semitones);
    thread_ = std::thread([this] { run(); });
}

bool RecordingSession::Stop(QString* error) {
    stop_.store(true);
    // message_ and end_ are read only after the join, once the thread has written them.
    if (thread_.joinable())
        thread_.join();
    if (error)
        *error = message_;
    return end_.load() == End::Stopped && message_.isEmpty();
}

void RecordingSession::run() {
    pthread_setname_np(pthread_self(), "kelvane-rec");
    std::vector<float> block(2 * kBlockFrames);
    End end = End::Stopped;
    bool ok = true;
    for (;;) {
        // Sampled before the read, so the loop ends only when a read made after Stop was seen
        // comes back empty, and every frame that arrived before Stop is written.
        const bool stopping = stop_.load();
        const std::size_t n = source_->Read(block.data(), kBlockFrames);
        if (n == 0) {
            if (stopping)
                break;
            if (source_->Lost()) {
                end = End::DeviceLost;
                break;
            }
            source_->Wait(20);
            continue;
        }
        // Paused blocks are still read, so the source keeps draining and does not overrun while
        // paused.
        if (paused_.load())
            continue; // what arrives while paused is left out
        if (!process(block.data(), n)) {
            ok = false;
            end = End::WriteFailed;
            break;
        }
    }
    // Runs after a lost device too, since ok stays true; flush pushes out what the shifter holds
    // and process(nullptr, 0) writes it.
    if (ok && pitchOn_) {
        work_->shifter.flush();
        ok = process(nullptr, 0);
    }
    QString finishError;
    // Finish runs even after a failed write. Its reason is kept only when nothing failed before,
    // so the first reason stays in message_.
    if (!encoder_->Finish(&finishError) && ok) {
        ok = false;
        message_ = finishError;
    }
    if (!ok && end == End::Stopped)
        end = End::WriteFailed;
    end_.store(end);
    // Not called when Stop had already been asked, even if the device went or a write failed.
    if (end != End::Stopped && !stop_.load() && endedByItself_)
        endedByItself_();
}

// Volume and pitch on one block of source frames (nullptr: only what the shifter still holds).
bool RecordingSession::process(float* frames, std::size_t count) {
    if (frames) {
        const float gain = volume_.load();
        // Gain is applied in place to both channels of each frame, so 2 * count samples.
        if (gain != 1.0f)
            for (std::size_t i = 0; i < 2 * count; ++i)
                frames[i] *= gain;
        if (!pitchOn_)
            return deliver(frames, count);
        const int semitones = pitch_.load();
        if (semitones != work_->semitones) {
            work_->semitones = semitones;
            work_->shifter.setPitchSemiTones(semitones);
        }
        // Fed one block at a time; the shifter may hold samples back, and the loop below takes
        // whatever it has ready.
        work_->shifter.putSamples(frames, unsigned(count));
    }
    for (;;) {
        // Drained until it returns nothing, kBlockFrames frames at most per call to fit the
        // shifted buffer.
        const unsigned got = work_->shifter.receiveSamples(work_->shifted.data(), unsigned(kBlockFrames));
        if (got == 0)
            return true;
        if (!deliver(work_->shifted.data(), got))
            return false;
    }
}

bool RecordingSession::deliver(const float* frames, std::size_t count) {
    const float* out = frames;
    if (channels_ == 1) {
        for (std::size_t i = 0; i < count; ++i)
            work_->mono[i] = 0.5f * (frames[2 * i] + frames[2 * i + 1]);
        out = work_->mono.data();
    }
    // The tap gets each frame before the encoder does, so it also shows a block whose write then
    // fails.
    tap_.Write(out, int(count), channels_);
    if (!encoder_->Write(out, int(count), &message_))
        return false;
    // Counts only frames the encoder accepted.
    recorded_.fetch_add(std::int64_t(count), std::memory_order_relaxed);
    return true;
}

} // namespace kelvane::audiocapture
