// Makes a small cue/bin disc image for the tests: libcdio opens the .cue file through its bincue
// driver exactly as it opens a drive. By default every sample of track t is t * 1000 + (its index
// in the track modulo 500), so a test can tell from any stretch of samples which track it came
// from; CdTones gives each track a sine tone of its own instead, for a test that listens.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

namespace kelvane::testing {

inline constexpr int kCdSectorBytes = 2352;

inline std::int16_t CdSample(int track, std::int64_t index) {
    return static_cast<std::int16_t>(track * 1000 + index % 500);
}

// A disc's content: (track from 1, index of the interleaved sample in its track) -> sample.
using CdContent = std::function<std::int16_t(int track, std::int64_t index)>;

// Track t a sine of frequencies[t - 1] Hz at half scale, the same on both channels.
inline CdContent CdTones(std::vector<double> frequencies) {
    return [frequencies = std::move(frequencies)](int track, std::int64_t index) {
        const double t = static_cast<double>(index / 2) / 44100.0;
        const double f = frequencies.at(static_cast<std::size_t>(track - 1));
        return static_cast<std::int16_t>(std::lrint(16384.0 * std::sin(2 * std::numbers::pi * f * t)));
    };
}

// Writes <folder>/<name>.cue and .bin; sectorsPerTrack gives each track's length (75 = 1 s).
// audio false makes every track a data track (MODE1/2352). cueInBin starts the .bin with the cue's
// text and a zero byte before the sectors, as an image put together from the wrong files: every
// sector then lies off its place. Returns the .cue path, "" on failure.
inline QString MakeCdImage(const QString& folder, const QString& name,
                           const std::vector<int>& sectorsPerTrack, bool audio = true,
                           const CdContent& content = CdSample, bool cueInBin = false) {
    QDir().mkpath(folder);
    QFile bin(folder + "/" + name + ".bin");
    if (!bin.open(QIODevice::WriteOnly))
        return {};
    QByteArray cue = "FILE \"" + name.toUtf8() + ".bin\" BINARY\n";
    QByteArray sectors;
    int start = 0;
    for (std::size_t t = 0; t < sectorsPerTrack.size(); ++t) {
        const int track = static_cast<int>(t) + 1;
        cue += QByteArray("  TRACK ") + QByteArray::number(track).rightJustified(2, '0') +
               (audio ? " AUDIO\n" : " MODE1/2352\n");
        cue +=
            QString::asprintf("    INDEX 01 %02d:%02d:%02d\n", start / 75 / 60, start / 75 % 60, start % 75)
                .toUtf8();
        QByteArray data(sectorsPerTrack[t] * kCdSectorBytes, '\0');
        auto* samples = reinterpret_cast<std::int16_t*>(data.data());
        for (std::int64_t i = 0; i < data.size() / 2; ++i)
            samples[i] = content(track, i); // little-endian host, as a .bin holds them
        sectors += data;
        start += sectorsPerTrack[t];
    }
    if (cueInBin)
        bin.write(cue + '\0');
    bin.write(sectors);
    bin.close();
    QFile cueFile(folder + "/" + name + ".cue");
    if (!cueFile.open(QIODevice::WriteOnly))
        return {};
    cueFile.write(cue);
    return cueFile.fileName();
}

} // namespace kelvane::testing
