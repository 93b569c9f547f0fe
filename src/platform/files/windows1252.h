// Windows-1252 text: how ID3v1 tags and the names that Windows tools wrote are read. The format
// has no code page of its own; those tools wrote their system's, which was Windows-1252 nearly
// everywhere the program's songs come from.
#pragma once

#include <QString>

namespace kelvane::files {

// One character per byte; the five holes of 0x80..0x9F keep their C1 code, as Windows does.
QString DecodeWindows1252(const char* bytes, int length);
QChar Windows1252Char(unsigned char byte);

} // namespace kelvane::files
