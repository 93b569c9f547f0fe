// File names are bytes on Linux, and old collections and USB sticks hold names that are not valid
// UTF-8. The program carries every path as a QString that keeps those bytes: PathFromNative decodes
// the valid UTF-8 of a name as text (a byte-order mark at its start included, which UTF-8 decoders
// drop) and keeps each byte of an invalid sequence as one lone surrogate U+DC80 + byte (no valid
// text holds one), and NativePath gives back exactly the bytes it was given. Every path that comes
// from the file system (a listing, a song list, a dialog) goes through PathFromNative, and every
// path that goes to it (an open, a stat, a file written) through NativePath; Qt's own
// QFile::encodeName/decodeName would replace such bytes for good.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <filesystem>

namespace kelvane::files {

QString PathFromNative(QByteArrayView bytes);
QByteArray NativePath(const QString& path);

// The path for showing: each kept byte as its Windows-1252 character, the rest as it is.
QString DisplayPath(const QString& path);

// The same pair for std::filesystem, whose paths hold the native bytes.
inline std::filesystem::path FsPath(const QString& path) {
    const QByteArray bytes = NativePath(path);
    return std::filesystem::path(std::string(bytes.constData(), std::size_t(bytes.size())));
}
inline QString PathFromFs(const std::filesystem::path& path) {
    return PathFromNative(QByteArrayView(path.native().data(), qsizetype(path.native().size())));
}

} // namespace kelvane::files
