// "Registry.dat" through QSaveFile, so that a failed write never leaves half a file; entries are
// file names and are written as the bytes they name (QFile::encodeName), which round-trips.
#include "mainwindow/playlist_store.h"

#include "mainwindow/services.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace kelvane::mainwindow {

namespace {

bool WriteIn(const QString& folder, const QStringList& entries, QString* written) {
    if (folder.isEmpty() || !QDir(folder).exists())
        return false;
    QSaveFile file(QDir(folder).filePath(QStringLiteral("Registry.dat")));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QString& entry : entries) {
        if (file.write(QFile::encodeName(entry) + "\r\n") < 0)
            return false; // QSaveFile drops the new file and keeps the old one
    }
    if (!file.commit())
        return false;
    *written = file.fileName();
    return true;
}

} // namespace

QString WriteRegistryDat(const QStringList& entries, const QString& programFolder,
                         const QString& dataFolder) {
    QString written;
    if (WriteIn(programFolder, entries, &written))
        return written;
    if (!dataFolder.isEmpty())
        QDir().mkpath(dataFolder);
    if (WriteIn(dataFolder, entries, &written))
        return written;
    return {};
}

bool WriteList1(const QStringList& entries, SettingsStore& settings, const QString& appName) {
    for (int i = 0; i < entries.size(); ++i) {
        if (!settings.SaveSetting(appName, QStringLiteral("list1"), QStringLiteral("song%1").arg(i),
                                  entries[i]))
            return false;
    }
    return settings.flush();
}

} // namespace kelvane::mainwindow
