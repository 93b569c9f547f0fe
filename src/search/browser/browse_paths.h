// How the file browser names folders and files and which files a list pattern keeps.
//
// Folders are carried as the program carries paths (platform/files), absolute, without "." or ".."
// and without a final "/" except for the root itself. A file's entry is its folder and its name
// joined by one "/". A list pattern is a file-name wildcard ("*.mp3", "*.mp3*"): "*" stands for any
// run of characters, "?" for one, and letters match whatever their case, as file-name wildcards
// have always done for users, although names on Linux are case-sensitive.
#pragma once

#include <QByteArrayView>
#include <QString>

namespace kelvane::search {

// Whether a file name (its own bytes) fits a list pattern.
bool MatchesFilePattern(QByteArrayView name, QByteArrayView pattern);

// A folder in the browser's form: relative folders are taken from the working folder.
QString FolderPathForm(const QString& folder);

// The full path of a file in a folder: the folder, one "/" (none after the root) and the name.
QString EntryPath(const QString& folder, const QString& name);

// Whether path names a folder (following links), as the folder list and the mp3-folder list ask.
// error, when given, gets the system's error code when path could not be looked at, else 0.
bool IsFolder(const QString& path, int* error = nullptr);

// The process's working folder, "/" when it cannot be had.
QString WorkingFolder();

} // namespace kelvane::search
