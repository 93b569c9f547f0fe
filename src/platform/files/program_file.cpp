/*
 * Writes a named file through a caller's writer, first into the program's folder and then into the
 * data folder, which is created beforehand when missing. Each attempt checks that the folder
 * exists, joins the name to it and hands the full path to the writer. Either attempt's failure
 * becomes a reason naming its path, and both reasons are joined when neither folder takes the
 * file.
 */
#include "platform/files/program_file.h"

#include "platform/files/native_path.h"

#include <filesystem>

namespace kelvane::files {

namespace {

bool WriteIn(const QString& folder, const QString& name,
             const std::function<bool(const QString&, QString*)>& write, QString* written, QString* error) {
    // An empty dataFolder ends here with "no folder" as its reason.
    if (folder.isEmpty()) {
        *error = QStringLiteral("no folder");
        return false;
    }
    // The error_code overload keeps is_directory from throwing; a failed check counts as a missing
    // folder.
    std::error_code unknown;
    if (!std::filesystem::is_directory(FsPath(folder), unknown)) {
        *error = QStringLiteral("%1: the folder does not exist").arg(DisplayPath(folder));
        return false;
    }
    const QString path = folder + QLatin1Char('/') + name;
    QString reason;
    if (!write(path, &reason)) {
        *error = QStringLiteral("%1: %2").arg(DisplayPath(path), reason);
        return false;
    }
    *written = path;
    return true;
}

} // namespace

QString WriteBesideProgram(const QString& name, const QString& programFolder, const QString& dataFolder,
                           const std::function<bool(const QString&, QString*)>& write, QString* error) {
    QString written, inProgram, inData;
    if (WriteIn(programFolder, name, write, &written, &inProgram))
        return written;
    if (!dataFolder.isEmpty()) {
        std::error_code failed; // said below, when the folder is still not there
        std::filesystem::create_directories(FsPath(dataFolder), failed);
    }
    if (WriteIn(dataFolder, name, write, &written, &inData))
        return written;
    if (error)
        *error = QStringLiteral("%1; %2").arg(inProgram, inData);
    return {};
}

QString WriteBesideProgram(const QString& name, const QString& programFolder, const QString& dataFolder,
                           const QByteArray& bytes, QString* error) {
    // bytes is captured by reference, which holds because the writer runs only within this call.
    return WriteBesideProgram(
        name, programFolder, dataFolder,
        [&bytes](const QString& path, QString* reason) { return WriteAtomically(path, bytes, reason); },
        error);
}

} // namespace kelvane::files
