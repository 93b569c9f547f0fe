#include "platform/files/native_path.h"

#include "platform/files/windows1252.h"

#include <algorithm>

namespace kelvane::files {

namespace {

constexpr char16_t kKeptByteBase = 0xDC00; // a kept byte b is U+DC00 + b, b in 0x80..0xFF

bool IsKeptByte(char16_t unit) {
    return unit >= 0xDC80 && unit <= 0xDCFF;
}

// The length of the valid UTF-8 sequence at bytes[i] and its code point, or 0 when it is not one
// (overlong forms, encoded surrogates and values past U+10FFFF are not valid).
int ValidSequence(QByteArrayView bytes, qsizetype i, char32_t& code) {
    const auto at = [&](qsizetype k) {
        return static_cast<unsigned char>(bytes[k]);
    };
    const unsigned char lead = at(i);
    int length;
    char32_t min;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, min = 0x80, code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, min = 0x800, code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, min = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > bytes.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        const unsigned char next = at(i + k);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

void AppendUtf8(QByteArray& out, char32_t code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

} // namespace

QString PathFromNative(QByteArrayView bytes) {
    // Nearly every name is valid UTF-8: Qt's own decoder gives the same text, many times faster,
    // except that it drops a byte-order mark at the start, which is part of the name here.
    if (bytes.isValidUtf8() && !bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes);
    QString path;
    path.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        char32_t code = 0;
        const int length = ValidSequence(bytes, i, code);
        if (length == 0) {
            path += QChar(char16_t(kKeptByteBase + static_cast<unsigned char>(bytes[i])));
            ++i;
            continue;
        }
        if (code < 0x10000) {
            path += QChar(char16_t(code));
        } else {
            path += QChar(QChar::highSurrogate(code));
            path += QChar(QChar::lowSurrogate(code));
        }
        i += length;
    }
    return path;
}

QByteArray NativePath(const QString& path) {
    // Text without a surrogate (no kept byte, no broken pair) is plain UTF-16: Qt's encoder gives
    // the same bytes.
    if (std::none_of(path.begin(), path.end(), [](QChar c) { return c.isSurrogate(); }))
        return path.toUtf8();
    QByteArray out;
    out.reserve(path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t unit = path[i].unicode();
        if (IsKeptByte(unit)) {
            out += char(unit - kKeptByteBase);
        } else if (QChar::isHighSurrogate(unit) && i + 1 < path.size() && path[i + 1].isLowSurrogate()) {
            AppendUtf8(out, QChar::surrogateToUcs4(unit, path[i + 1].unicode()));
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            AppendUtf8(out, 0xFFFD); // a broken pair from outside: no bytes stand behind it
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

QString DisplayPath(const QString& path) {
    QString shown = path;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const char16_t unit = shown[i].unicode();
        if (IsKeptByte(unit))
            shown[i] = Windows1252Char(static_cast<unsigned char>(unit - kKeptByteBase));
    }
    return shown;
}

} // namespace kelvane::files
