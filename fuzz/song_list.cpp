// Fuzz target: the song-list loader's parser. Whatever the bytes, every entry is a non-empty path
// without a NUL, and the entries written back as a song list read back as the same entries, byte
// for byte (a name that is not UTF-8 included).
#include "mainwindow/jukebox/song_list_file.h"
#include "platform/files/native_path.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList entries = kelvane::parseSongList(text);
    for (const QString& entry : entries) {
        const QByteArray bytes = kelvane::files::NativePath(entry);
        if (bytes.isEmpty() || bytes.contains('\0') || kelvane::files::PathFromNative(bytes) != entry)
            std::abort();
    }
    QByteArray written;
    if (!kelvane::formatSongList(entries, &written, nullptr) || kelvane::parseSongList(written) != entries)
        std::abort();
    return 0;
}
