// ID3v1 trailer and file-name reading for the deck lists. ID3v1 has no code page of its own; the
// Windows tools that wrote most of these tags wrote Windows-1252, so that is how the bytes are read.
#include "decks/mp3_tag.h"

#include <QFile>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvane::decks {

namespace {

constexpr int kTrailerSize = 128;

// Windows-1252's characters for 0x80..0x9F; the five holes keep their C1 code, as Windows does.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString Fit(const QString& text, int width) {
    return text.left(width).leftJustified(width, QChar(' '));
}

// A tag field: NULs (the usual padding) become spaces.
QString Field(const char* bytes, int width) {
    QString text = DecodeWindows1252(bytes, width);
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

QString DecodeWindows1252(const char* bytes, int length) {
    QString text(length, QChar(0));
    for (int i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        text[i] = byte >= 0x80 && byte < 0xA0 ? QChar(kHighControls[byte - 0x80]) : QChar(byte);
    }
    return text;
}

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
