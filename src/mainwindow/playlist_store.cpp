// "Registry.dat" in the program's folder, or in the per-user data folder where the program's folder
// is read-only (an installed program's usually is).
#include "mainwindow/playlist_store.h"

#include "mainwindow/jukebox/song_list_file.h"
#include "platform/forms/settings.h"

#include <QDir>

namespace kelvane::mainwindow {

namespace {

bool WriteIn(const QString& folder, const QStringList& entries, QString* written, QString* error) {
    if (folder.isEmpty()) {
        *error = QStringLiteral("no folder");
        return false;
    }
    if (!QDir(folder).exists()) {
        *error = QStringLiteral("%1: the folder does not exist").arg(folder);
        return false;
    }
    const QString path = QDir(folder).filePath(QStringLiteral("Registry.dat"));
    QString reason;
    if (!savePlainList(path, entries, &reason)) {
        *error = QStringLiteral("%1: %2").arg(path, reason);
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
    if (!dataFolder.isEmpty())
        QDir().mkpath(dataFolder);
    if (WriteIn(dataFolder, entries, &written, &inData))
        return written;
    if (error)
        *error = QStringLiteral("%1; %2").arg(inProgram, inData);
    return {};
}

bool WriteList1(const QStringList& entries, const forms::SettingsStore& settings, const QString& appName) {
    // One write for the whole list: a store flushed per entry takes seconds at exit for a few
    // thousand songs.
    QList<QPair<QString, QString>> values;
    values.reserve(entries.size());
    for (int i = 0; i < entries.size(); ++i)
        values.append({QStringLiteral("song%1").arg(i), entries[i]});
    return settings.SaveSettings(appName, QStringLiteral("list1"), values);
}

} // namespace kelvane::mainwindow
