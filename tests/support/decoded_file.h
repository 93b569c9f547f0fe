// The capture tests' view of a recorded file: decoded back with FFmpeg at its own rate and channel
// count, as interleaved float, with the measures the tests compare (level, where a tone lies).
#pragma once

#include <QString>

#include <vector>

namespace kelvane::testing {

struct DecodedFile {
    bool ok = false;
    QString error;
    QString codec; // the stream's codec name
    int sampleRate = 0;
    int channels = 0;
    long long bitRate = 0; // as the container or stream states it
    double statedSeconds =
        0; // the length the container's header states (0: none; a guess from the bit rate is none)
    std::vector<float> samples;

    long long frames() const { return channels ? (long long)(samples.size()) / channels : 0; }
    double seconds() const { return sampleRate ? double(frames()) / sampleRate : 0.0; }
    // Root mean square of one channel over frames [from, to).
    double rms(int channel, long long from, long long to) const;
    // The first and last frame of the span where the level of 5 ms windows stays above
    // threshold (as RMS), or {-1, -1}.
    std::pair<long long, long long> loudSpan(int channel, double threshold) const;
    // The frequency (Hz, in steps of stepHz between low and high) with the most energy in frames
    // [from, to) of one channel.
    double peakFrequency(int channel, long long from, long long to, double low, double high,
                         double stepHz) const;
};

DecodedFile DecodeFile(const QString& path);

} // namespace kelvane::testing
