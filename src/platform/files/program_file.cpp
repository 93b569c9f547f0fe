#include "platform/files/program_file.h"

#include <QDir>
#include <QSaveFile>

namespace kelvane::files {

namespace {

bool WriteIn(const QString& folder, const QString& name,
             const std::function<bool(const QString&, QString*)>& write, QString* written, QString* error) {
    if (folder.isEmpty()) {
        *error = QStringLiteral("no folder");
        return false;
    }
    if (!QDir(folder).exists()) {
        *error = QStringLiteral("%1: the folder does not exist").arg(folder);
        return false;
    }
    const QString path = QDir(folder).filePath(name);
    QString reason;
    if (!write(path, &reason)) {
        *error = QStringLiteral("%1: %2").arg(path, reason);
        return false;
    }
    *written = path;
    return true;
}

} // namespace

bool WriteAtomically(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

QString WriteBesideProgram(const QString& name, const QString& programFolder, const QString& dataFolder,
                           const std::function<bool(const QString&, QString*)>& write, QString* error) {
    QString written, inProgram, inData;
    if (WriteIn(programFolder, name, write, &written, &inProgram))
        return written;
    if (!dataFolder.isEmpty())
        QDir().mkpath(dataFolder);
    if (WriteIn(dataFolder, name, write, &written, &inData))
        return written;
    if (error)
        *error = QStringLiteral("%1; %2").arg(inProgram, inData);
    return {};
}

QString WriteBesideProgram(const QString& name, const QString& programFolder, const QString& dataFolder,
                           const QByteArray& bytes, QString* error) {
    return WriteBesideProgram(
        name, programFolder, dataFolder,
        [&bytes](const QString& path, QString* reason) { return WriteAtomically(path, bytes, reason); },
        error);
}

} // namespace kelvane::files
