// A disc's audio, sector by sector, as the CD device's reader thread reads it: plain reads through
// libcdio, a few tries for a drive's sector and one for an image's (a file gives a sector exactly
// or not at all), so that a sector that cannot be read costs a bounded number of reads. The caller
// plays silence in its place.
//
// libcdio-paranoia is not used: its read loops until its verified stretch reaches well past the
// sector asked for, re-reading the drive's whole cache span on every failed round (an image whose
// last 4,000 sectors could not be read took 274,000 reads and 7.5 s of CPU; on a drive whose
// failed reads take seconds, hours), some of its modes never return from a sector that cannot be
// read, and its skip over an unreadable stretch at the start of a read grafts a block into a
// buffer half its size.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace kelvane::cdaudio {

inline constexpr int kSamplesPerSector = 1176; // 2352 bytes: 588 frames of two 16-bit channels

// Whether the reader has been told to stop; any thread may ask.
using StopQuery = std::function<bool()>;

class SectorReader {
public:
    virtual ~SectorReader() = default;
    // The sector's samples (interleaved, signed 16-bit) into out; false when it cannot be read.
    virtual bool read(std::int32_t lsn, std::span<std::int16_t, kSamplesPerSector> out) = 0;
};

// The reader for a source (a drive or an image); nullptr when the source does not open. It tries
// no more once stopped() answers true.
std::unique_ptr<SectorReader> OpenSectorReader(const QByteArray& source, StopQuery stopped);

} // namespace kelvane::cdaudio
