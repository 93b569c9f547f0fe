// Capture devices through SDL2: listing them, and a stream whose SDL capture thread pushes 16-bit
// samples into a lock-free ring. A reader waits on a semaphore (no lock) for as many samples as it
// wants; the callback posts it only once that many have arrived, so a reader that takes whole
// buffers wakes once a buffer rather than for every device period.
#include "audio/engine.h"

#include "audio/sdl_audio.h"
#include "audio/spsc.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>

namespace kelvane::audio {

namespace {

class SdlCaptureStream final : public CaptureStream {
public:
    SdlCaptureStream(int rate, int channels)
        : rate_(rate), channels_(channels), ring_(static_cast<std::size_t>(rate) * 2, channels),
          sem_(SDL_CreateSemaphore(0)) {}

    ~SdlCaptureStream() override {
        if (device_ != 0) {
            std::lock_guard lock(sdlDeviceMutex());
            SDL_CloseAudioDevice(device_);
        }
        if (sem_) {
            SDL_DestroySemaphore(sem_);
        }
        if (sdlStarted_) {
            quitSdlAudio();
        }
    }

    bool open(const QString& deviceName, QString* error) {
        if (!initSdlAudio(error)) {
            return false;
        }
        sdlStarted_ = true;
        if (!sem_) {
            return fail(error, QStringLiteral("cannot create a semaphore: %1"));
        }
        SDL_AudioSpec want{};
        want.freq = rate_;
        want.format = AUDIO_S16SYS;
        want.channels = static_cast<Uint8>(channels_);
        want.samples = 1024;
        want.callback = &SdlCaptureStream::callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        const QByteArray name = deviceName.toUtf8();
        {
            std::lock_guard lock(sdlDeviceMutex());
            device_ =
                SDL_OpenAudioDevice(deviceName.isEmpty() ? nullptr : name.constData(), 1, &want, &have, 0);
        }
        if (device_ == 0) {
            return fail(error, QStringLiteral("cannot open the capture device: %1"));
        }
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    int sampleRate() const override { return rate_; }
    int channels() const override { return channels_; }

    std::size_t read(std::span<std::int16_t> out) override {
        const std::size_t frames =
            std::min(ring_.available(), out.size() / static_cast<std::size_t>(channels_));
        for (std::size_t i = 0; i < frames; ++i) {
            for (int c = 0; c < channels_; ++c) {
                out[i * channels_ + c] = ring_.at(i, c);
            }
        }
        ring_.consume(frames);
        return frames * static_cast<std::size_t>(channels_);
    }

    bool waitForData(std::size_t samples, int timeoutMs) override {
        const std::size_t frames = std::clamp<std::size_t>(
            (samples + std::size_t(channels_) - 1) / std::size_t(channels_), 1, ring_.capacity());
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
        // Posts left from earlier rounds say nothing about this one.
        while (SDL_SemTryWait(sem_) == 0) {
        }
        wantedFrames_.store(frames);
        std::atomic_thread_fence(std::memory_order_seq_cst); // pairs with the callback's
        bool enough = ring_.available() >= frames;
        while (!enough && !woken_.exchange(false)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                break;
            }
            SDL_SemWaitTimeout(sem_, static_cast<Uint32>(left.count()));
            enough = ring_.available() >= frames;
        }
        wantedFrames_.store(0);
        woken_.store(false);
        return enough;
    }

    void wakeReader() override {
        woken_.store(true);
        SDL_SemPost(sem_);
    }

    std::uint64_t overruns() const override { return overruns_.load(); }

    // SDL marks a device that has gone stopped (and goes on calling back, with silence); it never
    // comes back by itself.
    bool lost() const override {
        return device_ == 0 || SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED;
    }

private:
    bool fail(QString* error, const QString& text) {
        if (error) {
            *error = text.arg(QString::fromUtf8(SDL_GetError()));
        }
        return false;
    }

    // SDL's capture thread: copies into the ring and wakes a reader once what it waits for is there;
    // never locks or allocates.
    static void callback(void* user, Uint8* stream, int len) {
        auto* self = static_cast<SdlCaptureStream*>(user);
        const auto* in = reinterpret_cast<const std::int16_t*>(stream);
        const std::size_t frames = static_cast<std::size_t>(len) / (sizeof(std::int16_t) * self->channels_);
        const std::size_t written = self->ring_.write(in, frames);
        if (written < frames) {
            self->overruns_.fetch_add((frames - written) * static_cast<std::uint64_t>(self->channels_));
        }
        // With the reader's fence between its wish and its look at the ring: either it sees these
        // frames, or this sees what it waits for.
        std::atomic_thread_fence(std::memory_order_seq_cst);
        const std::size_t wanted = self->wantedFrames_.load();
        if (wanted != 0 && self->ring_.available() >= wanted) {
            SDL_SemPost(self->sem_);
        }
    }

    const int rate_;
    const int channels_;
    FrameRing<std::int16_t> ring_;
    SDL_sem* sem_ = nullptr;
    SDL_AudioDeviceID device_ = 0;
    bool sdlStarted_ = false;
    std::atomic<std::uint64_t> overruns_{0};
    std::atomic<std::size_t> wantedFrames_{0}; // what the waiting reader waits for; 0: nobody waits
    std::atomic<bool> woken_{false};
};

} // namespace

std::vector<CaptureDeviceInfo> Engine::captureDevices() {
    std::vector<CaptureDeviceInfo> devices;
    if (!initSdlAudio(nullptr)) {
        return devices;
    }
    const int count = SDL_GetNumAudioDevices(1);
    for (int i = 0; i < count; ++i) {
        const char* name = SDL_GetAudioDeviceName(i, 1);
        if (!name) {
            continue;
        }
        CaptureDeviceInfo info;
        info.name = QString::fromUtf8(name);
        info.monitorOfOutput = info.name.startsWith(QLatin1String("Monitor of "), Qt::CaseInsensitive) ||
                               info.name.endsWith(QLatin1String(".monitor"), Qt::CaseInsensitive);
        devices.push_back(info);
    }
    quitSdlAudio();
    return devices;
}

std::unique_ptr<CaptureStream> Engine::openCapture(const QString& deviceName, int sampleRate, int channels,
                                                   QString* error) {
    if (sampleRate < 8000 || sampleRate > 192000 || channels < 1 || channels > 2) {
        if (error) {
            *error = QStringLiteral("unsupported capture format: %1 Hz, %2 channels")
                         .arg(sampleRate)
                         .arg(channels);
        }
        return nullptr;
    }
    auto stream = std::make_unique<SdlCaptureStream>(sampleRate, channels);
    if (!stream->open(deviceName, error)) {
        return nullptr;
    }
    return stream;
}

} // namespace kelvane::audio
