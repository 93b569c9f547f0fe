// The look the music search's panels share with the file browser: the readout lettering, the
// text and background colours of a control, and the metal plate a panel lies on.
#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

namespace kelvane::search {

// The panels' lettering: the fourteen-segment readout face, slanted. Lists keep a plain face,
// since file names hold letters and signs no segment face has.
QFont DigitalFont(int pixels);

// Text and background of a control, its background filled.
void Colour(QWidget* w, const QColor& text, const QColor& background);

// A panel's plate: the panels lie over the DJ console, so each paints its own.
class Plate : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kelvane::search
