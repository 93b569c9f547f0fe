// The engine: the voice slots, the mixer shared by the device callback and render(), the output
// device (SDL2), the master tap and listener.
#include "audio/engine.h"

#include "audio/realtime.h"
#include "audio/sdl_audio.h"
#include "audio/voice.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace kelvane::audio {

namespace {

// Starts SDL's audio and opens the default output at 44100 Hz stereo float. SDL converts to whatever
// the device wants, so the callback always sees that format. On failure the audio system is let go
// again and 0 returned, with the reason in error.
SDL_AudioDeviceID openOutputDevice(int periodFrames, SDL_AudioCallback callback, void* userdata,
                                   QString* error) {
    if (!initSdlAudio(error)) {
        return 0;
    }
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = kChannels;
    want.samples = static_cast<Uint16>(periodFrames);
    want.callback = callback;
    want.userdata = userdata;
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        if (error) {
            *error =
                QStringLiteral("cannot open the output device: %1").arg(QString::fromUtf8(SDL_GetError()));
        }
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    return device;
}

} // namespace

struct Engine::Impl {
    explicit Impl(Options o) : options(o) {
        options.periodFrames = std::clamp(options.periodFrames, 16, kPeriodFrames);
        options.maxVoices = std::max(options.maxVoices, 1);
        voiceSlots = std::make_unique<std::atomic<VoiceCore*>[]>(static_cast<std::size_t>(options.maxVoices));
        owned.reserve(static_cast<std::size_t>(options.maxVoices));
    }

    // The mixing code, on the audio thread (or the render thread). It may not lock, allocate, log,
    // touch files or wait: voices hand it ready frames through their rings, commands arrive as atomics.
    void mixPeriod(float* out, int frames) {
        const realtime::MixingScope scope;
        std::fill(out, out + 2 * frames, 0.0f);
        const int count = voiceCount.load(std::memory_order_acquire);
        bool underrun = false;
        for (int i = 0; i < count; ++i) {
            if (!voiceSlots[i].load(std::memory_order_relaxed)->mix(out, frames)) {
                underrun = true;
            }
        }
        if (underrun) {
            underruns.fetch_add(1, std::memory_order_relaxed);
        }
        std::uint32_t pos = masterPos.load(std::memory_order_relaxed);
        for (int i = 0; i < frames; ++i) {
            masterTap[2 * pos].store(out[2 * i], std::memory_order_relaxed);
            masterTap[2 * pos + 1].store(out[2 * i + 1], std::memory_order_relaxed);
            pos = (pos + 1) % kSpectrumFrames;
        }
        masterPos.store(pos, std::memory_order_release);
        if (listener) {
            listener(std::span<const float>(out, static_cast<std::size_t>(2 * frames)));
        }
    }

    static void callback(void* user, Uint8* stream, int len) {
        auto* self = static_cast<Impl*>(user);
        auto* out = reinterpret_cast<float*>(stream);
        const int frames = len / static_cast<int>(sizeof(float) * kChannels);
        for (int done = 0; done < frames;) {
            const int n = std::min(self->options.periodFrames, frames - done);
            self->mixPeriod(out + 2 * done, n);
            done += n;
        }
    }

    Options options;
    // A voice of either kind in the next free slot; nullptr when all are taken.
    template <typename Kind> Kind* add(const QString& name) {
        const int count = voiceCount.load();
        if (count >= options.maxVoices) {
            return nullptr;
        }
        auto voice = std::make_unique<Kind>(name);
        Kind* raw = voice.get();
        owned.push_back(std::move(voice));
        voiceSlots[count].store(raw, std::memory_order_relaxed);
        voiceCount.store(count + 1, std::memory_order_release);
        return raw;
    }

    std::vector<std::unique_ptr<VoiceCore>> owned; // UI thread only
    std::unique_ptr<std::atomic<VoiceCore*>[]> voiceSlots;
    std::atomic<int> voiceCount{0};
    std::atomic<std::uint64_t> underruns{0};
    std::atomic<float> masterTap[2 * kSpectrumFrames] = {};
    std::atomic<std::uint32_t> masterPos{0};
    std::function<void(std::span<const float>)> listener;
    SDL_AudioDeviceID device = 0;
};

Engine::Engine(Options options) : impl_(std::make_unique<Impl>(options)) {}

Engine::~Engine() {
    stopDevice();
    impl_->voiceCount.store(0);
    impl_->owned.clear(); // joins every worker
}

bool Engine::canOpenOutputDevice(QString* error) {
    // Queued audio (no callback): nothing runs, the device is only tried.
    const SDL_AudioDeviceID device = openOutputDevice(kPeriodFrames, nullptr, nullptr, error);
    if (device == 0) {
        return false;
    }
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return true;
}

bool Engine::start(QString* error) {
    if (!impl_->options.openDevice || impl_->device != 0) {
        return true;
    }
    impl_->device = openOutputDevice(impl_->options.periodFrames, &Impl::callback, impl_.get(), error);
    if (impl_->device == 0) {
        return false;
    }
    SDL_PauseAudioDevice(impl_->device, 0);
    return true;
}

void Engine::stopDevice() {
    if (impl_->device == 0) {
        return;
    }
    SDL_CloseAudioDevice(impl_->device); // returns once the callback has finished
    impl_->device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool Engine::deviceOpen() const {
    return impl_->device != 0;
}

Voice* Engine::createVoice(const QString& name) {
    return impl_->add<VoiceImpl>(name);
}

StreamVoice* Engine::createStreamVoice(const QString& name) {
    return impl_->add<StreamVoiceImpl>(name);
}

void Engine::render(std::span<float> out) {
    const int frames = static_cast<int>(out.size() / kChannels);
    if (deviceOpen()) {
        std::fill(out.begin(), out.end(), 0.0f);
        return;
    }
    const int count = impl_->voiceCount.load();
    for (int done = 0; done < frames;) {
        const int n = std::min(impl_->options.periodFrames, frames - done);
        // Offline only: wait for the decoders, so that a render is exact and repeatable (a stream
        // voice has nothing to wait for: it mixes what is queued).
        for (int i = 0; i < count; ++i) {
            impl_->voiceSlots[i].load()->waitReady(n);
        }
        impl_->mixPeriod(out.data() + 2 * done, n);
        for (int i = 0; i < count; ++i) {
            impl_->voiceSlots[i].load()->kickWorker();
        }
        done += n;
    }
}

void Engine::masterTap(std::span<float, 2 * kSpectrumFrames> out) const {
    const std::uint32_t start = impl_->masterPos.load(std::memory_order_acquire);
    for (std::size_t i = 0; i < kSpectrumFrames; ++i) {
        const std::size_t frame = (start + i) % kSpectrumFrames;
        out[2 * i] = impl_->masterTap[2 * frame].load(std::memory_order_relaxed);
        out[2 * i + 1] = impl_->masterTap[2 * frame + 1].load(std::memory_order_relaxed);
    }
}

void Engine::setMasterListener(std::function<void(std::span<const float>)> listener) {
    if (deviceOpen()) {
        SDL_LockAudioDevice(impl_->device);
        impl_->listener = std::move(listener);
        SDL_UnlockAudioDevice(impl_->device);
        return;
    }
    impl_->listener = std::move(listener);
}

std::uint64_t Engine::underruns() const {
    return impl_->underruns.load();
}

} // namespace kelvane::audio
