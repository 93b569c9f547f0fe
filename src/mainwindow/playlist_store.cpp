// "Registry.dat" in the program's folder, or in the per-user data folder where the program's folder
// is read-only (an installed program's usually is).
#include "mainwindow/playlist_store.h"

#include "mainwindow/jukebox/song_list_file.h"
#include "platform/files/program_file.h"
#include "platform/forms/settings.h"

namespace kelvane::mainwindow {

QString WriteRegistryDat(const QStringList& entries, const QString& programFolder, const QString& dataFolder,
                         QString* error) {
    return files::WriteBesideProgram(
        QStringLiteral("Registry.dat"), programFolder, dataFolder,
        [&entries](const QString& path, QString* reason) { return savePlainList(path, entries, reason); },
        error);
}

bool WriteList1(const QStringList& entries, const forms::SettingsStore& settings, const QString& appName) {
    // One write for the whole list, each path's own bytes kept (the store writes the section itself).
    QList<QPair<QString, QString>> values;
    values.reserve(entries.size());
    for (int i = 0; i < entries.size(); ++i)
        values.append({QStringLiteral("song%1").arg(i), entries[i]});
    return settings.SaveSettings(appName, QStringLiteral("list1"), values);
}

} // namespace kelvane::mainwindow
