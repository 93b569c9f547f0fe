// The ID3v1 trailer: the last 128 bytes of an audio file, beginning "TAG" when a tag is there. The
// decks and the music search both read it; this is the one place that opens a file for it.
//
// Reading never blocks and never touches anything but a regular file: the file is opened with
// O_NONBLOCK (a FIFO or device that carries a song's name returns at once instead of waiting for a
// writer), checked with fstat, and read with one positioned read of the 128 bytes.
#pragma once

#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstdint>
#include <fcntl.h>

namespace kelvane::files {

// The block as it lies in the file: "TAG", then Title 30, Artist 30, Album 30, Year 4,
// Comment 30 and Genre 1 bytes, each padded (usually with NULs) to its width.
struct Id3v1Block {
    static constexpr int kSize = 128;
    std::array<char, kSize> bytes{};

    bool hasTag() const { return bytes[0] == 'T' && bytes[1] == 'A' && bytes[2] == 'G'; }
    QByteArrayView Title() const { return field(3, 30); }
    QByteArrayView Artist() const { return field(33, 30); }
    QByteArrayView Album() const { return field(63, 30); }
    QByteArrayView Year() const { return field(93, 4); }
    QByteArrayView Comment() const { return field(97, 30); }
    QByteArrayView Genre() const { return field(127, 1); }

private:
    QByteArrayView field(int offset, int width) const { return {bytes.data() + offset, width}; }
};

// What opening one file for its trailer found.
struct TrailerRead {
    bool opened = false;   // the name could be opened for reading
    bool regular = false;  // it is a regular file (links to one included)
    std::int64_t size = 0; // its length in bytes, when regular
    bool read = false;     // the last 128 bytes were read into block (the file holds at least 128)
    Id3v1Block block;
};

// Reads the trailer of name, relative to the open folder dirfd (AT_FDCWD for a path of its own).
// name is the file's native bytes.
TrailerRead ReadId3v1(int dirfd, const char* name);
// The same for a path as the program carries it (see native_path.h).
TrailerRead ReadId3v1(const QString& path);

} // namespace kelvane::files
