// Checks a recording of a test tone for dropouts. The tone is a steady sine on the left channel and
// a slow ramp on the right that tells where in the file each frame came from, so a recording of a
// sound server's monitor shows both where sound was missing and where playback went on from.
#pragma once

#include "support/audio_fixtures.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kelvane::testing {

inline constexpr double kCheckToneHz = 1000.0;
inline constexpr double kCheckToneLevel = 0.5;
inline constexpr double kRampLow = -0.9; // the right channel's value at the file's first frame
inline constexpr double kRampHigh = 0.9; // ... and at its last

// The check tone for a file of `frames` frames at 44100 Hz.
Signal checkToneSignal(long long frames);

struct ToneGap {
    long long frame;   // where it starts in the recording
    double ms;         // how long the sound was missing; 0 for a jump within the tone
    bool jump = false; // the sine broke off without silence: samples were lost or repeated
};

struct ToneReport {
    long long firstToneFrame = -1; // first and last frame of the recording where the tone sounds
    long long lastToneFrame = -1;
    std::vector<ToneGap> gaps; // silences longer than the limit and every jump, in order
    double longestSilenceMs = 0;
};

// Looks at the recording (interleaved 16-bit stereo at 44100 Hz) between the tone's first and last
// frame: a run of near-silence longer than minGapMs is a gap; so is any break in the sine.
ToneReport checkTone(std::span<const std::int16_t> stereo, double minGapMs);

// Where in the file (in frames) the recorded frame at `frame` was played from, read from the right
// channel's ramp; -1 where nothing sounds. fileFrames is the length of the file the tone came from.
long long tonePositionAt(std::span<const std::int16_t> stereo, long long frame, long long fileFrames);

} // namespace kelvane::testing
