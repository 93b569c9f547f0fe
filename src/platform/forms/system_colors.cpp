#include "platform/forms/system_colors.h"

#include <QGuiApplication>
#include <QPalette>

#include <iterator>

namespace kelvane::forms {

QColor SystemColor(std::uint32_t index) {
    // The classic system colour indices and the palette entries that play their parts.
    struct Entry {
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
    };
    static constexpr Entry kSystem[] = {
        {QPalette::Active, QPalette::Mid},               // scroll bar
        {QPalette::Active, QPalette::Dark},              // desktop
        {QPalette::Active, QPalette::Highlight},         // active caption
        {QPalette::Inactive, QPalette::Highlight},       // inactive caption
        {QPalette::Active, QPalette::Button},            // menu
        {QPalette::Active, QPalette::Base},              // window
        {QPalette::Active, QPalette::Shadow},            // window frame
        {QPalette::Active, QPalette::ButtonText},        // menu text
        {QPalette::Active, QPalette::Text},              // window text
        {QPalette::Active, QPalette::HighlightedText},   // caption text
        {QPalette::Active, QPalette::Button},            // active border
        {QPalette::Inactive, QPalette::Button},          // inactive border
        {QPalette::Active, QPalette::Mid},               // application workspace
        {QPalette::Active, QPalette::Highlight},         // highlight
        {QPalette::Active, QPalette::HighlightedText},   // highlighted text
        {QPalette::Active, QPalette::Button},            // button face
        {QPalette::Active, QPalette::Dark},              // button shadow
        {QPalette::Disabled, QPalette::Text},            // grey text
        {QPalette::Active, QPalette::ButtonText},        // button text
        {QPalette::Inactive, QPalette::HighlightedText}, // inactive caption text
        {QPalette::Active, QPalette::Light},             // button highlight
        {QPalette::Active, QPalette::Shadow},            // 3D dark shadow
        {QPalette::Active, QPalette::Midlight},          // 3D light
        {QPalette::Active, QPalette::ToolTipText},       // info text
        {QPalette::Active, QPalette::ToolTipBase},       // info background
        {QPalette::Active, QPalette::NoRole},            // (none)
        {QPalette::Active, QPalette::Link},              // hot light
        {QPalette::Active, QPalette::Highlight},         // gradient active caption
        {QPalette::Inactive, QPalette::Highlight},       // gradient inactive caption
        {QPalette::Active, QPalette::Highlight},         // menu highlight
        {QPalette::Active, QPalette::Button},            // menu bar
    };
    if (index >= std::size(kSystem) || kSystem[index].role == QPalette::NoRole)
        return QColor();
    return QGuiApplication::palette().color(kSystem[index].group, kSystem[index].role);
}

std::uint32_t TranslateColor(std::uint32_t colour) {
    const std::uint32_t kind = colour >> 24;
    if (kind == 0x00)
        return colour;
    if (kind == 0x02) // a palette-relative RGB value: its RGB part
        return colour & 0xFFFFFF;
    if (kind != 0x80)
        return 0xFFFFFFFFu;
    const QColor c = SystemColor(colour & 0xFFFFFF);
    if (!c.isValid())
        return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
           (static_cast<std::uint32_t>(c.blue()) << 16);
}

} // namespace kelvane::forms
