/*
 * These are text and number helpers for the shuffle, search and path handling. The text overload
 * of RandomIndex reads its bound through LeadingNumber, and the other helpers stand alone. Each
 * helper works only on its arguments, and none keeps state between calls.
 */
#include "common/text_helpers.h"

#include <chrono>
#include <cmath>
#include <random>

namespace kelvane {

double RandomIndex(double n) {
    // Reseeded on every call from the clock, as the shuffle has always done; a fine-grained clock
    // keeps two calls within one second from repeating each other.
    std::mt19937_64 generator(
        static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    // r lies in [0, 1), so for a whole n the result runs from 1 to n. For example, n = 5 and r =
    // 0.73 give floor(4.65) = 4.
    const double r = std::uniform_real_distribution<double>(0.0, 1.0)(generator);
    return std::floor(n * r + 1.0);
}

double RandomIndex(const QString& n) {
    return RandomIndex(LeadingNumber(n));
}

// An optional sign, ASCII digits and at most one point are read, stopping at the first other
// character. "-4.2.1x" reads "-4.2" and gives -4.2, while "-" or "." alone give 0 because no digit
// was seen.
double LeadingNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    if (end < trimmed.size() && (trimmed[end] == '+' || trimmed[end] == '-'))
        ++end;
    bool digits = false, point = false;
    for (; end < trimmed.size(); ++end) {
        const QChar c = trimmed[end];
        // Only ASCII digits are taken, because isDigit also accepts digits of other scripts.
        if (c.isDigit() && c.unicode() < 128) {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!digits)
        return 0.0;
    return trimmed.left(end).toDouble();
}

QString ReplaceText(QString& source, const QString& find, const QString& replacement) {
    if (find.isEmpty())
        return source;
    qsizetype pos = source.indexOf(find, 0, Qt::CaseInsensitive);
    while (pos >= 0) {
        source = source.left(pos) + replacement + source.mid(pos + find.size());
        // The search resumes after the inserted text, so replacing "a" with "aa" ends. For
        // example, "Abcabc" with find "ABC" and replacement "x" becomes "xx".
        pos = source.indexOf(find, pos + replacement.size(), Qt::CaseInsensitive);
    }
    return source;
}

QString GetDirectory(const QString& path) {
    // Only '/' counts as a separator, so a path written with backslashes alone gives an empty
    // text.
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QString() : path.left(slash + 1);
}

QString GetStrFromANSIBuffer(const QByteArray& buffer) {
    const qsizetype nul = buffer.indexOf('\0');
    // The bytes are decoded with the system's local 8-bit encoding.
    return QString::fromLocal8Bit(nul < 0 ? buffer : buffer.left(nul));
}

QString GetStrFromPtrW(const char16_t* text) {
    if (text == nullptr)
        return {};
    return QString::fromUtf16(text);
}

} // namespace kelvane
