// The deck library's helper routines; see bass_utils.h.
#include "platform/bass/bass_utils.h"

#include <QByteArray>

#include <cmath>
#include <cstring>
#include <limits>

namespace kelvane::bass {

// The published EAX 2.0 environment presets: volume, decay time (s), damping.
const EaxPreset kEaxPresets[26] = {
    {0.5f, 1.493f, 0.5f},      // generic
    {0.25f, 0.1f, 0.0f},       // padded cell
    {0.417f, 0.4f, 0.666f},    // room
    {0.653f, 1.499f, 0.166f},  // bathroom
    {0.208f, 0.478f, 0.0f},    // living room
    {0.5f, 2.309f, 0.888f},    // stone room
    {0.403f, 4.279f, 0.5f},    // auditorium
    {0.5f, 3.961f, 0.5f},      // concert hall
    {0.5f, 2.886f, 1.304f},    // cave
    {0.361f, 7.284f, 0.332f},  // arena
    {0.5f, 10.0f, 0.3f},       // hangar
    {0.153f, 0.259f, 2.0f},    // carpeted hallway
    {0.361f, 1.493f, 0.0f},    // hallway
    {0.444f, 2.697f, 0.638f},  // stone corridor
    {0.25f, 1.752f, 0.776f},   // alley
    {0.111f, 3.145f, 0.472f},  // forest
    {0.111f, 2.767f, 0.224f},  // city
    {0.194f, 7.841f, 0.472f},  // mountains
    {1.0f, 1.499f, 0.5f},      // quarry
    {0.097f, 2.767f, 0.224f},  // plain
    {0.208f, 1.652f, 1.5f},    // parking lot
    {0.652f, 2.886f, 0.25f},   // sewer pipe
    {1.0f, 1.499f, 0.0f},      // underwater
    {0.875f, 8.392f, 1.388f},  // drugged
    {0.139f, 17.234f, 0.666f}, // dizzy
    {0.486f, 7.563f, 0.806f},  // psychotic
};

// Codes 0 to 27, 29 and -1 have texts; any other code, 28 included, falls to the default and
// yields an empty QString.
QString BassErrorText(std::int32_t code) {
    switch (code) {
    case 0:
        return QStringLiteral("All is OK");
    case 1:
        return QStringLiteral("Memory Error");
    case 2:
        return QStringLiteral("Can't Open the File");
    case 3:
        return QStringLiteral("Can't Find a Free Sound Driver");
    case 4:
        return QStringLiteral("The Sample Buffer Was Lost - Please Report This!");
    case 5:
        return QStringLiteral("Invalid Handle");
    case 6:
        return QStringLiteral("Unsupported Format");
    case 7:
        return QStringLiteral("Invalid Playback Position");
    case 8:
        return QStringLiteral("BASS_Init Has Not Been Successfully Called");
    case 9:
        return QStringLiteral("BASS_Start Has Not Been Successfully Called");
    case 10:
        return QStringLiteral("Can't Initialize CD");
    case 11:
        return QStringLiteral("BASS_CDInit Has Not Been Successfully Called");
    case 12:
        return QStringLiteral("No CD in drive");
    case 13:
        return QStringLiteral("Can't Play the Selected CD Track");
    case 14:
        return QStringLiteral("Already Initialized");
    case 15:
        return QStringLiteral("CD Has No Volume Control");
    case 16:
        return QStringLiteral("Not Paused");
    case 17:
        return QStringLiteral("Not An Audio Track");
    case 18:
        return QStringLiteral("Can't Get a Free Channel");
    case 19:
        return QStringLiteral("An Illegal Type Was Specified");
    case 20:
        return QStringLiteral("An Illegal Parameter Was Specified");
    case 21:
        return QStringLiteral("No 3D Support");
    case 22:
        return QStringLiteral("No EAX Support");
    case 23:
        return QStringLiteral("Illegal Device Number");
    case 24:
        return QStringLiteral("Not Playing");
    case 25:
        return QStringLiteral("Illegal Sample Rate");
    case 26:
        return QStringLiteral("A3D.DLL is Not Installed");
    case 27:
        return QStringLiteral("The Stream is Not a File Stream (WAV/MP3)");
    case 29:
        return QStringLiteral("No Hardware Voices Available");
    case -1:
        return QStringLiteral("Some Other Mystery Error");
    default:
        return QString();
    }
}

// Presets are numbered from 1, while the table row and the environment passed to the library both
// count from 0: preset 3 (room) reads row 2 and calls SetEAXParameters(2, 0.417, 0.4, 0.666). A
// missing SetEAXParameters entry also gives 0 without a call.
std::int16_t SetEaxPreset(const BassCalls& calls, int preset) {
    if (preset < 1 || preset > 26 || !calls.SetEAXParameters)
        return 0;
    const EaxPreset& p = kEaxPresets[preset - 1];
    return static_cast<std::int16_t>(calls.SetEAXParameters(preset - 1, p.volume, p.decay, p.damping));
}

QString BassDeviceName(const BassCalls& calls, int device) {
    if (!calls.GetDeviceDescription)
        return QString();
    return AnsiPtrToString(calls.GetDeviceDescription(device));
}

// Counts by asking for descriptions from device 0 upward until the library returns null: if
// devices 0 and 1 are described and 2 is not, the result is 2.
std::int16_t BassDeviceCount(const BassCalls& calls) {
    if (!calls.GetDeviceDescription)
        return 0;
    std::int16_t n = 0;
    // The cap at 32767 keeps the 16-bit counter from overflowing if the library never returns
    // null; each pass is one library call.
    while (n < std::numeric_limits<std::int16_t>::max() && calls.GetDeviceDescription(n) != nullptr)
        ++n;
    return n;
}

// As in BassMusicName, a missing entry point gives an empty string with no call, and a null text
// from the library becomes empty through AnsiPtrToString.
QString BassCDID(const BassCalls& calls, std::uint32_t kind) {
    return calls.CDGetID ? AnsiPtrToString(calls.CDGetID(kind)) : QString();
}

QString BassMusicName(const BassCalls& calls, std::uint32_t handle) {
    return calls.MusicGetName ? AnsiPtrToString(calls.MusicGetName(handle)) : QString();
}

QString AnsiPtrToString(const char* text) {
    if (!text)
        return QString();
    // strlen sets the length, so the text ends at its first zero byte, and fromLocal8Bit decodes
    // it with the system's local 8-bit encoding.
    const QByteArray bytes(text, static_cast<qsizetype>(std::strlen(text)));
    return QString::fromLocal8Bit(bytes);
}

namespace {

// A whole number for a 32-bit result, half to even, or the overflow error of the named routine.
std::int32_t ToInt32(double value, const char* source) {
    // Under the default rounding mode, nearbyint rounds halves to even: 2.5 gives 2 and 3.5 gives
    // 4.
    const double rounded = std::nearbyint(value);
    // The range test is negated so that NaN, for which every comparison is false, also counts as
    // overflow, as do the infinities.
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
        throw NumericError(kOverflowError, QString::fromLatin1(source), QStringLiteral("Overflow"));
    return static_cast<std::int32_t>(rounded);
}

} // namespace

std::int32_t LShift(std::int32_t value, std::int32_t bits) {
    // Negative bits shift right through the same rounding: LShift(5, -1) is 2.5, which gives 2.
    // LShift(1, 31) is 2147483648, one past the 32-bit maximum, and throws.
    return ToInt32(static_cast<double>(value) * std::pow(2.0, bits), "LShift");
}

std::int32_t RShift(std::int32_t value, std::int32_t bits) {
    // Bits of 31 or more overflow here. Negative bits give a power below 1 that rounds to 0 (2^-1
    // = 0.5 rounds to 0 by half to even), and the next test turns that into a division-by-zero
    // error.
    const std::int32_t power = ToInt32(std::pow(2.0, bits), "RShift");
    if (power == 0)
        throw NumericError(kDivisionByZeroError, QStringLiteral("RShift"),
                           QStringLiteral("Division by zero"));
    // So RShift(-7, 1) is -3, where an arithmetic shift would give -4.
    return value / power; // C++ division truncates toward zero, as the routine's contract says
}

std::int32_t JoinWords(std::int32_t low, std::int32_t high) {
    // JoinWords(0x1234, 1) gives 0x11234; any high of 32768 or more overflows in LShift, since
    // 32768 × 2^16 is 2^31.
    return low | LShift(high, 16);
}

} // namespace kelvane::bass
