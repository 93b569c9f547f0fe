// The program's side of the deck library: the library opened with dlopen from a given file, and
// its calls as a table of function pointers. Opening is in two steps so that start-up can check
// the version with nothing else of the library needed: open() resolves BASS_GetVersion only,
// resolveAll() the rest. A test fills a table by hand to watch the calls made.
#pragma once

#include "platform/bass/bass.h"

#include <QString>

#include <memory>

namespace kelvane::bass {

struct BassCalls {
    decltype(&BASS_KelvaneSetEngine) KelvaneSetEngine = nullptr;
    decltype(&BASS_GetVersion) GetVersion = nullptr;
    decltype(&BASS_ErrorGetCode) ErrorGetCode = nullptr;
    decltype(&BASS_Init) Init = nullptr;
    decltype(&BASS_Start) Start = nullptr;
    decltype(&BASS_Stop) Stop = nullptr;
    decltype(&BASS_Free) Free = nullptr;
    decltype(&BASS_GetDeviceDescription) GetDeviceDescription = nullptr;
    decltype(&BASS_SetEAXParameters) SetEAXParameters = nullptr;
    decltype(&BASS_CDGetID) CDGetID = nullptr;
    decltype(&BASS_MusicGetName) MusicGetName = nullptr;
    decltype(&BASS_StreamCreateFile) StreamCreateFile = nullptr;
    decltype(&BASS_StreamPlay) StreamPlay = nullptr;
    decltype(&BASS_StreamFree) StreamFree = nullptr;
    decltype(&BASS_StreamGetLength) StreamGetLength = nullptr;
    decltype(&BASS_ChannelPause) ChannelPause = nullptr;
    decltype(&BASS_ChannelResume) ChannelResume = nullptr;
    decltype(&BASS_ChannelSetAttributes) ChannelSetAttributes = nullptr;
    decltype(&BASS_ChannelGetPosition) ChannelGetPosition = nullptr;
    decltype(&BASS_ChannelSetPosition) ChannelSetPosition = nullptr;
    decltype(&BASS_ChannelBytes2Seconds) ChannelBytes2Seconds = nullptr;
    decltype(&BASS_ChannelSeconds2Bytes) ChannelSeconds2Bytes = nullptr;
    decltype(&BASS_ChannelGetData) ChannelGetData = nullptr;
};

// The library's file name in the program folder.
inline constexpr const char* kBassLibraryFileName = "libbass.so";

class BassLibrary {
public:
    // Opens the library file (a path, never a search of the system's folders). nullptr, with
    // dlerror's reason in error, when it cannot be loaded or has no BASS_GetVersion.
    static std::unique_ptr<BassLibrary> open(const QString& file, QString* error = nullptr);
    // Resolves every other call; false, naming the first missing one in error, when any is absent.
    bool resolveAll(QString* error = nullptr);

    const BassCalls& calls() const { return calls_; }

    // The library stays loaded until the process ends: streams and the engine link live in it,
    // and unloading code that the engine might still call back into is never safe.
    ~BassLibrary() = default;
    BassLibrary(const BassLibrary&) = delete;
    BassLibrary& operator=(const BassLibrary&) = delete;

private:
    explicit BassLibrary(void* handle) : handle_(handle) {}
    void* handle_;
    BassCalls calls_;
};

} // namespace kelvane::bass
