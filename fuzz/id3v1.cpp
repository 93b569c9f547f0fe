// Fuzz target: the deck lists' tag reader. The input is a file's last 128 bytes followed by its
// path (as the file system's bytes); shorter inputs are a path alone, as for a file of fewer than
// 128 bytes. Whatever it is given, every field keeps exactly its width.
#include "decks/mp3_tag.h"

#include <QFile>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using kelvane::decks::Mp3TagInfo;
    constexpr std::size_t kTrailer = 128;
    const auto* bytes = reinterpret_cast<const char*>(data);
    const bool hasTrailer = size >= kTrailer;
    const std::span<const char> trailer(bytes, hasTrailer ? kTrailer : 0);
    const QString path =
        QFile::decodeName(QByteArray(bytes + trailer.size(), static_cast<qsizetype>(size - trailer.size())));
    Mp3TagInfo tag;
    kelvane::decks::ParseMp3Tag(trailer, path, tag);
    if (tag.Title.size() != Mp3TagInfo::kTitleLength || tag.Artist.size() != Mp3TagInfo::kArtistLength ||
        tag.Album.size() != Mp3TagInfo::kAlbumLength || tag.Year.size() != Mp3TagInfo::kYearLength ||
        tag.Comment.size() != Mp3TagInfo::kCommentLength || tag.Genre.size() != Mp3TagInfo::kGenreLength) {
        std::abort();
    }
    return 0;
}
