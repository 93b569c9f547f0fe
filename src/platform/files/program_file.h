// Files the program keeps beside itself ("Registry.dat", "Registry1.dat"): written into the
// program's folder, or, where that folder cannot take them (an installed program's usually cannot),
// into the per-user data folder. Each is replaced only once its new content is complete.
#pragma once

#include "platform/files/file_io.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace kelvane::files {

// Writes the file called name with write(path, error) into programFolder, else into dataFolder
// (made when missing). Returns the path written, or "" when neither took it (then error, when
// given, names both places and why each failed).
QString WriteBesideProgram(const QString& name, const QString& programFolder, const QString& dataFolder,
                           const std::function<bool(const QString& path, QString* error)>& write,
                           QString* error = nullptr);
// The same with the file's whole content.
QString WriteBesideProgram(const QString& name, const QString& programFolder, const QString& dataFolder,
                           const QByteArray& bytes, QString* error = nullptr);

} // namespace kelvane::files
