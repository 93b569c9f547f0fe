// The CD control MMControl1 of the audio-CD panel: the device's own row of buttons. The row's
// behaviour (which buttons there are, the command each sends, which the device can do
// now) belongs to the CD device; the row is drawn here, in the console's look, because the device
// layer stays free of widgets.
#pragma once

#include "decks/panel/console_look.h"
#include "platform/cdaudio/cd_device.h"

#include <QRect>
#include <QWidget>

#include <array>

namespace kelvane::forms {
class LayoutScaler;
}

namespace kelvane::mainwindow {

// The CD control: previous, next, play, pause, back, step, stop, record and eject, on two rails;
// those the device cannot do now are drawn disabled.
class CdControl : public QWidget {
    Q_OBJECT
public:
    // design: the control's place in its parent, on the design canvas. cd may be null: every button
    // is then disabled.
    CdControl(QWidget* parent, forms::LayoutScaler& scaler, const QRect& design, cdaudio::CdDevice* cd);

    decks::look::GlyphButton* button(cdaudio::Button which) const {
        return buttons_.at(static_cast<std::size_t>(which));
    }
    // The device's mode and track (not ready and 0 without a device).
    int Mode() const;
    int Track() const;

signals:
    // The device's mode or track changed while it was open, or it was ejected. Opening and
    // closing the device raise none: the window that opens it shows what it found.
    void StatusUpdate();
    // The play button was pressed; raised before the device plays.
    void PlayClick();

private:
    void press(cdaudio::Button which);
    void deviceChanged();
    void refreshButtons();

    cdaudio::CdDevice* cd_;
    std::array<decks::look::GlyphButton*, cdaudio::kButtons.size()> buttons_{};
    bool wasOpen_ = false;
};

} // namespace kelvane::mainwindow
