// "Registry.dat" in the program's folder, or in the per-user data folder where the program's folder
// is read-only (an installed program's usually is).
#include "mainwindow/playlist_store.h"

#include "mainwindow/jukebox/song_list_file.h"
#include "platform/files/native_path.h"
#include "platform/forms/settings.h"

#include <filesystem>

namespace kelvane::mainwindow {

namespace {

bool WriteIn(const QString& folder, const QStringList& entries, QString* written, QString* error) {
    if (folder.isEmpty()) {
        *error = QStringLiteral("no folder");
        return false;
    }
    std::error_code unknown;
    if (!std::filesystem::is_directory(files::FsPath(folder), unknown)) {
        *error = QStringLiteral("%1: the folder does not exist").arg(files::DisplayPath(folder));
        return false;
    }
    const QString path = folder + QStringLiteral("/Registry.dat");
    QString reason;
    if (!savePlainList(path, entries, &reason)) {
        *error = QStringLiteral("%1: %2").arg(files::DisplayPath(path), reason);
        return false;
    }
    *written = path;
    return true;
}

} // namespace

QString WriteRegistryDat(const QStringList& entries, const QString& programFolder, const QString& dataFolder,
                         QString* error) {
    QString written, inProgram, inData;
    if (WriteIn(programFolder, entries, &written, &inProgram))
        return written;
    if (!dataFolder.isEmpty()) {
        std::error_code failed; // said below, when the folder is still not there
        std::filesystem::create_directories(files::FsPath(dataFolder), failed);
    }
    if (WriteIn(dataFolder, entries, &written, &inData))
        return written;
    if (error)
        *error = QStringLiteral("%1; %2").arg(inProgram, inData);
    return {};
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
