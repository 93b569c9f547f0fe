// Small routines around the deck library: error texts, the EAX 2.0 room presets, device names,
// the texts the library hands out as pointers, and 32-bit shifts with overflow reported the way
// the rest of the program reports a numeric error (number, source, description).
#pragma once

#include "platform/bass/bass_calls.h"

#include <QString>

#include <cstdint>
#include <stdexcept>

namespace kelvane::bass {

// A numeric error passed on to the caller, naming the routine it came from.
class NumericError : public std::runtime_error {
public:
    NumericError(int number, QString source, QString description, int helpContext = 0)
        : std::runtime_error(description.toStdString()), number_(number), source_(std::move(source)),
          description_(std::move(description)), helpContext_(helpContext) {}
    int number() const { return number_; }
    const QString& source() const { return source_; }
    const QString& description() const { return description_; }
    int helpContext() const { return helpContext_; }

private:
    int number_;
    QString source_;
    QString description_;
    int helpContext_;
};

inline constexpr int kOverflowError = 6;
inline constexpr int kDivisionByZeroError = 11;

// The text for one of the library's error codes; "" for a code without one.
QString BassErrorText(std::int32_t code);

// Preset 1 (generic) to 26 (psychotic): one BASS_SetEAXParameters call with environment preset - 1
// and the preset's volume, decay and damping; returns the library's answer. Any other number: 0,
// and no call.
std::int16_t SetEaxPreset(const BassCalls& calls, int preset);

struct EaxPreset {
    float volume, decay, damping;
};
// The preset table (index 0 is preset 1).
extern const EaxPreset kEaxPresets[26];

QString BassDeviceName(const BassCalls& calls, int device);
// The first device number the library has no description for.
std::int16_t BassDeviceCount(const BassCalls& calls);
QString BassCDID(const BassCalls& calls, std::uint32_t kind);
QString BassMusicName(const BassCalls& calls, std::uint32_t handle);

// A zero-ended 8-bit text in the system's code page; "" for a null pointer.
QString AnsiPtrToString(const char* text);

// value x 2^bits, rounded half to even; NumericError (source "LShift") outside 32 bits.
std::int32_t LShift(std::int32_t value, std::int32_t bits);
// value / (2^bits rounded to a whole number), truncated toward zero; NumericError (source "RShift")
// when that power overflows or is 0.
std::int32_t RShift(std::int32_t value, std::int32_t bits);
// low OR LShift(high, 16).
std::int32_t JoinWords(std::int32_t low, std::int32_t high);

} // namespace kelvane::bass
