// The deck lists' tag reader: a song's title and artist from the ID3v1 trailer at the end of its
// file, or, when the file has none, from its file name read as "Artist - Title".
#pragma once

#include <QString>

#include <span>

namespace kelvane::decks {

// Six fixed-width texts, always exactly their width: shorter text is padded with spaces, longer
// text is cut. A fresh record is all spaces, so a field no path sets reads as empty once trimmed.
struct Mp3TagInfo {
    static constexpr int kTitleLength = 30;
    static constexpr int kArtistLength = 30;
    static constexpr int kAlbumLength = 30;
    static constexpr int kYearLength = 4;
    static constexpr int kCommentLength = 30;
    static constexpr int kGenreLength = 1;

    QString Title{kTitleLength, QChar(' ')};
    QString Artist{kArtistLength, QChar(' ')};
    QString Album{kAlbumLength, QChar(' ')};
    QString Year{kYearLength, QChar(' ')};
    QString Comment{kCommentLength, QChar(' ')};
    QString Genre{kGenreLength, QChar(' ')}; // the genre byte as one character, not a number
};

// Fills tag from the file's ID3v1 trailer and returns true; without a trailer (or when the file
// cannot be read) returns false and takes Title and Artist from the file name after the last "/".
// Fields the chosen way does not set keep what they held.
bool ReadMp3Tag(const QString& path, Mp3TagInfo& tag);

// ReadMp3Tag on what it read: `trailer` is the file's last 128 bytes, or empty when the file is
// shorter or cannot be read.
bool ParseMp3Tag(std::span<const char> trailer, const QString& path, Mp3TagInfo& tag);

} // namespace kelvane::decks
