// How the segment display reads the text it shows: which symbol row a character selects, whether
// the text counts as a negative number, and where the exponent is split off.
#pragma once

#include <QString>

#include <array>

namespace kelvane::segmentdisplay {

// One pattern per displayable symbol, segments a to g (top, upper right, lower right, bottom,
// lower left, upper left, middle), '1' lit and '0' unlit. Rows 0-9 are the digits, 10 blank,
// 11 minus, 12-17 A b C d E F, 18 P.
inline constexpr int kPatternCount = 19;
extern const std::array<const char*, kPatternCount> kSegmentPatterns;

// The row for a character, or -1 when the cell is to stay erased (a space without burn-in).
// Characters with no symbol of their own show as 0.
int PatternIndex(QChar c, bool showBurnIn);

// True when the number the text begins with is below 0. Blanks, tabs and line feeds are skipped
// wherever they stand; a sign, digits, a point and an exponent are read up to the first other
// character. A huge exponent reads as an infinity of its sign. Hexadecimal (&H) and octal (&O)
// texts never count as negative.
bool ReadsAsNegative(const QString& text);

// Splits at the first "E+" (else the first "E-"). The exponent comes back as a sign cell (space or
// '-') and the digits, padded with zeros and cut on the left to numDigitsExp - 1 digits
// (numDigitsExp when the text holds a ':'). Without an exponent the mantissa is the whole text and
// the exponent numDigitsExp spaces; the result is then false.
bool SplitExponent(const QString& text, int numDigitsExp, QString& mantissa, QString& exponent);

} // namespace kelvane::segmentdisplay
