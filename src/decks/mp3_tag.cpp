// ID3v1 trailer and file-name reading for the deck lists. ID3v1 has no code page of its own; the
// Windows tools that wrote most of these tags wrote Windows-1252, so that is how the bytes are read.
#include "decks/mp3_tag.h"

#include "platform/files/windows1252.h"

#include <QFile>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvane::decks {

namespace {

constexpr int kTrailerSize = 128;

QString Fit(const QString& text, int width) {
    return text.left(width).leftJustified(width, QChar(' '));
}

// A tag field: NULs (the usual padding) become spaces.
QString Field(const char* bytes, int width) {
    QString text = files::DecodeWindows1252(bytes, width);
    text.replace(QChar(0), QChar(' '));
    return text;
}

// Reads the last 128 bytes of a regular file. Opened without blocking, so a FIFO or device that
// happens to carry a song's name cannot hang the caller; anything but a regular file has no trailer.
bool ReadTrailer(const QString& path, std::array<char, kTrailerSize>& trailer) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = false;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= kTrailerSize) {
        ssize_t got;
        do {
            got = ::pread(fd, trailer.data(), trailer.size(), info.st_size - kTrailerSize);
        } while (got < 0 && errno == EINTR);
        ok = got == kTrailerSize;
    }
    ::close(fd);
    return ok;
}

void ReadFileName(const QString& path, Mp3TagInfo& tag) {
    const qsizetype slash = path.lastIndexOf(QChar('/'));
    if (slash < 0)
        return;
    QString name = path.mid(slash + 1);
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
    std::array<char, kTrailerSize> trailer{};
    const bool read = ReadTrailer(path, trailer);
    return ParseMp3Tag(read ? std::span<const char>(trailer) : std::span<const char>(), path, tag);
}

bool ParseMp3Tag(std::span<const char> trailer, const QString& path, Mp3TagInfo& tag) {
    if (trailer.size() == kTrailerSize && trailer[0] == 'T' && trailer[1] == 'A' && trailer[2] == 'G') {
        const char* at = trailer.data() + 3;
        tag.Title = Field(at, Mp3TagInfo::kTitleLength);
        at += Mp3TagInfo::kTitleLength;
        tag.Artist = Field(at, Mp3TagInfo::kArtistLength);
        at += Mp3TagInfo::kArtistLength;
        tag.Album = Field(at, Mp3TagInfo::kAlbumLength);
        at += Mp3TagInfo::kAlbumLength;
        tag.Year = Field(at, Mp3TagInfo::kYearLength);
        at += Mp3TagInfo::kYearLength;
        tag.Comment = Field(at, Mp3TagInfo::kCommentLength);
        at += Mp3TagInfo::kCommentLength;
        tag.Genre = Field(at, Mp3TagInfo::kGenreLength);
        return true;
    }
    ReadFileName(path, tag);
    return false;
}

} // namespace kelvane::decks
