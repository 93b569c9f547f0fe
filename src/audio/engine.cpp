// The engine: the voice slots, the mixer shared by the device callback and render(), the output
// device (SDL2) and its supervisor, the master tap and listener.
//
// The device and its supervisor. SDL's callback asks for one device buffer (kDeviceFrames) at a
// time; the callback mixes it in periods of periodFrames, so taps and the master listener keep
// their granularity. A thread of the engine's own (the supervisor) watches the device:
// - Loss. When the sound server goes away SDL marks the device stopped (SDL_GetAudioDeviceStatus
//   reports SDL_AUDIO_STOPPED) but keeps calling the callback at the buffer's pace; the callback
//   reads that status, raises deviceLost, from which on it gives silence without mixing, so no voice
//   moves on, and wakes the supervisor. SDL's SDL_AUDIODEVICEREMOVED event would need
//   SDL's event queue (and its signal handlers) in a Qt program; the status needs nothing. A device
//   whose callback stops coming (a server that hangs) counts as lost too, without being closed. The
//   supervisor closes a lost device and opens the default one again every second, off the UI thread.
// - Parking. While nothing can sound the supervisor holds the device still (see park()), so that an
//   idle program wakes neither SDL's device thread nor the sound server, and after a while closes it
//   (see closeAtRest()).
// - Underruns. SDL 2 tells nothing of the server's own underflows, so the callback measures them on
//   the device's clock: the frames it has handed over say when the next request is due; a request
//   later than the whole device buffer lasts means the device ran dry.
// - Priority. The device thread is made real-time (SDL asks rtkit for it where rtkit runs; the
//   supervisor tries the scheduler itself, as root or under an rtprio limit, where that failed),
//   because a busy machine delays an ordinary thread for longer than a desktop buffer lasts.
#include "audio/engine.h"

#include "audio/realtime.h"
#include "audio/sdl_audio.h"
#include "audio/voice.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sched.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace kelvane::audio {

namespace {

using Clock = std::chrono::steady_clock;

// How often the supervisor looks at a device that is not parked: for a callback that stopped coming,
// to reopen a lost device. A lost device's callback tells it at once.
constexpr auto kWatchInterval = std::chrono::milliseconds(250);
// A callback this recent shows a stalled device taking sound again (it comes every buffer).
constexpr auto kRecentCallback = std::chrono::milliseconds(80);
constexpr auto kReopenInterval = std::chrono::seconds(1);
// A device whose callback has not come for this long has stopped taking sound.
constexpr auto kStallLimit = std::chrono::milliseconds(1500);
// How long SDL's thread plays silence before a parked device is closed (see closeAtRest()).
constexpr auto kCloseSettle = std::chrono::milliseconds(300);
// The device's clock may run this much slower than the system's before its lateness adds up.
constexpr double kClockTolerance = 0.005;
// Real-time priority of the device thread: above every ordinary thread, below a sound server's own.
constexpr int kRealtimePriority = 3;

// Starts SDL's audio and opens the default output at 44100 Hz stereo float. SDL converts to whatever
// the device wants, so the callback always sees that format; the driver may choose the buffer size.
// 0 on failure, with the reason in error. The caller holds sdlDeviceMutex().
SDL_AudioDeviceID openOutputDevice(int deviceFrames, SDL_AudioCallback callback, void* userdata,
                                   int* obtainedFrames, QString* error) {
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = kChannels;
    want.samples = static_cast<Uint16>(deviceFrames);
    want.callback = callback;
    want.userdata = userdata;
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID device =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device == 0 && error) {
        *error = QStringLiteral("cannot open the output device: %1").arg(QString::fromUtf8(SDL_GetError()));
    }
    if (obtainedFrames) {
        *obtainedFrames = device != 0 ? have.samples : 0;
    }
    return device;
}

void say(const char* line) {
    std::fprintf(stderr, "kelvane: %s\n", line);
}

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

} // namespace

struct Engine::Impl {
    explicit Impl(Options o) : options(o) {
        options.periodFrames = std::clamp(options.periodFrames, 16, kPeriodFrames);
        options.deviceFrames = std::clamp(options.deviceFrames, options.periodFrames, 8192);
        options.maxVoices = std::max(options.maxVoices, 1);
        voiceSlots = std::make_unique<std::atomic<VoiceCore*>[]>(static_cast<std::size_t>(options.maxVoices));
        parkFrames = std::max(1, static_cast<int>(std::int64_t(options.parkAfterMs) * kSampleRate / 1000));
        options.closeAfterMs = std::max(options.closeAfterMs, 0);
        owned.reserve(static_cast<std::size_t>(options.maxVoices));
    }

    // The mixing code, on the audio thread (or the render thread). It may not lock, allocate, log,
    // touch files or wait: voices hand it ready frames through their rings, commands arrive as atomics.
    // A period in which no voice sounds costs a clear and a look at each voice (which still takes in
    // its markers): a master tap that holds only silence already is left as it is. Returns whether
    // every voice is settled (nothing to play, nothing left to take in).
    bool mixPeriod(float* out, int frames) {
        const realtime::MixingScope scope;
        if (beforeMix) {
            beforeMix();
        }
        std::fill(out, out + 2 * frames, 0.0f);
        const int count = voiceCount.load(std::memory_order_acquire);
        bool underrun = false;
        bool sounded = false;
        bool settled = true;
        for (int i = 0; i < count; ++i) {
            VoiceCore* voice = voiceSlots[i].load(std::memory_order_relaxed);
            if (!voice->mix(out, frames, sounded)) {
                underrun = true;
            }
            settled = settled && voice->settled();
        }
        if (underrun) {
            underruns.fetch_add(1, std::memory_order_relaxed);
        }
        const bool tapSilent = silentTapFrames >= kSpectrumFrames;
        silentTapFrames = sounded ? 0 : std::min(silentTapFrames + frames, kSpectrumFrames);
        if (sounded || !tapSilent) {
            std::uint32_t pos = masterPos.load(std::memory_order_relaxed);
            for (int i = 0; i < frames; ++i) {
                masterTap[2 * pos].store(out[2 * i], std::memory_order_relaxed);
                masterTap[2 * pos + 1].store(out[2 * i + 1], std::memory_order_relaxed);
                pos = (pos + 1) % kSpectrumFrames;
            }
            masterPos.store(pos, std::memory_order_release);
        }
        if (listener) {
            listener(std::span<const float>(out, static_cast<std::size_t>(2 * frames)));
        }
        return settled;
    }

    // Audio thread: measures this request against the device's clock. Requests come when the device
    // has room; in the steady state the earliest of them mark when the buffer is full. One that comes
    // later than a whole buffer after it was due found the device empty.
    void clockRequest(int frames) {
        const std::int64_t now = nowNs();
        lastCallbackNs.store(now, std::memory_order_relaxed);
        audioCpu.store(sched_getcpu(), std::memory_order_relaxed); // rseq or the vDSO: no system call
        const std::uint32_t epoch = deviceEpoch.load(std::memory_order_acquire);
        const double t = double(now) * 1e-9;
        if (epoch != clock.epoch) {
            clock = {epoch, 0, 0.0, 0};
            if (audioThread.load(std::memory_order_relaxed) == 0) {
                audioThread.store(static_cast<int>(::syscall(SYS_gettid)), std::memory_order_relaxed);
                stir.wakeup().give(); // the supervisor raises its priority
            }
        }
        // The first requests only fill the server's buffer, and a server may take a while to start.
        if (clock.requests >= 2) {
            const double sent = double(clock.frames) / kSampleRate;
            const double late = t - (clock.anchor + sent);
            if (late > double(frames) / kSampleRate) {
                deviceUnderruns.fetch_add(1, std::memory_order_relaxed);
                clock.anchor = t - sent;
            } else {
                const double slack = kClockTolerance * double(frames) / kSampleRate;
                clock.anchor = std::min(clock.anchor + slack, t - sent);
            }
        } else {
            clock.anchor = t - double(clock.frames) / kSampleRate;
            running.store(clock.requests == 1, std::memory_order_relaxed);
        }
        ++clock.requests;
        clock.frames += frames;
    }

    static void callback(void* user, Uint8* stream, int len) {
        auto* self = static_cast<Impl*>(user);
        auto* out = reinterpret_cast<float*>(stream);
        const int frames = len / static_cast<int>(sizeof(float) * kChannels);
        // SDL goes on calling a device that is gone: nothing plays, so nothing moves on. The device
        // id is the supervisor's, but it is set before the callback starts and kept until it ends.
        if (!self->deviceLost.load(std::memory_order_acquire) &&
            SDL_GetAudioDeviceStatus(self->device) == SDL_AUDIO_STOPPED) {
            self->deviceLost.store(true, std::memory_order_release);
            self->stir.wakeup().give(); // the supervisor closes it and opens another
        }
        if (self->deviceLost.load(std::memory_order_acquire)) {
            // A stalled device that calls again is taking sound again: the supervisor sees it here.
            self->lastCallbackNs.store(nowNs(), std::memory_order_relaxed);
            std::memset(stream, 0, static_cast<std::size_t>(len));
            return;
        }
        // Read before the voices are looked at: a command given after it stirs again.
        const std::uint32_t stirs = self->stir.serial();
        self->clockRequest(frames);
        bool settled = stirs == self->lastStirs && !self->listener &&
                       !self->listenerChanging.load(std::memory_order_acquire);
        self->lastStirs = stirs;
        for (int done = 0; done < frames;) {
            const int n = std::min(self->options.periodFrames, frames - done);
            settled = self->mixPeriod(out + 2 * done, n) && settled;
            done += n;
        }
        self->countQuiet(settled, frames, stirs);
    }

    // Audio thread: counts the frames since anything could sound; after parkFrames of them it asks
    // the supervisor to park the device, once a quiet spell.
    void countQuiet(bool settled, int frames, std::uint32_t stirs) {
        if (!settled) {
            quietFrames = 0;
            return;
        }
        const bool asked = quietFrames >= parkFrames;
        quietFrames = std::min(quietFrames + frames, parkFrames);
        if (!asked && quietFrames >= parkFrames) {
            parkStirs.store(stirs, std::memory_order_relaxed);
            parkAsked.store(true, std::memory_order_release);
            stir.wakeup().give();
        }
    }

    // Opens the device and starts its callback; the caller holds sdlDeviceMutex().
    bool openDevice(QString* error) {
        int obtained = 0;
        const SDL_AudioDeviceID id =
            openOutputDevice(options.deviceFrames, &Impl::callback, this, &obtained, error);
        if (id == 0) {
            return false;
        }
        device = id;
        grantedFrames.store(obtained);
        audioThread.store(0, std::memory_order_relaxed);
        running.store(false, std::memory_order_relaxed);
        lastCallbackNs.store(nowNs(), std::memory_order_relaxed);
        deviceEpoch.fetch_add(1, std::memory_order_release);
        deviceLost.store(false, std::memory_order_release);
        SDL_PauseAudioDevice(id, 0);
        return true;
    }

    void closeDevice() {
        std::lock_guard lock(sdlDeviceMutex());
        if (device != 0) {
            SDL_CloseAudioDevice(device); // returns once the callback has finished
            device = 0;
        }
        grantedFrames.store(0);
        audioCpu.store(-1, std::memory_order_relaxed);
    }

    // Parking. While nothing can sound (every voice settled, no master listener) for parkAfterMs,
    // the supervisor holds SDL's lock of the device: SDL's device thread waits for it before its next
    // callback and stops waking, the stream runs dry on the server and the server stops asking for
    // more. The device stays open. A stir (a voice's command, a listener) wakes the supervisor, which
    // lets go at once (SDL's lock is a mutex, so the thread that took it gives it back); the next
    // request is the first of a new clock, so the parked time counts as no underrun and no stall.
    // A device lost while parked is noticed once it runs again.
    void park() {
        const std::uint32_t seen = parkStirs.load(std::memory_order_relaxed);
        SDL_LockAudioDevice(device);
        if (stir.park(seen)) {
            unpark(); // stirred meanwhile
        } else {
            parkedStirs = seen;
        }
    }

    // A device closed at rest opens again (on failure it stays closed and is tried once a second).
    void unpark() {
        deviceEpoch.fetch_add(1, std::memory_order_release);
        lastCallbackNs.store(nowNs(), std::memory_order_relaxed);
        stir.unpark();
        if (closedAtRest.exchange(false, std::memory_order_acq_rel)) {
            std::lock_guard sdl(sdlDeviceMutex());
            openDevice(nullptr);
        } else {
            SDL_UnlockAudioDevice(device);
        }
    }

    // Parked for closeAfterMs: the device is closed, since an open stream, even one that takes
    // nothing, keeps the sound server's output running at the stream's latency (a recording of the
    // output's monitor, as the VU meter's may be, then gets a block every few milliseconds). SDL's
    // thread is let go paused and plays silence a moment first: closed straight after its stream
    // ran dry, the close would wait some four times as long for the server to take the stream up
    // again. A stir meanwhile takes the device back at once. Closing holds SDL's device table for
    // some 50 ms, which an open of another device then waits for.
    void closeAtRest() {
        SDL_PauseAudioDevice(device, 1);
        SDL_UnlockAudioDevice(device);
        if (stir.wakeup().sleepFor(kCloseSettle) || stir.serial() != parkedStirs ||
            quit.load(std::memory_order_acquire)) {
            SDL_PauseAudioDevice(device, 0);
            deviceEpoch.fetch_add(1, std::memory_order_release);
            lastCallbackNs.store(nowNs(), std::memory_order_relaxed);
            stir.unpark();
            return;
        }
        const int granted = grantedFrames.load();
        closeDevice();
        grantedFrames.store(granted); // what it asks for again
        closedAtRest.store(true, std::memory_order_release);
    }

    // The supervisor's thread: watches the device, reopens a lost one, parks and unparks it. Ends on
    // stopSupervisor.
    void supervise() {
        bool realtimeTried = false;
        bool stalled = false;
        auto nextTry = Clock::now();
        while (true) {
            if (stir.parked() && !closedAtRest.load(std::memory_order_acquire)) {
                if (!stir.wakeup().sleepFor(std::chrono::milliseconds(options.closeAfterMs)) &&
                    !quit.load(std::memory_order_acquire) && stir.serial() == parkedStirs) {
                    closeAtRest();
                    continue;
                }
            } else if (stir.parked()) {
                stir.wakeup().sleep();
            } else {
                stir.wakeup().sleepFor(kWatchInterval);
            }
            if (quit.load(std::memory_order_acquire)) {
                break;
            }
            if (stir.parked()) {
                if (stir.serial() == parkedStirs) {
                    continue;
                }
                const bool reopening = closedAtRest.load(std::memory_order_acquire);
                unpark();
                if (reopening) {
                    realtimeTried = false; // a new device thread
                    if (device == 0) {
                        say("the output device could not be opened again; playback holds until it opens");
                        nextTry = Clock::now() + kReopenInterval;
                    }
                }
            }
            if (device == 0) {
                if (Clock::now() >= nextTry) {
                    nextTry = Clock::now() + kReopenInterval;
                    std::lock_guard sdl(sdlDeviceMutex());
                    if (openDevice(nullptr)) {
                        realtimeTried = false;
                        say("the output device is back; playing on");
                    }
                }
            } else if (SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED) {
                deviceLost.store(true, std::memory_order_release);
                if (!stalled) {
                    say("the output device was lost (sound server gone?); playback holds until it is back");
                }
                stalled = false;
                closeDevice();
                nextTry = Clock::now() + kReopenInterval;
            } else {
                const auto quiet =
                    std::chrono::nanoseconds(nowNs() - lastCallbackNs.load(std::memory_order_relaxed));
                if (!stalled && quiet > kStallLimit && running.load(std::memory_order_relaxed)) {
                    stalled = true;
                    deviceLost.store(true, std::memory_order_release);
                    say("the output device stopped taking sound; playback holds until it takes it again");
                } else if (stalled && quiet < kRecentCallback) {
                    // It has called again (and been given silence): let it mix from here.
                    stalled = false;
                    deviceEpoch.fetch_add(1, std::memory_order_release);
                    deviceLost.store(false, std::memory_order_release);
                    say("the output device takes sound again; playing on");
                }
                if (!realtimeTried && audioThread.load(std::memory_order_relaxed) != 0) {
                    realtimeTried = true;
                    makeRealtime(audioThread.load(std::memory_order_relaxed));
                }
                if (!stalled && parkAsked.exchange(false, std::memory_order_acq_rel)) {
                    park();
                }
            }
        }
        if (closedAtRest.exchange(false, std::memory_order_acq_rel)) {
            stir.unpark();
        } else if (stir.parked()) {
            unpark(); // SDL's close waits for its device thread
        }
    }

    // SDL has asked rtkit for real-time scheduling; where that failed, try the scheduler directly
    // (root, or an rtprio limit). Where neither is allowed the thread keeps the priority SDL gave it.
    static void makeRealtime(int tid) {
        const int policy = sched_getscheduler(tid);
        if (policy < 0 || (policy & ~SCHED_RESET_ON_FORK) == SCHED_FIFO ||
            (policy & ~SCHED_RESET_ON_FORK) == SCHED_RR) {
            return;
        }
        sched_param param{};
        param.sched_priority = kRealtimePriority;
        sched_setscheduler(tid, SCHED_RR | SCHED_RESET_ON_FORK, &param);
    }

    void startSupervisor() {
        quit.store(false);
        supervisor = std::thread([this] { supervise(); });
    }

    void stopSupervisor() {
        quit.store(true, std::memory_order_release);
        stir.wakeup().give();
        if (supervisor.joinable()) {
            supervisor.join();
        }
    }

    Options options;
    // A voice of either kind in the next free slot; nullptr when all are taken.
    template <typename Kind> Kind* add(const QString& name) {
        const int count = voiceCount.load();
        if (count >= options.maxVoices) {
            return nullptr;
        }
        auto voice = std::make_unique<Kind>(name, stir);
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
    std::atomic<std::uint64_t> deviceUnderruns{0};
    std::atomic<float> masterTap[2 * kSpectrumFrames] = {};
    std::atomic<std::uint32_t> masterPos{0};
    int silentTapFrames = 0; // mixing thread only: silent frames mixed last, up to kSpectrumFrames
    std::function<void(std::span<const float>)> listener;
    std::function<void()> beforeMix;

    // The device: started and its id belong to the UI thread while no supervisor runs, to the
    // supervisor while it does.
    bool started = false;
    SDL_AudioDeviceID device = 0;
    std::atomic<int> grantedFrames{0};
    std::atomic<bool> deviceLost{false};       // supervisor -> callback: mix nothing
    std::atomic<std::uint32_t> deviceEpoch{0}; // supervisor -> callback: a new device, a new clock
    std::atomic<std::int64_t> lastCallbackNs{0};
    std::atomic<int> audioThread{0};  // callback -> supervisor: the device thread's id
    std::atomic<int> audioCpu{-1};    // callback -> anyone: the CPU it ran on last
    std::atomic<bool> running{false}; // callback -> supervisor: the device has taken its first buffers

    // Audio thread only: the device's clock.
    struct DeviceClock {
        std::uint32_t epoch = 0;
        std::int64_t frames = 0; // handed to the device since it opened
        double anchor = 0.0;     // seconds: when frame 0 was due, if every request came on time
        int requests = 0;
    } clock;

    // Parking (see park()).
    SoundStir stir;
    int parkFrames = 0;
    std::atomic<bool> parkAsked{false};      // callback -> supervisor: quiet for parkFrames
    std::atomic<std::uint32_t> parkStirs{0}; // ... since this stir
    std::atomic<bool> listenerChanging{false};
    std::atomic<bool> closedAtRest{false}; // supervisor -> anyone: parked, and the device closed
    std::uint32_t lastStirs = 0;           // audio thread only
    int quietFrames = 0;                   // audio thread only
    std::uint32_t parkedStirs = 0;         // supervisor only

    std::thread supervisor;
    std::atomic<bool> quit{false};
};

Engine::Engine(Options options) : impl_(std::make_unique<Impl>(options)) {}

Engine::~Engine() {
    stopDevice();
    impl_->voiceCount.store(0);
    impl_->owned.clear(); // joins every worker
}

bool Engine::canOpenOutputDevice(QString* error) {
    if (!initSdlAudio(error)) {
        return false;
    }
    SDL_AudioDeviceID device = 0;
    {
        // Queued audio (no callback): nothing runs, the device is only tried.
        std::lock_guard lock(sdlDeviceMutex());
        device = openOutputDevice(kDeviceFrames, nullptr, nullptr, nullptr, error);
        if (device != 0) {
            SDL_CloseAudioDevice(device);
        }
    }
    quitSdlAudio();
    return device != 0;
}

bool Engine::start(QString* error) {
    if (!impl_->options.openDevice || impl_->started) {
        return true;
    }
    if (!initSdlAudio(error)) {
        return false;
    }
    // Ask for a real-time device thread (through rtkit where it runs); the user's setting wins.
    SDL_SetHint(SDL_HINT_THREAD_FORCE_REALTIME_TIME_CRITICAL, "1");
    {
        std::lock_guard lock(sdlDeviceMutex());
        if (!impl_->openDevice(error)) {
            quitSdlAudio();
            return false;
        }
    }
    impl_->started = true;
    impl_->startSupervisor();
    return true;
}

void Engine::stopDevice() {
    if (!impl_->started) {
        return;
    }
    impl_->stopSupervisor();
    impl_->closeDevice();
    impl_->deviceLost.store(false);
    impl_->started = false;
    quitSdlAudio();
}

bool Engine::deviceOpen() const {
    return impl_->started;
}

bool Engine::deviceLost() const {
    return impl_->deviceLost.load();
}

int Engine::deviceFrames() const {
    return impl_->grantedFrames.load();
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

void Engine::setMasterListener(std::function<void(std::span<const float>)> listener,
                               std::function<void()> beforeMix) {
    // A parked device runs again first (a recording gets every period, silent ones too), and does not
    // park again before the listener is in: the supervisor lets go of SDL's lock at the stir (or opens
    // the device, closed at rest, with the listener already in).
    impl_->listenerChanging.store(true, std::memory_order_release);
    impl_->stir.stir();
    {
        // The supervisor may be reopening the device: its id is only stable under the device lock.
        std::lock_guard lock(sdlDeviceMutex());
        if (impl_->device != 0) {
            SDL_LockAudioDevice(impl_->device);
            impl_->listener = std::move(listener);
            impl_->beforeMix = std::move(beforeMix);
            SDL_UnlockAudioDevice(impl_->device);
        } else {
            impl_->listener = std::move(listener);
            impl_->beforeMix = std::move(beforeMix);
        }
    }
    impl_->listenerChanging.store(false, std::memory_order_release);
}

std::uint64_t Engine::underruns() const {
    return impl_->underruns.load() + impl_->deviceUnderruns.load();
}

int Engine::audioThreadCpu() const {
    return impl_->audioCpu.load(std::memory_order_relaxed);
}

std::uint64_t Engine::deviceUnderruns() const {
    return impl_->deviceUnderruns.load();
}

bool Engine::deviceParked() const {
    return impl_->stir.parked();
}

bool Engine::deviceClosedAtRest() const {
    return impl_->closedAtRest.load(std::memory_order_acquire);
}

} // namespace kelvane::audio
