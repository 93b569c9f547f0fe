// The DJ console's colours, fonts, plates and buttons; see console_look.h.
#include "decks/panel/console_look.h"

#include <QFontDatabase>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace kelvane::decks::look {

// Pixel size rather than point size keeps text in design pixels; the sans-serif style hint lets Qt
// pick a similar face when DejaVu Sans is missing.
QFont ConsoleFont(int pixels, bool bold) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QFont ReadoutFont(int pixels) {
    // The font database is checked once per process (function-local static). With the segment font
    // the readout is italic; the monospace fallback stays upright.
    static const bool segments = QFontDatabase::families().contains(QStringLiteral("DSEG7 Classic"));
    QFont font(segments ? QStringLiteral("DSEG7 Classic") : QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(pixels);
    font.setItalic(segments);
    return font;
}

// The caller's pen, brush, clip and hints come back unchanged because every change sits between
// save and restore. The corner radius is 4% of the shorter side, e.g. 7.68 for a 270 x 192 deck
// housing.
void PaintPlate(QPainter& p, const QRectF& r) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient metal(r.topLeft(), r.bottomLeft());
    metal.setColorAt(0.0, QColor(0x4a, 0x4e, 0x55));
    metal.setColorAt(0.12, QColor(0x34, 0x37, 0x3c));
    metal.setColorAt(0.6, QColor(0x26, 0x28, 0x2d));
    metal.setColorAt(1.0, QColor(0x18, 0x19, 0x1c));
    const qreal radius = std::min(r.width(), r.height()) * 0.04;
    p.setPen(QPen(QColor(0x0a, 0x0a, 0x0c), 1.5));
    p.setBrush(metal);
    // Insetting by half the 1.5-pixel pen keeps the whole outline stroke inside r.
    p.drawRoundedRect(r.adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);
    // Brushing: faint horizontal strokes, within any clip the caller set.
    p.save();
    // Intersecting keeps any clip the caller set while also holding the strokes 2 pixels inside
    // the plate's edge.
    p.setClipRect(r.adjusted(2, 2, -2, -2), Qt::IntersectClip);
    for (qreal y = r.top() + 3; y < r.bottom() - 2; y += 3) {
        // Stroke brightness varies with y, 0 to 8 added to alpha 4. For example, y = 149 gives
        // int(1087.7) = 1087, and 1087 % 9 = 7, so alpha 11.
        const int shade = (static_cast<int>(y * 7.3) % 9);
        p.setPen(QColor(255, 255, 255, 4 + shade));
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
    }
    // The clip must go before the bevel. The bevel lines sit 1.5 pixels from the edge, outside the
    // 2-pixel inset clip, and would otherwise be hidden.
    p.restore();
    // Bevel: a light upper edge, a dark lower edge.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 60), 1));
    // Both bevel lines stop one radius short of each side so they do not cross the rounded
    // corners.
    p.drawLine(QPointF(r.left() + radius, r.top() + 1.5), QPointF(r.right() - radius, r.top() + 1.5));
    p.setPen(QPen(QColor(0, 0, 0, 140), 1));
    p.drawLine(QPointF(r.left() + radius, r.bottom() - 1.5), QPointF(r.right() - radius, r.bottom() - 1.5));
    // Screws in the corners.
    const qreal s = std::clamp(std::min(r.width(), r.height()) * 0.025, 2.0, 5.0);
    // Screw radius s is 2.5% of the shorter side, clamped to 2..5 (270 x 192 gives 4.8; the 640 x
    // 396 panel gives 5). Centres sit 3s in from each corner.
    const QPointF corners[4] = {r.topLeft() + QPointF(3 * s, 3 * s), r.topRight() + QPointF(-3 * s, 3 * s),
                                r.bottomLeft() + QPointF(3 * s, -3 * s),
                                r.bottomRight() + QPointF(-3 * s, -3 * s)};
    for (const QPointF& c : corners) {
        // Offsetting the gradient centre up and left puts the highlight on the screw head's upper
        // left; the line drawn next is its diagonal slot.
        QRadialGradient head(c - QPointF(s / 3, s / 3), s * 1.4);
        head.setColorAt(0, QColor(0xb8, 0xbc, 0xc2));
        head.setColorAt(1, QColor(0x3a, 0x3d, 0x42));
        p.setPen(QPen(QColor(0x0c, 0x0c, 0x0e), 0.8));
        p.setBrush(head);
        p.drawEllipse(c, s, s);
        p.setPen(QPen(QColor(0x20, 0x22, 0x25), 0.9));
        p.drawLine(c + QPointF(-s * 0.6, s * 0.6), c + QPointF(s * 0.6, -s * 0.6));
    }
    p.restore();
}

void PaintScreen(QPainter& p, const QRectF& r) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x7a, 0x80, 0x88), 1));
    p.setBrush(kScreen);
    // The half-pixel inset keeps the 1-pixel border on whole pixels; the dark line under the top
    // edge reads as the screen's inner shadow.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    p.setPen(QPen(QColor(0, 0, 0, 200), 1));
    p.drawLine(QPointF(r.left() + 1.5, r.top() + 1.5), QPointF(r.right() - 1.5, r.top() + 1.5));
    p.restore();
}

QString ButtonStyleSheet() {
    return QStringLiteral(
        "QPushButton { color: #f2f4f6; font-weight: bold; border: 1px solid #0a0a0c; border-radius: 3px;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #787d85, stop:0.45 #4a4e55, stop:1 "
        "#24262a); }"
        "QPushButton:pressed { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2a2c30, stop:1 "
        "#4a4e55); }"
        "QPushButton:checked { color: #ff5a1f; border: 2px solid #ff5a1f;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #3a2a24, stop:1 #1c1e22); }");
}

QString ListStyleSheet() {
    return QStringLiteral(
        "QTreeWidget { background: #070a08; color: #ffb01e; border: 1px solid #7a8088;"
        " selection-background-color: #6a2410; selection-color: #ffe0a0; alternate-background-color: "
        "#0d120f; }"
        "QHeaderView::section { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5a5f66, stop:1 "
        "#2a2d32);"
        " color: #c8ccd2; border: 0px; border-right: 1px solid #15171a; padding: 0px 3px; }"
        "QScrollBar:vertical { background: #15171a; width: 8px; margin: 0px; }"
        "QScrollBar::handle:vertical { background: #5a5f66; min-height: 10px; border-radius: 3px; }"
        "QScrollBar:horizontal { background: #15171a; height: 8px; margin: 0px; }"
        "QScrollBar::handle:horizontal { background: #5a5f66; min-width: 10px; border-radius: 3px; }"
        "QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; }");
}

QString PositionBarStyleSheet(double scaleX, double scaleY) {
    // Each size is scaled to the canvas and then floored. At scale 1, groove is 5, handle 9 and
    // overhang 6. At scale 0.5, nearbyint(2.5) rounds to 2, so groove becomes 3, and
    // nearbyint(4.5) is 4, so handle becomes 7.
    const int groove = std::max(3, static_cast<int>(std::nearbyint(5 * scaleY)));
    const int handle = std::max(7, static_cast<int>(std::nearbyint(9 * scaleX)));
    const int overhang = std::max(4, static_cast<int>(std::nearbyint(6 * scaleY)));
    return QStringLiteral("QSlider::groove:horizontal { height: %1px; background: #050605;"
                          " border: 1px solid #7a8088; border-radius: 2px; }"
                          "QSlider::sub-page:horizontal { background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"
                          " stop:0 #46f06e, stop:1 #ffb01e); border: 1px solid #7a8088; border-radius: 2px; }"
                          "QSlider::handle:horizontal { width: %2px; margin: -%3px 0px; border-radius: 2px;"
                          " border: 1px solid #0a0a0c; background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                          " stop:0 #d8dce2, stop:0.5 #7a8088, stop:1 #3a3d42); }")
        .arg(groove)
        .arg(handle)
        .arg(overhang);
}

ConsoleButton::ConsoleButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    // With no focus, a click leaves keyboard focus where it was and no focus frame is drawn.
    setFocusPolicy(Qt::NoFocus);
}

QRect ConsoleButton::captionRect() const {
    // The caption area is the button less 3 pixels at the sides and 2 at top and bottom. Both the
    // fitting and the painting use it.
    return rect().adjusted(3, 2, -3, -2);
}

QFont ConsoleButton::captionFont() const {
    // A long caption first gives up a little size to stay on one line, then wraps.
    QFont f = font();
    const int room = captionRect().width();
    const int design = f.pixelSize();
    // A font sized in points has pixelSize() of -1; it is returned as it is, with no shrinking.
    if (design <= 0)
        return f;
    // At most 20% is given up, and never below 8 pixels. A design size of 12 tries 12, 11, 10 and
    // 9; a size of 9 tries 9 and 8.
    const int smallest = std::max(8, static_cast<int>(design * 0.8));
    for (int px = design; px >= smallest; --px) {
        f.setPixelSize(px);
        if (QFontMetrics(f).horizontalAdvance(text()) <= room)
            return f;
    }
    // When no tried size fits on one line, the design size comes back and paintEvent's word wrap
    // breaks the caption.
    f.setPixelSize(design);
    return f;
}

bool ConsoleButton::captionFits() const {
    const QFontMetrics metrics(captionFont());
    const QRect room = captionRect();
    // This is measured with the same font, flags and rectangle that paintEvent uses. It is true
    // when the possibly wrapped caption stays inside the caption area.
    const QRect needed = metrics.boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap, text());
    return room.contains(needed);
}

void PaintButtonFace(QPainter& p, const QRectF& r, bool down, bool lit) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient metal(r.topLeft(), r.bottomLeft());
    // Pressed, the gradient runs dark to light instead of light to dark, so the face looks sunk.
    metal.setColorAt(0.0, down ? QColor(0x2a, 0x2c, 0x30) : QColor(0x78, 0x7d, 0x85));
    metal.setColorAt(0.45, down ? QColor(0x3a, 0x3d, 0x42) : QColor(0x4a, 0x4e, 0x55));
    metal.setColorAt(1.0, down ? QColor(0x4a, 0x4e, 0x55) : QColor(0x24, 0x26, 0x2a));
    // A lit button gets a thicker red-orange border in place of the near-black one.
    p.setPen(QPen(lit ? kRedOrange : QColor(0x0a, 0x0a, 0x0c), lit ? 1.6 : 1.0));
    p.setBrush(metal);
    p.drawRoundedRect(r, 3, 3);
    if (!down) {
        p.setPen(QPen(QColor(255, 255, 255, 70), 1));
        p.drawLine(QPointF(r.left() + 3, r.top() + 1.5), QPointF(r.right() - 3, r.top() + 1.5));
    }
    p.restore();
}

QColor ButtonInk(bool enabled, bool lit) {
    // Lit wins over disabled: a checked, disabled button still draws red-orange ink.
    return lit ? kRedOrange : (enabled ? QColor(0xf2, 0xf4, 0xf6) : QColor(0x80, 0x84, 0x8a));
}

void ConsoleButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool down = isDown();
    // Only a checkable button can be lit; a plain button's checked state is ignored.
    const bool lit = isCheckable() && isChecked();
    PaintButtonFace(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), down, lit);
    p.setFont(captionFont());
    // Pressing shifts the caption down a pixel, matching the sunk face.
    const QRect text = captionRect().translated(0, down ? 1 : 0);
    p.setPen(QColor(0, 0, 0, 170)); // engraving shadow
    // The shadow is drawn first, one pixel lower, so the ink painted after it covers all but its
    // lower edge.
    p.drawText(text.translated(0, 1), Qt::AlignCenter | Qt::TextWordWrap, this->text());
    p.setPen(ButtonInk(isEnabled(), lit));
    p.drawText(text, Qt::AlignCenter | Qt::TextWordWrap, this->text());
}

namespace {

// The symbol's outline in a square box of side 1 at the origin.
QPainterPath GlyphPath(Glyph glyph) {
    QPainterPath path;
    // Winding fill lets overlapping parts of a symbol, such as the two Back triangles, fill as one
    // shape.
    path.setFillRule(Qt::WindingFill);
    // Each triangle spans x from left to right and y from 0.15 to 0.85, with its apex on the side
    // it points to. Repeating the first point closes the polygon.
    const auto triangle = [&path](qreal left, qreal right, bool pointsRight) {
        QPolygonF t;
        if (pointsRight)
            t << QPointF(left, 0.15) << QPointF(right, 0.5) << QPointF(left, 0.85);
        else
            t << QPointF(right, 0.15) << QPointF(left, 0.5) << QPointF(right, 0.85);
        t << t.first();
        path.addPolygon(t);
    };
    switch (glyph) {
    case Glyph::Previous:
        path.addRect(QRectF(0.12, 0.15, 0.14, 0.7));
        triangle(0.26, 0.88, false);
        break;
    case Glyph::Next:
        triangle(0.12, 0.74, true);
        path.addRect(QRectF(0.74, 0.15, 0.14, 0.7));
        break;
    case Glyph::Play:
        triangle(0.2, 0.85, true);
        break;
    case Glyph::Pause:
        path.addRect(QRectF(0.2, 0.15, 0.2, 0.7));
        path.addRect(QRectF(0.6, 0.15, 0.2, 0.7));
        break;
    case Glyph::Back:
        triangle(0.05, 0.5, false);
        triangle(0.5, 0.95, false);
        break;
    case Glyph::Step:
        triangle(0.05, 0.5, true);
        triangle(0.5, 0.95, true);
        break;
    case Glyph::Stop:
        path.addRect(QRectF(0.18, 0.18, 0.64, 0.64));
        break;
    case Glyph::Record:
        path.addEllipse(QRectF(0.18, 0.18, 0.64, 0.64));
        break;
    case Glyph::Eject: {
        QPolygonF t;
        // The triangle's base ends at 0.58, leaving a gap above the bar that starts at 0.7.
        t << QPointF(0.5, 0.1) << QPointF(0.9, 0.58) << QPointF(0.1, 0.58) << QPointF(0.5, 0.1);
        path.addPolygon(t);
        path.addRect(QRectF(0.1, 0.7, 0.8, 0.16));
        break;
    }
    case Glyph::Disc:
        // Odd-even fill makes the small centre circle cut a hole in the disc instead of filling
        // over it.
        path.setFillRule(Qt::OddEvenFill); // a ring with its hole
        path.addEllipse(QRectF(0.05, 0.05, 0.9, 0.9));
        path.addEllipse(QRectF(0.4, 0.4, 0.2, 0.2));
        break;
    }
    return path;
}

} // namespace

GlyphButton::GlyphButton(Glyph glyph, QWidget* parent) : QPushButton(parent), glyph_(glyph) {
    setFocusPolicy(Qt::NoFocus);
}

void GlyphButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool down = isDown();
    PaintButtonFace(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), down, false);
    // The symbol fills half the button's shorter side, centred; pressed, it sinks a pixel.
    const qreal side = std::min(width(), height()) * 0.5;
    // For a 50 x 20 deck button, side = 10 and the symbol's box starts at (20, 5), or (20, 6) when
    // pressed.
    const QPointF origin((width() - side) / 2, (height() - side) / 2 + (down ? 1 : 0));
    QTransform place;
    place.translate(origin.x(), origin.y());
    place.scale(side, side);
    // The unit-square path is scaled by side and then moved to origin: a path point (x, y) lands
    // at origin + side * (x, y).
    const QPainterPath symbol = place.map(GlyphPath(glyph_));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 170)); // engraving shadow
    p.drawPath(symbol.translated(0, 1));
    // A glyph button is never drawn lit; only its enabled state changes the ink.
    p.setBrush(ButtonInk(isEnabled(), false));
    p.drawPath(symbol);
}

} // namespace kelvane::decks::look
