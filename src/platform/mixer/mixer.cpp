// The mixer helpers that work on any mixer of the layer.
#include "platform/mixer/mixer.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>

namespace kelvane::mixer {

// Reads up to the first NUL, or the whole field when there is none, and decodes the bytes in the
// local 8-bit encoding.
QString FieldText(std::span<const char> field) {
    const auto end = std::find(field.begin(), field.end(), '\0');
    return QString::fromLocal8Bit(field.data(), qsizetype(end - field.begin()));
}

// Zero-fills the field before copying at most size - 1 bytes, so longer text is cut to fit and the
// field's last byte stays NUL.
void SetFieldText(std::span<char> field, const QByteArray& text) {
    std::fill(field.begin(), field.end(), '\0');
    std::memcpy(field.data(), text.constData(), std::min(field.size() - 1, std::size_t(text.size())));
}

// Looks up the destination by component type, then asks for at most one of its controls of
// controlType. Any failed call or an empty list gives false and leaves control untouched.
bool GetMixerControl(Mixer& mixer, std::uint32_t componentType, std::uint32_t controlType,
                     MixerControl& control) {
    MixerLine line;
    if (mixer.GetLineByComponentType(componentType, &line) != kNoError)
        return false;
    std::vector<MixerControl> controls;
    if (mixer.GetLineControls(line.dwLineID, controlType, 1, &controls) != kNoError || controls.empty())
        return false;
    control = controls.front();
    return true;
}

bool SetMixerControlValue(Mixer& mixer, const MixerControl& control, std::int32_t value) {
    const std::int32_t values[1] = {value};
    // One channel and zero items: the single value goes to the control's first channel.
    return mixer.SetControlDetails(control.dwControlID, 1, 0, values) == kNoError;
}

} // namespace kelvane::mixer
