// The desktop's system colours, as the forms store colours: a value is 0x00BBGGRR, a palette-relative
// RGB value 0x02BBGGRR, or a system colour 0x80000000 | index (0x8000000F is the button face). The
// system colours come from the application's palette at the moment they are asked for, so they follow
// the desktop's theme.
#pragma once

#include <QColor>

#include <cstdint>

namespace kelvane::forms {

// The system colour with the given index (0 scroll bar ... 15 button face ... 30 menu bar); an
// invalid QColor for an index that names no colour.
QColor SystemColor(std::uint32_t index);

// The colour a stored value draws with, 0x00BBGGRR; 0xFFFFFFFF for a value that names no colour.
std::uint32_t TranslateColor(std::uint32_t colour);

} // namespace kelvane::forms
