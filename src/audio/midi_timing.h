// What the MIDI decoder needs of a Standard MIDI File beyond what FluidSynth plays: the time
// division, the tempo map and the last tick, so that the length is exact and a seek in seconds
// lands on the right tick. Read from the file's bytes; nothing here touches a file.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace kelvane::audio {

struct MidiTiming {
    struct Tempo {
        std::int64_t tick;
        double secondsAt; // seconds from the start at this tick
        double secondsPerTick;
    };
    // A Set Tempo of 0 microseconds per quarter note means nothing (a synthesizer would play every
    // later note at once); such a change counts as the default tempo, 500000 (120 beats a minute),
    // the tempo before the first change.
    static constexpr std::uint32_t kDefaultTempo = 500000;
    // The longest length counted: more means a broken file (ticks in the billions at a slow
    // tempo), and the limit keeps every frame count far inside 64 bits.
    static constexpr double kMaxSeconds = 1e9;

    std::vector<Tempo> tempos;
    std::int64_t lastTick = 0;
    double secondsPerTickSmpte = 0;      // SMPTE division: constant
    std::vector<std::size_t> zeroTempos; // file offsets of the data of each Set Tempo of 0

    // Seconds from the start at a tick, at most kMaxSeconds.
    double secondsAt(std::int64_t tick) const;
    // The tick that sounds `seconds` from the start, within 0..lastTick (0 for NaN).
    std::int64_t tickAt(double seconds) const;
    // The length, up to the last event, in frames at the given rate.
    std::int64_t lengthFrames(int sampleRate) const;
};

// Reads the header and every track's events. False, with a reason, when the bytes are no MIDI file
// (no header, an invalid time division, no track). A cut file keeps what it has.
bool parseMidi(const QByteArray& data, MidiTiming& timing, QString* error);

// The file's bytes with each Set Tempo of 0 made the default tempo, for the synthesizer to play.
QByteArray withDefaultTempos(QByteArray data, const MidiTiming& timing);

} // namespace kelvane::audio
