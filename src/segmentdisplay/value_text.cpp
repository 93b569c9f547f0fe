// Text rules of the segment display's value.
#include "segmentdisplay/value_text.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

namespace kelvane::segmentdisplay {

// Indexed by PatternIndex; each string holds one character per segment, in the order the header
// gives.
const std::array<const char*, kPatternCount> kSegmentPatterns = {
    "1111110", "0110000", "1101101", "1111001", "0110011", "1011011", "1011111",
    "1110000", "1111111", "1111011", "0000000", "0000001", "1110111", "0011111",
    "1001110", "0111101", "1001111", "1000111", "1100111",
};

int PatternIndex(QChar c, bool showBurnIn) {
    if (c == QLatin1Char(' '))
        return showBurnIn ? 10 : -1;
    if (c == QLatin1Char('-'))
        return 11;
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - 53;
    if (c == QLatin1Char('P'))
        return 18;
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    return 0;
}

bool ReadsAsNegative(const QString& text) {
    std::string s;
    s.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n'))
            continue;
        // Non-ASCII becomes '?', which ends the number scan. Because whitespace is dropped
        // wherever it stands, "- 5" reads as -5.
        s.push_back(c.unicode() < 128 ? static_cast<char>(c.unicode()) : '?');
    }
    if (s.size() >= 2 && s[0] == '&') {
        const char base = static_cast<char>(std::toupper(static_cast<unsigned char>(s[1])));
        if (base == 'H' || base == 'O')
            return false;
    }
    // Keep only the leading number: sign, digits, point, digits, exponent.
    std::size_t i = 0;
    std::string number;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        number.push_back(s[i++]);
    bool digits = false;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        number.push_back(s[i++]);
        digits = true;
    }
    if (i < s.size() && s[i] == '.') {
        number.push_back(s[i++]);
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            number.push_back(s[i++]);
            digits = true;
        }
    }
    // A sign or point without any digit, such as "-" or "-.", is not a number.
    if (!digits)
        return false;
    // A D exponent is rewritten to 'e' so strtod accepts it. The exponent is kept only when digits
    // follow, so "-1E" reads as -1.
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        std::string exponent = "e";
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            exponent.push_back(s[j++]);
        bool expDigits = false;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
            exponent.push_back(s[j++]);
            expDigits = true;
        }
        if (expDigits)
            number += exponent;
    }
    // strtod saturates to an infinity or underflows to a zero of the right sign: never fails.
    return std::strtod(number.c_str(), nullptr) < 0.0;
}

bool SplitExponent(const QString& text, int numDigitsExp, QString& mantissa, QString& exponent) {
    const int cells = std::max(numDigitsExp, 0);
    // E+ is searched first, so "1E-5E+3" splits at the E+.
    qsizetype at = text.indexOf(QLatin1String("E+"));
    if (at < 0)
        at = text.indexOf(QLatin1String("E-"));
    if (at < 0) {
        mantissa = text;
        // Spaces keep the exponent cells occupied even when there is no exponent.
        exponent = QString(cells, QLatin1Char(' '));
        return false;
    }
    mantissa = text.left(at);
    const QChar sign = text.at(at + 1);
    const int keep = std::max(text.contains(QLatin1Char(':')) ? numDigitsExp : numDigitsExp - 1, 0);
    const QString digits =
        (QString(std::max(numDigitsExp - 1, 0), QLatin1Char('0')) + text.mid(at + 2)).right(keep);
    exponent = (sign == QLatin1Char('-') ? QStringLiteral("-") : QStringLiteral(" ")) + digits;
    return true;
}

} // namespace kelvane::segmentdisplay
