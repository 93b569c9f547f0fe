// The two stores written at exit and never read: "Registry.dat" (one playlist entry per line,
// each followed by CR LF) and the settings section "list1" (keys "song0", "song1", ...).
#pragma once

#include <QString>
#include <QStringList>

namespace kelvane::forms {
class SettingsStore;
}

namespace kelvane::mainwindow {

// Writes "Registry.dat" in the program's folder, replacing the old file only once the new one is
// complete. Where the program's folder cannot be written, the file goes to the data folder
// instead. Returns the path written, or "" when neither could be written (then error, when given,
// names both places and why each failed).
QString WriteRegistryDat(const QStringList& entries, const QString& programFolder, const QString& dataFolder,
                         QString* error = nullptr);

// Stores each entry under "song<position>" in section "list1", all in one write; false, with nothing
// written, when the store cannot be written. Keys of an earlier, longer playlist stay.
bool WriteList1(const QStringList& entries, const forms::SettingsStore& settings, const QString& appName);

} // namespace kelvane::mainwindow
