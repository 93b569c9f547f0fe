// The jukebox's song-list files (".Klvn") and the plain playlist dump written at exit.
//
// A song list holds one quoted full path per line, CR LF after each, nothing else. Reading splits
// the text into fields the way the loader always has: blanks before a field are skipped,
// a quoted field runs to its closing quote (a comma inside stays), an unquoted field runs to the
// next comma or line end with trailing blanks dropped. A double quote inside a path is written
// doubled and read back whole; a path holding a line break cannot be written. Any line end is
// read (CR LF, LF or CR), and a line may be of any length.
//
// Paths are a file name's own bytes (platform/files): a name that is not UTF-8 is read, kept and
// written back byte for byte.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace kelvane {

// The bytes SAVE writes for these entries. Returns false, naming the entry in error, when an entry
// holds a line break (it could not be read back as one entry).
bool formatSongList(const QStringList& entries, QByteArray* out, QString* error);

// Every entry in the text, in order. Blank lines and empty fields are skipped; an unterminated quote
// ends at its line's end; text that cannot be a path (a NUL inside) is skipped.
QStringList parseSongList(QByteArrayView text);

// The largest song list LOAD reads (far beyond any real one): a huge file picked by mistake is
// refused rather than read into memory.
constexpr qint64 kMaxSongListBytes = qint64(256) << 20;

// Writes the song list atomically: the old file stays whole unless the new one is complete.
bool saveSongList(const QString& path, const QStringList& entries, QString* error);

// Appends the file's entries to out, reading the file once. Only a regular file is read (a FIFO
// would block for good). On a read failure the entries of the lines read before it stay in out and
// false is returned with the reason.
bool loadSongList(const QString& path, QStringList* out, QString* error);

// Each entry unchanged followed by CR LF, in order ("Registry.dat"), written atomically.
bool savePlainList(const QString& path, const QStringList& entries, QString* error);

} // namespace kelvane
