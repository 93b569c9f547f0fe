// Makes a small cue/bin disc image for the tests: libcdio opens the .cue file through its bincue
// driver exactly as it opens a drive. Every sample of track t is t * 1000 + (its index in the
// track modulo 500), so a test can tell from any stretch of samples which track it came from.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <vector>

namespace kelvane::testing {

inline constexpr int kCdSectorBytes = 2352;

inline std::int16_t CdSample(int track, std::int64_t index) {
    return static_cast<std::int16_t>(track * 1000 + index % 500);
}

// Writes <folder>/<name>.cue and .bin; sectorsPerTrack gives each track's length (75 = 1 s).
// audio false makes every track a data track (MODE1/2352). Returns the .cue path, "" on failure.
inline QString MakeCdImage(const QString& folder, const QString& name,
                           const std::vector<int>& sectorsPerTrack, bool audio = true) {
    QDir().mkpath(folder);
    QFile bin(folder + "/" + name + ".bin");
    if (!bin.open(QIODevice::WriteOnly))
        return {};
    QByteArray cue = "FILE \"" + name.toUtf8() + ".bin\" BINARY\n";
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
            samples[i] = CdSample(track, i); // little-endian host, as a .bin holds them
        bin.write(data);
        start += sectorsPerTrack[t];
    }
    bin.close();
    QFile cueFile(folder + "/" + name + ".cue");
    if (!cueFile.open(QIODevice::WriteOnly))
        return {};
    cueFile.write(cue);
    return cueFile.fileName();
}

} // namespace kelvane::testing
