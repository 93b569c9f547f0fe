// Reading and writing whole files by their own bytes (paths as platform/files carries them), with
// the system's own reason on failure.
//
// Reading opens without blocking and refuses anything but a regular file: a FIFO or a device named
// like one of the program's files would otherwise hang the open or the read for good. Writing is
// atomic: the bytes go to a new file beside the target, which replaces the target only once it is
// complete and on disk, so a failure (a full disk, a folder that cannot be written) leaves the old
// file whole. Reasons are strerror's text ("No space left on device"), or "it is not a regular file".
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace kelvane::files {

// Opens a regular file for reading (close-on-exec, never blocking on a FIFO). Returns the
// descriptor, or -1 with the reason in error.
int OpenRegularFile(const QString& path, QString* error);

// Reads the whole regular file into out. A file larger than maxBytes is refused before anything is
// read. On a read failure out holds what was read before it and false is returned with the reason.
bool ReadRegularFile(const QString& path, QByteArray* out, qint64 maxBytes, QString* error);

// Replaces (or creates) the file at path with bytes, atomically. A link is followed: the file it
// names is replaced. A file that existed keeps its permissions; a new one gets 0666 less the umask.
bool WriteAtomically(const QString& path, QByteArrayView bytes, QString* error = nullptr);

} // namespace kelvane::files
