// Writing and reading song lists and the plain playlist dump; the format is described in the header.
#include "mainwindow/jukebox/song_list_file.h"

#include "platform/files/program_file.h"

#include <QFile>

namespace kelvane {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// Paths are bytes on Linux; the local 8-bit codec (UTF-8 here) round-trips them.
QString decodePath(const QByteArray& bytes) {
    return QFile::decodeName(bytes);
}

} // namespace

bool formatSongList(const QStringList& entries, QByteArray* out, QString* error) {
    QByteArray bytes;
    for (const QString& entry : entries) {
        if (entry.contains('\n') || entry.contains('\r')) {
            if (error)
                *error = QStringLiteral("the path \"%1\" holds a line break").arg(entry.simplified());
            return false;
        }
        QByteArray path = QFile::encodeName(entry);
        path.replace("\"", "\"\"");
        bytes += '"' + path + "\"\r\n";
    }
    *out = bytes;
    return true;
}

QStringList parseSongList(const QByteArray& text) {
    QStringList entries;
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto add = [&entries](const QByteArray& field) {
        if (!field.isEmpty() && !field.contains('\0'))
            entries.append(decodePath(field));
    };
    while (i < n) {
        while (i < n && isBlank(text[i]))
            ++i;
        if (i >= n)
            break;
        if (isLineEnd(text[i])) {
            ++i;
            continue;
        }
        QByteArray field;
        if (text[i] == '"') {
            ++i;
            while (i < n && !isLineEnd(text[i])) {
                if (text[i] == '"') {
                    if (i + 1 < n && text[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i++];
            }
            // What follows the closing quote, up to the next comma or line end, is not part of it.
            while (i < n && text[i] != ',' && !isLineEnd(text[i]))
                ++i;
        } else {
            while (i < n && text[i] != ',' && !isLineEnd(text[i]))
                field += text[i++];
            while (!field.isEmpty() && isBlank(field.back()))
                field.chop(1);
        }
        if (i < n && text[i] == ',')
            ++i;
        add(field);
    }
    return entries;
}

bool saveSongList(const QString& path, const QStringList& entries, QString* error) {
    QByteArray bytes;
    return formatSongList(entries, &bytes, error) && files::WriteAtomically(path, bytes, error);
}

bool loadSongList(const QString& path, QStringList* out, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // Read line by line so that what was read before a failure is kept.
    while (!file.atEnd()) {
        const QByteArray line = file.readLine(1 << 20);
        if (line.isEmpty() && file.error() != QFileDevice::NoError) {
            if (error)
                *error = file.errorString();
            return false;
        }
        out->append(parseSongList(line));
    }
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool savePlainList(const QString& path, const QStringList& entries, QString* error) {
    QByteArray bytes;
    for (const QString& entry : entries)
        bytes += QFile::encodeName(entry) + "\r\n";
    return files::WriteAtomically(path, bytes, error);
}

} // namespace kelvane
