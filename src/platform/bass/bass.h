// The deck library's calls: the interface of libbass.so, the shared library beside the executable
// that the DJ decks play through. The library is ours, built on the program's audio engine; the
// program opens it with dlopen at start-up (so a missing or wrong library can be reported) and
// calls it through BassCalls (bass_calls.h). The calls keep the 1.4 library's meanings: handles are
// 32-bit, positions are bytes of 16-bit stereo at 44100 Hz, and a failed call leaves its reason
// for BASS_ErrorGetCode.
#pragma once

#include <cstdint>

namespace kelvane::bass {
class EngineLink;
}

using BASS_DWORD = std::uint32_t;
using BASS_QWORD = std::uint64_t;
using BASS_BOOL = int;
using HSTREAM = BASS_DWORD;

// Version 1.4: the major number in the low word, the minor in the high word.
inline constexpr BASS_DWORD kBassVersion = 1u | (4u << 16);

inline constexpr BASS_DWORD BASS_SAMPLE_LOOP = 4;                 // BASS_StreamPlay: start again at the end
inline constexpr BASS_DWORD BASS_DATA_FFT512 = 0x80000000u;       // BASS_ChannelGetData: 256 magnitudes
inline constexpr BASS_QWORD BASS_POSITION_ERROR = ~BASS_QWORD{0}; // position or length not known

// Error codes of BASS_ErrorGetCode.
enum BassError : int {
    BASS_OK = 0,
    BASS_ERROR_MEM = 1,
    BASS_ERROR_FILEOPEN = 2,
    BASS_ERROR_DRIVER = 3,
    BASS_ERROR_HANDLE = 5,
    BASS_ERROR_FORMAT = 6,
    BASS_ERROR_POSITION = 7,
    BASS_ERROR_INIT = 8,
    BASS_ERROR_START = 9,
    BASS_ERROR_CDINIT = 11,
    BASS_ERROR_ALREADY = 14,
    BASS_ERROR_NOTPAUSED = 16,
    BASS_ERROR_NOCHAN = 18,
    BASS_ERROR_ILLTYPE = 19,
    BASS_ERROR_ILLPARAM = 20,
    BASS_ERROR_NOEAX = 22,
    BASS_ERROR_DEVICE = 23,
    BASS_ERROR_NOPLAY = 24,
    BASS_ERROR_UNKNOWN = -1,
};

#define KELVANE_BASS_EXPORT extern "C" __attribute__((visibility("default")))

// Hands the library the program's audio engine; called once before BASS_Init (and again with
// nullptr after BASS_Free, before the engine ends). The library never owns the engine.
KELVANE_BASS_EXPORT void BASS_KelvaneSetEngine(kelvane::bass::EngineLink* engine);

KELVANE_BASS_EXPORT BASS_DWORD BASS_GetVersion();
KELVANE_BASS_EXPORT int BASS_ErrorGetCode();
// device -1 (default) or 0 (the engine's output); freq is the rate asked for (the engine mixes at
// 44100 Hz and converts every stream to it); window is not used here.
KELVANE_BASS_EXPORT BASS_BOOL BASS_Init(int device, BASS_DWORD freq, BASS_DWORD flags, void* window);
KELVANE_BASS_EXPORT BASS_BOOL BASS_Start();
KELVANE_BASS_EXPORT BASS_BOOL BASS_Stop();
KELVANE_BASS_EXPORT void BASS_Free();
// A text pointer for device 0, nullptr past the last device.
KELVANE_BASS_EXPORT const char* BASS_GetDeviceDescription(int device);
KELVANE_BASS_EXPORT BASS_BOOL BASS_SetEAXParameters(int environment, float volume, float decay,
                                                    float damping);
KELVANE_BASS_EXPORT const char* BASS_CDGetID(BASS_DWORD id);
KELVANE_BASS_EXPORT const char* BASS_MusicGetName(BASS_DWORD handle);

// mem must be 0; file is the path as the file system's bytes; offset and length 0 (the whole file).
KELVANE_BASS_EXPORT HSTREAM BASS_StreamCreateFile(BASS_BOOL mem, const void* file, BASS_DWORD offset,
                                                  BASS_DWORD length, BASS_DWORD flags);
KELVANE_BASS_EXPORT BASS_BOOL BASS_StreamPlay(HSTREAM handle, BASS_BOOL flush, BASS_DWORD flags);
KELVANE_BASS_EXPORT void BASS_StreamFree(HSTREAM handle);
KELVANE_BASS_EXPORT BASS_QWORD BASS_StreamGetLength(HSTREAM handle);

KELVANE_BASS_EXPORT BASS_BOOL BASS_ChannelPause(BASS_DWORD handle);
KELVANE_BASS_EXPORT BASS_BOOL BASS_ChannelResume(BASS_DWORD handle);
// freq: 0 the stream's own rate, -1 unchanged (no other rate); volume 0..100, -1 unchanged;
// pan -100 (left) .. 100 (right), -101 unchanged.
KELVANE_BASS_EXPORT BASS_BOOL BASS_ChannelSetAttributes(BASS_DWORD handle, int freq, int volume, int pan);
KELVANE_BASS_EXPORT BASS_QWORD BASS_ChannelGetPosition(BASS_DWORD handle);
KELVANE_BASS_EXPORT BASS_BOOL BASS_ChannelSetPosition(BASS_DWORD handle, BASS_QWORD position);
// -1 for an unknown handle or BASS_POSITION_ERROR.
KELVANE_BASS_EXPORT float BASS_ChannelBytes2Seconds(BASS_DWORD handle, BASS_QWORD position);
KELVANE_BASS_EXPORT BASS_QWORD BASS_ChannelSeconds2Bytes(BASS_DWORD handle, float seconds);
// Only BASS_DATA_FFT512: 256 floats written to buffer, answers 1024 (bytes); -1 on failure, when the
// buffer is left untouched.
KELVANE_BASS_EXPORT BASS_DWORD BASS_ChannelGetData(BASS_DWORD handle, void* buffer, BASS_DWORD length);
