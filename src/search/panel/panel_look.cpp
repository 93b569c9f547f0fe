/*
 * Helpers for the panels' appearance: a slanted segment font with fallbacks, one call to colour a
 * control's text and background, and the gradient plate with its border.
 */
#include "search/panel/panel_look.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPalette>

namespace kelvane::search {

QFont DigitalFont(int pixels) {
    QFont font;
    // The faces are tried in order, and the monospace face stands in when neither segment face is
    // installed.
    font.setFamilies({QStringLiteral("DSEG14 Classic"), QStringLiteral("DSEG7 Classic"),
                      QStringLiteral("DejaVu Sans Mono")});
    font.setItalic(true);
    font.setPixelSize(pixels);
    return font;
}

void Colour(QWidget* w, const QColor& text, const QColor& background) {
    QPalette palette = w->palette();
    // The same colour goes to all three text roles so labels, edits and buttons match; the
    // background roles below follow the same rule.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, text);
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
        palette.setColor(role, background);
    w->setPalette(palette);
    // Without autofill the Window colour would not be painted behind the control.
    w->setAutoFillBackground(true);
}

void Plate::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient metal(0, 0, 0, height());
    metal.setColorAt(0, QColor(58, 62, 68));
    metal.setColorAt(1, QColor(24, 26, 29));
    p.fillRect(rect(), metal);
    p.setPen(QPen(QColor(140, 146, 155), 2));
    // The border is inset by one pixel so the 2-pixel pen lies inside the widget instead of being
    // half clipped at its edges.
    p.drawRect(rect().adjusted(1, 1, -1, -1));
}

} // namespace kelvane::search
