// ID3v1 trailer and file-name reading for the deck lists. ID3v1 has no code page of its own; the
// Windows tools that wrote most of these tags wrote Windows-1252, so that is how the bytes are read.
#include "decks/mp3_tag.h"

#include "platform/files/id3v1.h"
#include "platform/files/native_path.h"
#include "platform/files/windows1252.h"

#include <algorithm>

namespace kelvane::decks {

namespace {

QString Fit(const QString& text, int width) {
    return text.left(width).leftJustified(width, QChar(' '));
}

// A tag field: NULs (the usual padding) become spaces.
QString Field(QByteArrayView bytes) {
    QString text = files::DecodeWindows1252(bytes.data(), static_cast<int>(bytes.size()));
    text.replace(QChar(0), QChar(' '));
    return text;
}

void ReadFileName(const QString& path, Mp3TagInfo& tag) {
    const qsizetype slash = path.lastIndexOf(QChar('/'));
    if (slash < 0)
        return;
    // The name as it reads: the bytes of a name that is not UTF-8 as their Windows-1252 letters.
    QString name = files::DisplayPath(path.mid(slash + 1));
    if (name.right(4).toUpper() == QLatin1String(".MP3"))
        name.chop(4);
    const qsizetype dash = name.indexOf(QChar('-'));
    if (dash < 0) {
        tag.Title = Fit(name, Mp3TagInfo::kTitleLength);
        return;
    }
    tag.Artist = Fit(name.left(dash), Mp3TagInfo::kArtistLength);
    if (dash == name.size() - 1)
        return; // "Artist -": no title in the name, the title keeps what it held
    // The space of "Artist - Title" is left out; "Artist-Title" keeps its first letter.
    qsizetype start = dash + 1;
    if (name[start] == QChar(' '))
        ++start;
    tag.Title = Fit(name.mid(start), Mp3TagInfo::kTitleLength);
}

} // namespace

bool ReadMp3Tag(const QString& path, Mp3TagInfo& tag) {
    // Opened without blocking and only read when it is a regular file, so a FIFO or device that
    // happens to carry a song's name cannot hang the caller.
    const files::TrailerRead trailer = files::ReadId3v1(path);
    return ParseMp3Tag(trailer.read ? std::span<const char>(trailer.block.bytes) : std::span<const char>(),
                       path, tag);
}

bool ParseMp3Tag(std::span<const char> trailer, const QString& path, Mp3TagInfo& tag) {
    files::Id3v1Block b;
    if (trailer.size() == b.bytes.size()) {
        std::copy(trailer.begin(), trailer.end(), b.bytes.begin());
        if (b.hasTag()) {
            tag.Title = Field(b.Title());
            tag.Artist = Field(b.Artist());
            tag.Album = Field(b.Album());
            tag.Year = Field(b.Year());
            tag.Comment = Field(b.Comment());
            tag.Genre = Field(b.Genre());
            return true;
        }
    }
    ReadFileName(path, tag);
    return false;
}

} // namespace kelvane::decks
