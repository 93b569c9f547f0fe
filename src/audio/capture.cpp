// Capture devices through SDL2: listing them, and a stream whose SDL capture thread pushes 16-bit
// samples into a lock-free ring, one period at a time. The reader says how many samples it waits for;
// the callback tells it through an eventfd only once that many have arrived (or the device is lost),
// so a reader that takes whole buffers wakes once a buffer rather than for every piece the device
// delivers, and a reader on an event loop watches the descriptor instead of keeping a thread waiting.
#include "audio/engine.h"

#include "audio/sdl_audio.h"
#include "audio/spsc.h"

#include <SDL.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace kelvane::audio {

namespace {

class SdlCaptureStream final : public CaptureStream {
public:
    SdlCaptureStream(int rate, int channels, int periodFrames)
        : rate_(rate), channels_(channels), periodFrames_(std::clamp(periodFrames, 16, 65535)),
          // Two seconds, and room for a few periods whatever their length.
          ring_(std::max(static_cast<std::size_t>(rate) * 2, static_cast<std::size_t>(periodFrames_) * 4),
                channels),
          ready_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

    ~SdlCaptureStream() override {
        if (device_ != 0) {
            std::lock_guard lock(sdlDeviceMutex());
            SDL_CloseAudioDevice(device_);
        }
        if (ready_ >= 0) {
            ::close(ready_);
        }
        if (sdlStarted_) {
            quitSdlAudio();
        }
    }

    bool open(const QString& deviceName, QString* error) {
        if (ready_ < 0) {
            if (error) {
                *error = QStringLiteral("cannot create an event descriptor: %1")
                             .arg(QString::fromLocal8Bit(std::strerror(errno)));
            }
            return false;
        }
        if (!initSdlAudio(error)) {
            return false;
        }
        sdlStarted_ = true;
        SDL_AudioSpec want{};
        want.freq = rate_;
        want.format = AUDIO_S16SYS;
        want.channels = static_cast<Uint8>(channels_);
        want.samples = static_cast<Uint16>(periodFrames_);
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
            if (error) {
                *error = QStringLiteral("cannot open the capture device: %1")
                             .arg(QString::fromUtf8(SDL_GetError()));
            }
            return false;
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
        notifyWhen(std::max<std::size_t>(samples, 1));
        const std::size_t frames = wanted(std::max<std::size_t>(samples, 1));
        if (ring_.available() < frames) {
            pollfd ready{ready_, POLLIN, 0};
            ::poll(&ready, 1, std::max(timeoutMs, 0));
        }
        return ring_.available() >= frames;
    }

    int readyDescriptor() const override { return ready_; }

    void notifyWhen(std::size_t samples) override {
        std::uint64_t told = 0;
        [[maybe_unused]] const ssize_t cleared = ::read(ready_, &told, sizeof told);
        const std::size_t frames = samples == 0 ? 0 : wanted(samples);
        wantedFrames_.store(frames);
        std::atomic_thread_fence(std::memory_order_seq_cst); // pairs with the callback's
        if ((frames != 0 && ring_.available() >= frames) || lostTold_.load()) {
            tell();
        }
    }

    std::uint64_t overruns() const override { return overruns_.load(); }

    // SDL marks a device that has gone stopped (and goes on calling back, with silence); it never
    // comes back by itself.
    bool lost() const override {
        return device_ == 0 || SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED;
    }

private:
    // Whole frames, at least one, and no more than the ring holds.
    std::size_t wanted(std::size_t samples) const {
        const std::size_t ch = static_cast<std::size_t>(channels_);
        return std::clamp<std::size_t>((samples + ch - 1) / ch, 1, ring_.capacity());
    }

    void tell() const {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(ready_, &one, sizeof one);
    }

    // SDL's capture thread: copies into the ring and tells the reader once what it waits for is
    // there; never locks or allocates. The device id is set before the callback first runs.
    static void callback(void* user, Uint8* stream, int len) {
        auto* self = static_cast<SdlCaptureStream*>(user);
        // A device that has gone delivers silence from then on: none of it is kept.
        if (SDL_GetAudioDeviceStatus(self->device_) == SDL_AUDIO_STOPPED) {
            if (!self->lostTold_.exchange(true)) {
                self->tell();
            }
            return;
        }
        const auto* in = reinterpret_cast<const std::int16_t*>(stream);
        const std::size_t frames = static_cast<std::size_t>(len) / (sizeof(std::int16_t) * self->channels_);
        const std::size_t written = self->ring_.write(in, frames);
        if (written < frames) {
            self->overruns_.fetch_add((frames - written) * static_cast<std::uint64_t>(self->channels_));
        }
        // With the reader's fence between its wish and its look at the ring: either it sees these
        // frames, or this sees what it waits for. The exchange tells it once for each wish.
        std::atomic_thread_fence(std::memory_order_seq_cst);
        std::size_t wanted = self->wantedFrames_.load();
        if (wanted != 0 && self->ring_.available() >= wanted &&
            self->wantedFrames_.compare_exchange_strong(wanted, 0)) {
            self->tell();
        }
    }

    const int rate_;
    const int channels_;
    const int periodFrames_;
    FrameRing<std::int16_t> ring_;
    const int ready_; // eventfd: readable once the reader has what it asked for
    SDL_AudioDeviceID device_ = 0;
    bool sdlStarted_ = false;
    std::atomic<std::uint64_t> overruns_{0};
    std::atomic<std::size_t> wantedFrames_{0}; // what the reader waits for; 0: nothing
    std::atomic<bool> lostTold_{false};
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
                                                   QString* error, int periodFrames) {
    if (sampleRate < 8000 || sampleRate > 192000 || channels < 1 || channels > 2) {
        if (error) {
            *error = QStringLiteral("unsupported capture format: %1 Hz, %2 channels")
                         .arg(sampleRate)
                         .arg(channels);
        }
        return nullptr;
    }
    auto stream = std::make_unique<SdlCaptureStream>(sampleRate, channels, periodFrames);
    if (!stream->open(deviceName, error)) {
        return nullptr;
    }
    return stream;
}

} // namespace kelvane::audio
