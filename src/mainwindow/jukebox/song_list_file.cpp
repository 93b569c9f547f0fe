// Writing and reading song lists and the plain playlist dump; the format is described in the header.
#include "mainwindow/jukebox/song_list_file.h"

#include "platform/files/file_io.h"
#include "platform/files/native_path.h"

namespace kelvane {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

} // namespace

bool formatSongList(const QStringList& entries, QByteArray* out, QString* error) {
    QByteArray bytes;
    qsizetype size = 0;
    for (const QString& entry : entries)
        size += entry.size() + 4;
    bytes.reserve(size + size / 8);
    for (const QString& entry : entries) {
        if (entry.contains('\n') || entry.contains('\r')) {
            if (error)
                *error = QStringLiteral("the path \"%1\" holds a line break")
                             .arg(files::DisplayPath(entry).simplified());
            return false;
        }
        QByteArray path = files::NativePath(entry);
        path.replace("\"", "\"\"");
        bytes += '"';
        bytes += path;
        bytes += "\"\r\n";
    }
    *out = std::move(bytes);
    return true;
}

QStringList parseSongList(QByteArrayView text) {
    QStringList entries;
    const char* const s = text.data();
    const qsizetype n = text.size();
    auto add = [&entries](QByteArrayView field) {
        if (!field.isEmpty() && !field.contains('\0'))
            entries.append(files::PathFromNative(field));
    };
    qsizetype i = 0;
    while (i < n) {
        while (i < n && isBlank(s[i]))
            ++i;
        if (i >= n)
            break;
        if (isLineEnd(s[i])) {
            ++i;
            continue;
        }
        if (s[i] == '"') {
            // To the closing quote (a doubled quote is one quote of the path) or the line's end.
            const qsizetype start = ++i;
            QByteArray unquoted; // only used once a doubled quote is seen
            qsizetype copied = start;
            qsizetype end = n;
            while (i < n && !isLineEnd(s[i])) {
                if (s[i] == '"') {
                    if (i + 1 < n && s[i + 1] == '"') {
                        unquoted.append(s + copied, i + 1 - copied);
                        i += 2;
                        copied = i;
                        continue;
                    }
                    end = i++;
                    break;
                }
                ++i;
            }
            if (end == n)
                end = i; // unterminated: the field ends with its line
            if (copied == start) {
                add(QByteArrayView(s + start, end - start));
            } else {
                unquoted.append(s + copied, end - copied);
                add(unquoted);
            }
            // What follows the closing quote, up to the next comma or line end, is not part of it.
            while (i < n && s[i] != ',' && !isLineEnd(s[i]))
                ++i;
        } else {
            const qsizetype start = i;
            while (i < n && s[i] != ',' && !isLineEnd(s[i]))
                ++i;
            qsizetype end = i;
            while (end > start && isBlank(s[end - 1]))
                --end;
            add(QByteArrayView(s + start, end - start));
        }
        if (i < n && s[i] == ',')
            ++i;
    }
    return entries;
}

bool saveSongList(const QString& path, const QStringList& entries, QString* error) {
    QByteArray bytes;
    return formatSongList(entries, &bytes, error) && files::WriteAtomically(path, bytes, error);
}

bool loadSongList(const QString& path, QStringList* out, QString* error) {
    QByteArray text;
    if (files::ReadRegularFile(path, &text, kMaxSongListBytes, error)) {
        out->append(parseSongList(text));
        return true;
    }
    // A read that failed part way: the lines read whole before it still count.
    qsizetype whole = text.size();
    while (whole > 0 && !isLineEnd(text[whole - 1]))
        --whole;
    out->append(parseSongList(QByteArrayView(text).first(whole)));
    return false;
}

bool savePlainList(const QString& path, const QStringList& entries, QString* error) {
    QByteArray bytes;
    qsizetype size = 0;
    for (const QString& entry : entries)
        size += entry.size() + 2;
    bytes.reserve(size + size / 8);
    for (const QString& entry : entries) {
        bytes += files::NativePath(entry);
        bytes += "\r\n";
    }
    return files::WriteAtomically(path, bytes, error);
}

} // namespace kelvane
