// libbass.so: the deck library over the program's audio engine. Each stream is one engine voice;
// the library keeps a table of handles and a pool of closed voices (the engine owns its voices
// for its whole life, so a freed stream's voice waits here for the next load). Positions are
// counted in bytes of 16-bit stereo at the engine's 44100 Hz. Called from the UI thread; the
// table is still guarded, since a library cannot choose its callers.
#include "platform/bass/bass.h"

#include "audio/engine.h"
#include "platform/bass/engine_link.h"

#include "platform/files/native_path.h"

#include <QString>

#include <kiss_fftr.h>

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <numbers>
#include <unistd.h>
#include <vector>

#ifndef KELVANE_BASS_VERSION
#define KELVANE_BASS_VERSION kBassVersion
#endif

namespace {

using kelvane::audio::Voice;

constexpr double kBytesPerSecond = kelvane::audio::kSampleRate * 4.0; // 16-bit stereo
constexpr int kFftSize = 512;
constexpr int kFftBins = kFftSize / 2;

struct Stream {
    Voice* voice;
    bool stoppedByLibrary = false; // paused by BASS_Stop, resumed by BASS_Start
};

struct Library {
    std::mutex mutex;
    kelvane::bass::EngineLink* engine = nullptr;
    bool initialised = false;
    int error = BASS_OK;
    HSTREAM nextHandle = 1;
    std::map<HSTREAM, Stream> streams;
    std::vector<Voice*> idleVoices;
    kiss_fftr_cfg fft = nullptr;
    std::array<float, kFftSize> window{};
};

Library& Lib() {
    static Library library;
    return library;
}

BASS_BOOL Fail(Library& lib, int code) {
    lib.error = code;
    return 0;
}

Stream* Find(Library& lib, BASS_DWORD handle) {
    const auto it = lib.streams.find(handle);
    if (it == lib.streams.end()) {
        lib.error = BASS_ERROR_HANDLE;
        return nullptr;
    }
    lib.error = BASS_OK;
    return &it->second;
}

// Whole frames of 16-bit stereo. Nothing before the start (NaN included) and, past the largest
// whole-frame count below BASS_POSITION_ERROR (infinity included), that count.
BASS_QWORD SecondsToBytes(double seconds) {
    constexpr BASS_QWORD kMaxFrames = (BASS_POSITION_ERROR - 3) / 4;
    if (!(seconds > 0.0))
        return 0;
    const double frames = std::floor(seconds * kelvane::audio::kSampleRate);
    if (!(frames < static_cast<double>(kMaxFrames)))
        return kMaxFrames * 4;
    return static_cast<BASS_QWORD>(frames) * 4;
}

void FreeStream(Library& lib, std::map<HSTREAM, Stream>::iterator it) {
    it->second.voice->close();
    lib.idleVoices.push_back(it->second.voice);
    lib.streams.erase(it);
}

} // namespace

void BASS_KelvaneSetEngine(kelvane::bass::EngineLink* engine) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    lib.engine = engine;
    if (!engine) {
        // The engine's voices end with it.
        lib.streams.clear();
        lib.idleVoices.clear();
        lib.initialised = false;
    }
}

BASS_DWORD BASS_GetVersion() {
    return KELVANE_BASS_VERSION;
}

int BASS_ErrorGetCode() {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    return lib.error;
}

BASS_BOOL BASS_Init(int device, BASS_DWORD freq, BASS_DWORD, void*) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    if (lib.initialised)
        return Fail(lib, BASS_ERROR_ALREADY);
    if (device != -1 && device != 0)
        return Fail(lib, BASS_ERROR_DEVICE);
    if (freq == 0)
        return Fail(lib, BASS_ERROR_ILLPARAM);
    if (!lib.engine || !lib.engine->startOutput())
        return Fail(lib, BASS_ERROR_DRIVER);
    if (!lib.fft) {
        lib.fft = kiss_fftr_alloc(kFftSize, 0, nullptr, nullptr);
        if (!lib.fft)
            return Fail(lib, BASS_ERROR_MEM);
        // Hann window: keeps a steady tone's energy in the two bins around it.
        for (int i = 0; i < kFftSize; ++i)
            lib.window[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / kFftSize));
    }
    lib.initialised = true;
    lib.error = BASS_OK;
    return 1;
}

BASS_BOOL BASS_Start() {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    if (!lib.initialised)
        return Fail(lib, BASS_ERROR_INIT);
    for (auto& [handle, stream] : lib.streams) {
        if (stream.stoppedByLibrary)
            stream.voice->play();
        stream.stoppedByLibrary = false;
    }
    lib.error = BASS_OK;
    return 1;
}

BASS_BOOL BASS_Stop() {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    if (!lib.initialised)
        return Fail(lib, BASS_ERROR_INIT);
    // Only this library's streams fall silent; the engine's other voices play on.
    for (auto& [handle, stream] : lib.streams) {
        if (stream.voice->state() == kelvane::audio::VoiceState::Playing) {
            stream.voice->pause();
            stream.stoppedByLibrary = true;
        }
    }
    lib.error = BASS_OK;
    return 1;
}

void BASS_Free() {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    while (!lib.streams.empty())
        FreeStream(lib, lib.streams.begin());
    lib.initialised = false;
    lib.error = BASS_OK;
}

const char* BASS_GetDeviceDescription(int device) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    // One output: the engine's.
    if (device != 0) {
        lib.error = BASS_ERROR_DEVICE;
        return nullptr;
    }
    lib.error = BASS_OK;
    return "Default output";
}

BASS_BOOL BASS_SetEAXParameters(int, float, float, float) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    return Fail(lib, BASS_ERROR_NOEAX); // the engine has no environmental reverb
}

const char* BASS_CDGetID(BASS_DWORD) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    lib.error = BASS_ERROR_CDINIT; // audio CDs play through the program's CD device, not here
    return nullptr;
}

const char* BASS_MusicGetName(BASS_DWORD) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    lib.error = BASS_ERROR_HANDLE; // the library opens no tracker music, so no handle is one
    return nullptr;
}

HSTREAM BASS_StreamCreateFile(BASS_BOOL mem, const void* file, BASS_DWORD offset, BASS_DWORD length,
                              BASS_DWORD) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    if (!lib.initialised)
        return Fail(lib, BASS_ERROR_INIT);
    if (mem != 0 || offset != 0 || length != 0 || !file)
        return Fail(lib, BASS_ERROR_ILLPARAM);
    Voice* voice = nullptr;
    if (!lib.idleVoices.empty()) {
        voice = lib.idleVoices.back();
        lib.idleVoices.pop_back();
    } else {
        voice = lib.engine->createVoice("deck stream");
        if (!voice)
            return Fail(lib, BASS_ERROR_NOCHAN);
    }
    // The caller's bytes are the file's name: a name that is not UTF-8 is kept as it is.
    const char* name = static_cast<const char*>(file);
    const QString path = kelvane::files::PathFromNative(name);
    if (!voice->open(path)) {
        voice->close();
        lib.idleVoices.push_back(voice);
        return Fail(lib, ::access(name, F_OK) == 0 ? BASS_ERROR_FORMAT : BASS_ERROR_FILEOPEN);
    }
    HSTREAM handle = lib.nextHandle++;
    if (handle == 0) // wrapped after four billion loads
        handle = lib.nextHandle++;
    lib.streams.emplace(handle, Stream{voice});
    lib.error = BASS_OK;
    return handle;
}

BASS_BOOL BASS_StreamPlay(HSTREAM handle, BASS_BOOL flush, BASS_DWORD flags) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Stream* stream = Find(lib, handle);
    if (!stream)
        return 0;
    stream->voice->setLoop((flags & BASS_SAMPLE_LOOP) != 0);
    if (flush)
        stream->voice->seek(0.0);
    stream->stoppedByLibrary = false;
    stream->voice->play();
    return 1;
}

void BASS_StreamFree(HSTREAM handle) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    const auto it = lib.streams.find(handle);
    if (it == lib.streams.end()) {
        lib.error = BASS_ERROR_HANDLE;
        return;
    }
    FreeStream(lib, it);
    lib.error = BASS_OK;
}

BASS_QWORD BASS_StreamGetLength(HSTREAM handle) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Stream* stream = Find(lib, handle);
    return stream ? SecondsToBytes(stream->voice->duration()) : BASS_POSITION_ERROR;
}

BASS_BOOL BASS_ChannelPause(BASS_DWORD handle) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Stream* stream = Find(lib, handle);
    if (!stream)
        return 0;
    if (stream->voice->state() != kelvane::audio::VoiceState::Playing)
        return Fail(lib, BASS_ERROR_NOPLAY);
    stream->voice->pause();
    stream->stoppedByLibrary = false;
    return 1;
}

BASS_BOOL BASS_ChannelResume(BASS_DWORD handle) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Stream* stream = Find(lib, handle);
    if (!stream)
        return 0;
    if (stream->voice->state() != kelvane::audio::VoiceState::Paused)
        return Fail(lib, BASS_ERROR_NOTPAUSED);
    stream->voice->play();
    stream->stoppedByLibrary = false;
    return 1;
}

BASS_BOOL BASS_ChannelSetAttributes(BASS_DWORD handle, int freq, int volume, int pan) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Stream* stream = Find(lib, handle);
    if (!stream)
        return 0;
    if ((freq != 0 && freq != -1) || volume < -1 || volume > 100 || pan < -101 || pan > 100)
        return Fail(lib, BASS_ERROR_ILLPARAM);
    if (volume != -1)
        stream->voice->setVolume(static_cast<float>(volume) / 100.0f);
    if (pan != -101)
        stream->voice->setPan(static_cast<float>(pan) / 100.0f);
    return 1;
}

BASS_QWORD BASS_ChannelGetPosition(BASS_DWORD handle) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Stream* stream = Find(lib, handle);
    return stream ? SecondsToBytes(stream->voice->position()) : BASS_POSITION_ERROR;
}

BASS_BOOL BASS_ChannelSetPosition(BASS_DWORD handle, BASS_QWORD position) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Stream* stream = Find(lib, handle);
    if (!stream)
        return 0;
    if (position == BASS_POSITION_ERROR)
        return Fail(lib, BASS_ERROR_POSITION);
    // A place past the end (a length rounded up to whole seconds) goes to the end itself.
    double seconds = static_cast<double>(position) / kBytesPerSecond;
    const double length = stream->voice->duration();
    if (length > 0.0 && seconds > length)
        seconds = length;
    stream->voice->seek(seconds);
    return 1;
}

float BASS_ChannelBytes2Seconds(BASS_DWORD handle, BASS_QWORD position) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    if (!Find(lib, handle))
        return -1.0f;
    if (position == BASS_POSITION_ERROR) {
        lib.error = BASS_ERROR_POSITION;
        return -1.0f;
    }
    return static_cast<float>(static_cast<double>(position) / kBytesPerSecond);
}

BASS_QWORD BASS_ChannelSeconds2Bytes(BASS_DWORD handle, float seconds) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    if (!Find(lib, handle))
        return BASS_POSITION_ERROR;
    if (!(seconds >= 0.0f)) {
        lib.error = BASS_ERROR_ILLPARAM;
        return BASS_POSITION_ERROR;
    }
    return SecondsToBytes(seconds);
}

BASS_DWORD BASS_ChannelGetData(BASS_DWORD handle, void* buffer, BASS_DWORD length) {
    constexpr BASS_DWORD kFailed = ~BASS_DWORD{0};
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Stream* stream = Find(lib, handle);
    if (!stream)
        return kFailed;
    if (length != BASS_DATA_FFT512 || !buffer || !lib.fft) {
        lib.error = BASS_ERROR_ILLPARAM;
        return kFailed;
    }
    std::array<float, kelvane::audio::kSpectrumFrames> samples{};
    stream->voice->spectrumTap(samples);
    std::array<kiss_fft_scalar, kFftSize> input{};
    for (int i = 0; i < kFftSize; ++i)
        input[i] = samples[i] * lib.window[i];
    std::array<kiss_fft_cpx, kFftBins + 1> spectrum{};
    kiss_fftr(lib.fft, input.data(), spectrum.data());
    // Amplitude scale: a sine of amplitude A reads about A in its bin (the Hann window halves a
    // bin's sum, N / 4 in all). Music then sits mostly between 0.01 and 0.2, the range the deck
    // analysers draw from a 1-pixel bar to a full one.
    std::array<float, kFftBins> magnitudes{};
    for (int k = 0; k < kFftBins; ++k)
        magnitudes[k] = std::hypot(spectrum[k].r, spectrum[k].i) * (4.0f / kFftSize);
    std::memcpy(buffer, magnitudes.data(), sizeof magnitudes);
    return sizeof magnitudes;
}
