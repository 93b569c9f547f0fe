// The settings store. Values are read through QSettings; they are written by the store itself, in
// the same INI form QSettings reads, for two reasons: QSettings encodes each value as UTF-8 text
// and so loses the bytes of a path that is not UTF-8 (platform/files keeps them), and it parses and
// rewrites the whole file for every sync, which took over half a second for a section of 20,000
// songs at exit. Writing a section replaces only its given keys and leaves every other line of the
// file, in that section and in every other one, as it was; the file is replaced atomically.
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
// bytes of a name that is not UTF-8 as those very bytes.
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
    bool quote = false, escapeHexNext = false;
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
            if (c <= 0x1F) {
                out += "\\x" + QByteArray::number(c, 16);
                escapeHexNext = true;
            } else if (c < 0x80) {
                out += char(c);
            } else {
                // A run of other characters at once, so that a surrogate pair stays one character.
                qsizetype end = i + 1;
                while (end < value.size() && value[end].unicode() >= 0x80)
                    ++end;
                out += files::NativePath(value.mid(i, end - i));
                i = end - 1;
            }
        }
    }
    if (quote || out.startsWith(' ') || out.endsWith(' ')) {
        out.prepend('"');
        out += '"';
    }
    return out;
}

// The file's lines as INI logical lines: a line that ends in an unescaped backslash goes on in the
// next one. Each comes with its line end.
QList<QByteArrayView> logicalLines(QByteArrayView text) {
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '\n')
            continue;
        qsizetype end = i;
        if (end > start && text[end - 1] == '\r')
            --end;
        qsizetype backslashes = 0;
        while (end - backslashes > start && text[end - 1 - backslashes] == '\\')
            ++backslashes;
        if (backslashes % 2 == 1)
            continue;
        lines.append(text.sliced(start, i + 1 - start));
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.sliced(start));
    return lines;
}

QByteArrayView trimmed(QByteArrayView line) {
    qsizetype begin = 0, end = line.size();
    while (begin < end && (line[begin] == ' ' || line[begin] == '\t'))
        ++begin;
    while (end > begin &&
           (line[end - 1] == ' ' || line[end - 1] == '\t' || line[end - 1] == '\r' || line[end - 1] == '\n'))
        --end;
    return line.sliced(begin, end - begin);
}

// The section a "[name]" line opens, as it is spelt; empty for any other line.
QByteArrayView sectionOf(QByteArrayView line) {
    const QByteArrayView text = trimmed(line);
    if (text.size() < 2 || text.front() != '[' || text.back() != ']')
        return {};
    return text.sliced(1, text.size() - 2);
}

QByteArrayView keyOf(QByteArrayView line) {
    const qsizetype equals = line.indexOf('=');
    return equals < 0 ? QByteArrayView() : trimmed(line.first(equals));
}

// The settings file with the section's keys set to the values, every other line kept.
QByteArray withSection(QByteArrayView old, const QByteArray& section,
                       const QList<QPair<QByteArray, QByteArray>>& values) {
    QSet<QByteArrayView> replaced; // views of the keys in values
    replaced.reserve(values.size());
    qsizetype size = 0;
    for (const auto& [key, value] : values)
        size += key.size() + value.size() + 2;
    QByteArray block;
    block.reserve(size);
    for (const auto& [key, value] : values) {
        replaced.insert(key);
        block += key;
        block += '=';
        block += value;
        block += '\n';
    }
    QByteArray out;
    out.reserve(old.size() + block.size());
    bool inSection = false, written = false;
    for (const QByteArrayView line : logicalLines(old)) {
        if (const QByteArrayView name = sectionOf(line); !name.isEmpty()) {
            inSection = name == section;
            if (!out.isEmpty() && !out.endsWith('\n'))
                out += '\n';
            out += line;
            if (inSection && !written) {
                if (!out.endsWith('\n'))
                    out += '\n';
                out += block;
                written = true;
            }
            continue;
        }
        if (inSection && replaced.contains(keyOf(line)))
            continue;
        out += line;
    }
    if (!written) {
        if (!out.isEmpty() && !out.endsWith('\n'))
            out += '\n';
        if (!out.isEmpty() && !out.endsWith("\n\n"))
            out += '\n';
        out += '[' + section + "]\n" + block;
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
