// The settings store. Values are read through QSettings; they are written by the store itself, in
// the same INI form QSettings reads, for two reasons: QSettings encodes each value as UTF-8 text
// and so loses the bytes of a path that is not UTF-8 (platform/files keeps them), and it parses and
// rewrites the whole file for every sync, which took over half a second for a section of 20,000
// songs at exit. Writing a section replaces only its given keys and leaves every other line of the
// file, in that section and in every other one, as it was; the file is replaced atomically.
//
// What the store writes must read back through QSettings whatever the file held before (a file
// edited by hand, by another program, or cut short), so the store finds the file's lines,
// sections and keys exactly as QSettings (Qt 6) reads them: logical lines that a quote or a
// backslash carries over line ends, CR, LF or both as line ends, ';' comments, a section for every
// line that begins with '[' (to its first ']', or the whole line), "%XX" in names, a byte-order mark
// at the start. A line left open at the end of the file (a quote, a backslash) would swallow a
// section written after it; it is closed in a way that reads the same before anything is added.
#include "platform/forms/settings.h"

#include "platform/files/file_io.h"
#include "platform/files/native_path.h"

#include <QSet>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace kelvane::forms {

namespace {

constexpr qint64 kMaxSettingsBytes = qint64(256) << 20;

// A name that would be read as a path inside the store, or is empty, is refused.
bool validName(const QString& name) {
    return !name.isEmpty() && !name.contains('/') && !name.contains('\\');
}

bool isHexDigit(char16_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A key or section name as an INI file spells it: letters, digits, "_", "-" and "." as they are,
// every other character as %XX (or %UXXXX beyond Latin-1).
bool isPlainNameChar(char16_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
}

QByteArray escapedName(const QString& name) {
    if (std::all_of(name.begin(), name.end(), [](QChar c) { return isPlainNameChar(c.unicode()); }))
        return name.toLatin1();
    QByteArray out;
    for (const QChar qc : name) {
        const char16_t c = qc.unicode();
        if (isPlainNameChar(c))
            out += char(c);
        else if (c <= 0xFF)
            out += '%' + QByteArray::number(c, 16).rightJustified(2, '0').toUpper();
        else
            out += "%U" + QByteArray::number(c, 16).rightJustified(4, '0').toUpper();
    }
    return out;
}

// A text value as QSettings writes it (and reads it back): escapes for control characters, quotes
// and backslashes, the whole value quoted when it holds ";", "," or "=" or starts or ends with a
// space, and a leading "@" doubled. Other characters go as their bytes: UTF-8 text, and the kept
// bytes of a name that is not UTF-8 as those very bytes. One exception: QSettings' reader drops a
// byte-order mark where its UTF-8 decoding of the value starts, so a mark that nothing but escapes
// precede is written as an escape itself.
QByteArray escapedValue(const QString& value) {
    // Most values (plain paths) need nothing: printable ASCII without quotes, backslashes, ";",
    // ",", "=" or an outer space.
    const bool plain = std::all_of(value.begin(), value.end(), [](QChar qc) {
        const char16_t c = qc.unicode();
        return c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != ';' && c != ',' && c != '=';
    });
    if (plain && !value.startsWith(QLatin1Char('@')) && !value.startsWith(QLatin1Char(' ')) &&
        !value.endsWith(QLatin1Char(' ')))
        return value.toLatin1();
    QByteArray out;
    out.reserve(value.size() + 8);
    if (value.startsWith(QLatin1Char('@')))
        out += '@';
    bool quote = false, escapeHexNext = false, decoded = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t c = value[i].unicode();
        if (c == ';' || c == ',' || c == '=')
            quote = true;
        if (escapeHexNext && isHexDigit(c)) {
            out += "\\x" + QByteArray::number(c, 16);
            continue;
        }
        escapeHexNext = false;
        switch (c) {
        case '\0':
            out += "\\0";
            escapeHexNext = true;
            break;
        case '\a':
            out += "\\a";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\v':
            out += "\\v";
            break;
        case '"':
        case '\\':
            out += '\\';
            out += char(c);
            break;
        default:
            if (c <= 0x1F || (c == 0xFEFF && !decoded)) {
                out += "\\x" + QByteArray::number(c, 16);
                escapeHexNext = true;
            } else if (c < 0x80) {
                out += char(c);
                decoded = true;
            } else {
                // A run of other characters at once, so that a surrogate pair stays one character.
                qsizetype end = i + 1;
                while (end < value.size() && value[end].unicode() >= 0x80)
                    ++end;
                out += files::NativePath(value.mid(i, end - i));
                i = end - 1;
                decoded = true;
            }
        }
    }
    if (quote || out.startsWith(' ') || out.endsWith(' ')) {
        out.prepend('"');
        out += '"';
    }
    return out;
}

// One logical line as QSettings' reader splits the file, from pos on: blanks and line ends before
// it are skipped, a ';' that begins a line makes the rest of that line a comment, a quote runs over
// line ends and ';', a backslash takes the next character with it (a CR LF or LF CR pair whole), and
// a line end or a ';' outside quotes ends the line. equals is the first '=' outside quotes, or -1.
struct IniLine {
    qsizetype start = 0, length = 0, equals = -1;
};

// How the file's last line is left open at its end: what must follow before anything else can.
struct OpenEnd {
    bool comment = false; // a ';' comment without its line end
    bool quote = false;   // inside a quote
    char escape = 0;      // '\\': a backslash waiting for its character; '\r', '\n': taken by one
};

bool isIniSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool isIniSpecial(char c) {
    return c == '\n' || c == '\r' || c == '"' || c == ';' || c == '=' || c == '\\';
}

// Returns false when nothing but blanks and comments is left. A line that reaches the end of the
// data leaves its state in end.
bool readIniLine(QByteArrayView data, qsizetype& pos, IniLine& line, OpenEnd& end) {
    const qsizetype n = data.size();
    const qsizetype from = pos;
    bool inQuotes = false, commentOpen = false;
    char escape = 0;
    line.equals = -1;
    qsizetype start = pos;
    while (start < n && isIniSpace(data[start]))
        ++start;
    qsizetype i = start;
    bool ended = false;
    while (i < n && !ended) {
        const char ch = data[i++];
        if (!isIniSpecial(ch))
            continue;
        escape = 0;
        if (ch == '=') {
            if (!inQuotes && line.equals == -1)
                line.equals = i - 1;
        } else if (ch == '\n' || ch == '\r') {
            if (i == start + 1) {
                ++start;
            } else if (!inQuotes) {
                --i;
                ended = true;
            }
        } else if (ch == '\\') {
            if (i == n) {
                escape = '\\';
            } else {
                const char taken = data[i++];
                if (i == n && (taken == '\n' || taken == '\r'))
                    escape = taken;
                else if (i < n && ((taken == '\n' && data[i] == '\r') || (taken == '\r' && data[i] == '\n')))
                    ++i;
            }
        } else if (ch == '"') {
            inQuotes = !inQuotes;
        } else if (i == start + 1) { // ';' at the start: a comment to the line's end
            while (i < n && data[i] != '\n' && data[i] != '\r')
                ++i;
            commentOpen = i == n;
            while (i < n && isIniSpace(data[i]))
                ++i;
            start = i;
        } else if (!inQuotes) {
            --i;
            ended = true;
        }
    }
    if (i == n && from < n)
        end = {commentOpen, inQuotes, escape};
    pos = i;
    line.start = start;
    line.length = i - start;
    return line.length > 0;
}

// A key or section name as QSettings reads it: UTF-8, "\" for "/", %XX and %UXXXX for characters.
QString unescapedName(QByteArrayView name) {
    if (std::all_of(name.begin(), name.end(), [](char c) { return c > 0 && c != '%' && c != '\\'; }))
        return QString::fromLatin1(name);
    const QString decoded = QString::fromUtf8(name);
    QString result;
    result.reserve(decoded.size());
    for (qsizetype i = 0; i < decoded.size();) {
        const QChar c = decoded[i];
        if (c == u'\\') {
            result += u'/';
            ++i;
            continue;
        }
        if (c != u'%' || i == decoded.size() - 1) {
            result += c;
            ++i;
            continue;
        }
        const bool wide = decoded[i + 1] == u'U';
        const qsizetype first = i + (wide ? 2 : 1), digits = wide ? 4 : 2;
        bool ok = false;
        const ushort code = first + digits <= decoded.size()
                                ? QStringView(decoded).sliced(first, digits).toUShort(&ok, 16)
                                : 0;
        if (!ok) {
            result += u'%';
            ++i;
            continue;
        }
        result += QChar(code);
        i = first + digits;
    }
    return result;
}

// The section a line beginning with '[' opens, as QSettings names it: "" for [General], otherwise
// the name and a '/'.
QString sectionOf(QByteArrayView line) {
    const qsizetype close = line.indexOf(']');
    const QByteArrayView name = line.first(close < 0 ? line.size() : close).sliced(1).trimmed();
    if (name.compare("general", Qt::CaseInsensitive) == 0)
        return {};
    if (name.compare("%general", Qt::CaseInsensitive) == 0)
        return QString::fromLatin1(name.sliced(1)) + u'/';
    return unescapedName(name) + u'/';
}

// The section's header as QSettings writes it: a section named like the root one gets a '%'.
QByteArray sectionHeader(const QByteArray& name) {
    return name.compare("general", Qt::CaseInsensitive) == 0 ? "[%" + name + ']' : '[' + name + ']';
}

// What makes a line left open at the end of the file end there and read as it did: a backslash
// takes a line end (a continuation, which reads as nothing), a quote is closed (the quoted text
// reads the same), then the line ends.
QByteArray closing(QByteArrayView data, const OpenEnd& end) {
    if (end.comment)
        return "\n";
    QByteArray out;
    if (end.escape == '\\' || (end.escape == '\r' && !end.quote))
        out += '\n'; // taken by the backslash (after a CR, as its pair)
    if (end.quote)
        out += '"';
    if (end.quote || end.escape != 0 || (!data.isEmpty() && !data.endsWith('\n') && !data.endsWith('\r')))
        out += '\n';
    return out;
}

// The settings file with the section's keys set to the values, every other line kept. The values
// go right after the section's first header; every other line of that section (in each of its
// headers) that sets one of the keys goes. Without a header, the section is added at the end.
QByteArray withSection(QByteArrayView file, const QByteArray& section,
                       const QList<QPair<QByteArray, QByteArray>>& values) {
    const QByteArray header = sectionHeader(section);
    const QString target = sectionOf(header);
    QSet<QString> keys;
    keys.reserve(values.size());
    qsizetype size = 0;
    for (const auto& [key, value] : values) {
        keys.insert(unescapedName(key));
        size += key.size() + value.size() + 2;
    }
    QByteArray block;
    block.reserve(size);
    for (const auto& [key, value] : values) {
        block += key;
        block += '=';
        block += value;
        block += '\n';
    }

    const qsizetype bom = file.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const QByteArrayView data = file.sliced(bom);
    const qsizetype n = data.size();
    // Past one line end (CR LF, LF or CR) at i, if there is one.
    const auto pastLineEnd = [&data, n](qsizetype i) {
        if (i < n && data[i] == '\n')
            return i + 1;
        if (i < n && data[i] == '\r' && ++i < n && data[i] == '\n')
            ++i;
        return i;
    };
    qsizetype insertAt = -1;
    QList<std::pair<qsizetype, qsizetype>> dropped; // [from, to) of each line that goes
    QString current;                                // the root section until a header
    OpenEnd end;
    IniLine line;
    for (qsizetype pos = 0; readIniLine(data, pos, line, end);) {
        const QByteArrayView text = data.sliced(line.start, line.length);
        if (text.startsWith('[')) {
            current = sectionOf(text);
            if (current == target && insertAt < 0) {
                qsizetype after = pos;
                while (after < n && data[after] != '\n' && data[after] != '\r') // a comment after it
                    ++after;
                insertAt = pastLineEnd(after);
            }
        } else if (current == target && line.equals >= 0 &&
                   keys.contains(unescapedName(text.first(line.equals - line.start).trimmed()))) {
            dropped.append({line.start, pastLineEnd(pos)}); // its line end too: no empty line is left
        }
    }

    QByteArray out;
    out.reserve(file.size() + header.size() + block.size() + 4);
    out += file.first(bom);
    qsizetype copied = 0;
    if (insertAt >= 0) {
        // Before every line that goes: they all follow the section's first header.
        out += data.first(insertAt);
        if (insertAt == n)
            out += closing(data, end);
        out += block;
        copied = insertAt;
    }
    for (const auto& [from, to] : dropped) {
        out += data.sliced(copied, from - copied);
        copied = to;
    }
    out += data.sliced(copied);
    if (insertAt < 0) {
        out += closing(data, end);
        if (out.size() > bom && !out.endsWith("\n\n") && !out.endsWith("\r\r") && !out.endsWith("\r\n\r\n"))
            out += '\n';
        out += header + '\n' + block;
    }
    return out;
}

} // namespace

QString SettingsStore::fileName(const QString& appName) const {
    // The file QSettings uses for (IniFormat, UserScope, "Kelvane", appName), found without
    // QSettings: it reads the whole file as soon as it is made.
    const QString folder =
        folder_.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) : folder_;
    return folder + QStringLiteral("/Kelvane/") + appName + QStringLiteral(".ini");
}

bool SettingsStore::SaveSetting(const QString& appName, const QString& section, const QString& key,
                                const QString& value) const {
    return SaveSettings(appName, section, {{key, value}});
}

bool SettingsStore::SaveSettings(const QString& appName, const QString& section,
                                 const QList<QPair<QString, QString>>& values) const {
    if (!validName(appName) || !validName(section))
        return false;
    QList<QPair<QByteArray, QByteArray>> lines;
    lines.reserve(values.size());
    for (const auto& [key, value] : values) {
        if (!validName(key))
            return false;
        lines.append({escapedName(key), escapedValue(value)});
    }
    const QString file = fileName(appName);
    std::error_code failed;
    std::filesystem::create_directories(files::FsPath(file).parent_path(), failed);
    if (failed)
        return false;
    // A file that is there but cannot be read is not replaced: its other sections would be lost.
    QByteArray old;
    if (std::filesystem::exists(files::FsPath(file), failed) &&
        !files::ReadRegularFile(file, &old, kMaxSettingsBytes, nullptr))
        return false;
    return files::WriteAtomically(file, withSection(old, escapedName(section), lines), nullptr);
}

QString SettingsStore::GetSetting(const QString& appName, const QString& section, const QString& key,
                                  const QString& defaultValue) const {
    if (!validName(appName) || !validName(section) || !validName(key))
        return defaultValue;
    QSettings settings(fileName(appName), QSettings::IniFormat);
    settings.beginGroup(section);
    return settings.value(key, defaultValue).toString();
}

bool SaveSetting(const QString& appName, const QString& section, const QString& key, const QString& value) {
    return SettingsStore().SaveSetting(appName, section, key, value);
}

QString GetSetting(const QString& appName, const QString& section, const QString& key,
                   const QString& defaultValue) {
    return SettingsStore().GetSetting(appName, section, key, defaultValue);
}

} // namespace kelvane::forms
