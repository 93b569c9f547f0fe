// System colours follow the desktop's palette, as the forms show them.
#include "meters/vu_common.h"

#include <QGuiApplication>
#include <QPalette>

namespace kelvane::meters {

QColor ColorFromValue(std::uint32_t value) {
    if (value & 0x80000000u) {
        const QPalette palette = QGuiApplication::palette();
        switch (value & 0xFF) {
        case 0x05:
            return palette.color(QPalette::Base); // window
        case 0x08:
            return palette.color(QPalette::Text); // window text
        case 0x0D:
            return palette.color(QPalette::Highlight); // highlight
        case 0x0E:
            return palette.color(QPalette::HighlightedText);
        case 0x12:
            return palette.color(QPalette::ButtonText); // button text
        case 0x10:
            return palette.color(QPalette::Dark); // button shadow
        case 0x14:
            return palette.color(QPalette::Light); // button highlight
        default:
            return palette.color(QPalette::Button); // button face and the rest
        }
    }
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

std::uint32_t ValueFromColor(const QColor& colour) {
    return std::uint32_t(colour.red()) | (std::uint32_t(colour.green()) << 8) |
           (std::uint32_t(colour.blue()) << 16);
}

} // namespace kelvane::meters
