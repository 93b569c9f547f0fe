// Fuzz target: the MIDI reader (header, tracks, tempo map) and the timing answers built on it. The
// length and every tick a position maps to stay in range, whatever the file says.
#include "audio/midi_timing.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using kelvane::audio::MidiTiming;
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    MidiTiming timing;
    QString error;
    if (!kelvane::audio::parseMidi(bytes, timing, &error)) {
        if (error.isEmpty()) {
            std::abort(); // a refusal always says why
        }
        return 0;
    }
    const std::int64_t length = timing.lengthFrames(44100);
    const double seconds = timing.secondsAt(timing.lastTick);
    if (length < 0 || !(seconds >= 0 && seconds <= MidiTiming::kMaxSeconds)) {
        std::abort();
    }
    for (const double at :
         {0.0, seconds / 3, seconds, seconds * 2 + 1, -1.0, 1e300, std::numeric_limits<double>::infinity(),
          std::numeric_limits<double>::quiet_NaN()}) {
        const std::int64_t tick = timing.tickAt(at);
        if (tick < 0 || tick > timing.lastTick) {
            std::abort();
        }
    }
    if (kelvane::audio::withDefaultTempos(bytes, timing).size() != bytes.size()) {
        std::abort();
    }
    return 0;
}
