// The CD control's row of buttons; see cd_control.h.
#include "mainwindow/cd_control.h"

#include "platform/forms/layout_scaler.h"

namespace kelvane::mainwindow {

namespace {

using cdaudio::Button;
using decks::look::Glyph;

// Maps each device button to the glyph drawn on it. The final return is reached only for a value
// outside the named cases.
Glyph GlyphOf(Button button) {
    switch (button) {
    case Button::Prev:
        return Glyph::Previous;
    case Button::Next:
        return Glyph::Next;
    case Button::Play:
        return Glyph::Play;
    case Button::Pause:
        return Glyph::Pause;
    case Button::Back:
        return Glyph::Back;
    case Button::Step:
        return Glyph::Step;
    case Button::Stop:
        return Glyph::Stop;
    case Button::Record:
        return Glyph::Record;
    case Button::Eject:
        return Glyph::Eject;
    }
    return Glyph::Play;
}

// The buttons' places inside the control's 150 x 58: five on the upper rail, four centred below.
QRect ButtonPlace(int index) {
    constexpr int kWidth = 28, kHeight = 27, kPitch = 30;
    // Upper rail: indices 0 to 4 sit at x 1, 31, 61, 91 and 121; the last ends at 149 inside the
    // 150 width. Lower rail: indices 5 to 8 sit at x 16, 46, 76 and 106 and end at 134, leaving 16
    // on each side.
    if (index < 5)
        return {1 + kPitch * index, 0, kWidth, kHeight};
    return {16 + kPitch * (index - 5), 30, kWidth, kHeight};
}

} // namespace

// Entry i of buttons_ holds the button for kButtons[i], which refreshButtons relies on. wasOpen_
// is read before connecting, so the first status update compares against the state at
// construction. The final refresh makes the row match the device from the start; with no device,
// every button is disabled.
CdControl::CdControl(QWidget* parent, forms::LayoutScaler& scaler, const QRect& design, cdaudio::CdDevice* cd)
    : QWidget(parent), cd_(cd) {
    setObjectName(QStringLiteral("MMControl1"));
    scaler.add(this, design);
    for (std::size_t i = 0; i < cdaudio::kButtons.size(); ++i) {
        const Button which = cdaudio::kButtons[i];
        auto* b = new decks::look::GlyphButton(GlyphOf(which), this);
        const QString command = cdaudio::ButtonCommand(which);
        b->setObjectName(QStringLiteral("MMControl1_") + command);
        b->setToolTip(command);
        b->setAccessibleName(command);
        scaler.add(b, ButtonPlace(static_cast<int>(i)));
        connect(b, &QPushButton::clicked, this, [this, which] { press(which); });
        buttons_[i] = b;
    }
    if (cd_) {
        wasOpen_ = cd_->isOpen();
        connect(cd_, &cdaudio::CdDevice::statusUpdate, this, &CdControl::deviceChanged);
    }
    refreshButtons();
}

int CdControl::Mode() const {
    return cd_ ? cd_->Mode() : cdaudio::ModeNotReady;
}

int CdControl::Track() const {
    return cd_ ? cd_->Track() : 0;
}

void CdControl::press(Button which) {
    if (!cd_ || !cd_->ButtonEnabled(which))
        return;
    // PlayClick is raised before the command is sent, so listeners (the main window pauses Media)
    // act before the device starts.
    if (which == Button::Play)
        emit PlayClick();
    cd_->setCommand(cdaudio::ButtonCommand(which));
    refreshButtons(); // a refused command changes no mode, so nothing else would
}

// Connected only when cd_ exists. A change while the device stays open is reported. A change that
// opens or closes it is reported only when the mode is then ready. wasOpen_ is updated on every
// call.
void CdControl::deviceChanged() {
    refreshButtons();
    const bool open = cd_->isOpen();
    const bool report = cd_->Mode() == cdaudio::ModeReady || (wasOpen_ && open);
    wasOpen_ = open;
    if (report)
        emit StatusUpdate();
}

void CdControl::refreshButtons() {
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setEnabled(cd_ && cd_->ButtonEnabled(cdaudio::kButtons[i]));
}

} // namespace kelvane::mainwindow
