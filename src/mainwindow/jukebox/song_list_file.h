// The jukebox's song-list files (".Klvn") and the plain playlist dump written at exit.
//
// A song list holds one quoted full path per line, CR LF after each, nothing else. Reading splits
// the text into fields the way the loader always has: blanks before a field are skipped,
// a quoted field runs to its closing quote (a comma inside stays), an unquoted field runs to the
// next comma or line end with trailing blanks dropped. A double quote inside a path is written
// doubled and read back whole; a path holding a line break cannot be written.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kelvane {

// The bytes SAVE writes for these entries. Returns false, naming the entry in error, when an entry
// holds a line break (it could not be read back as one entry).
bool formatSongList(const QStringList& entries, QByteArray* out, QString* error);

// Every entry in the text, in order. Blank lines and empty fields are skipped; an unterminated quote
// ends at its line's end; text that cannot be a path (a NUL inside) is skipped.
QStringList parseSongList(const QByteArray& text);

// Writes the song list atomically: the old file stays whole unless the new one is complete.
bool saveSongList(const QString& path, const QStringList& entries, QString* error);

// Appends the file's entries to out. On a read failure the entries read so far stay in out and
// false is returned with the reason.
bool loadSongList(const QString& path, QStringList* out, QString* error);

// Each entry unchanged followed by CR LF, in order ("Registry.dat"), written atomically.
bool savePlainList(const QString& path, const QStringList& entries, QString* error);

} // namespace kelvane
