/*
 * Maps single bytes to Windows-1252 characters: 0x80..0x9F through the table, every other byte to
 * the code point of the same value.
 */
#include "platform/files/windows1252.h"

#include <array>

namespace kelvane::files {

namespace {

// Windows-1252's characters for 0x80..0x9F.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

QChar Windows1252Char(unsigned char byte) {
    // For example, 0x85 takes kHighControls[5], while 0xE9 becomes U+00E9.
    return byte >= 0x80 && byte < 0xA0 ? QChar(kHighControls[byte - 0x80]) : QChar(byte);
}

QString DecodeWindows1252(const char* bytes, int length) {
    // Sized up front, since each byte gives exactly one character.
    QString text(length, QChar(0));
    for (int i = 0; i < length; ++i)
        text[i] = Windows1252Char(static_cast<unsigned char>(bytes[i]));
    return text;
}

} // namespace kelvane::files
