// Painting of the dashboard plates behind the time machine's controls.
#include "timetravel/circuit_plate.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace kelvane::timetravel {

CircuitPlate::CircuitPlate(QWidget* parent, const QRect& design, QColor rim)
    : QWidget(parent), design_(design), rim_(rim) {
    // Mouse events pass through the plate to whatever lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CircuitPlate::paintEvent(QPaintEvent*) {
    // An empty design rectangle would make the scale factors divide by zero.
    if (design_.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Scaling first means the translate below is in design units. For a design 200 wide shown 400
    // wide, the factor is 2, and a point 10 design pixels right of design_.left() lands at widget
    // x 20.
    p.scale(double(width()) / design_.width(), double(height()) / design_.height());
    p.translate(-design_.topLeft());

    // The plate: brushed dark steel, a bevel, the row's colour as its rim.
    const QRectF plate = QRectF(design_).adjusted(1, 1, -1, -1);
    QLinearGradient steel(plate.topLeft(), plate.bottomLeft());
    steel.setColorAt(0, QColor(0x4a, 0x4f, 0x57));
    steel.setColorAt(0.15, QColor(0x34, 0x38, 0x3e));
    steel.setColorAt(0.85, QColor(0x26, 0x29, 0x2e));
    steel.setColorAt(1, QColor(0x1a, 0x1c, 0x20));
    p.setPen(QPen(rim_, 2));
    p.setBrush(steel);
    p.drawRoundedRect(plate, 6, 6);
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(plate.adjusted(3, 3, -3, -3), 4, 4);
    // Screws in the corners.
    for (const QPointF& c : {plate.topLeft() + QPointF(8, 8), plate.topRight() + QPointF(-8, 8),
                             plate.bottomLeft() + QPointF(8, -8), plate.bottomRight() + QPointF(-8, -8)}) {
        // The gradient centre is offset up and left, and its radius 4 exceeds the head's radius 3,
        // so the highlight sits off-centre.
        QRadialGradient head(c - QPointF(1, 1), 4);
        head.setColorAt(0, QColor(0xe0, 0xe3, 0xe6));
        head.setColorAt(1, QColor(0x40, 0x44, 0x48));
        p.setPen(Qt::NoPen);
        p.setBrush(head);
        p.drawEllipse(c, 3, 3);
    }

    // Items paint in the order they were added, so later ones cover earlier ones.
    for (const Item& item : items_) {
        QFont font(QStringLiteral("DejaVu Sans"));
        // The size is truncated and kept at least 1, because setPixelSize ignores non-positive
        // sizes. Windows carry 0 but never use the font.
        font.setPixelSize(std::max(1, static_cast<int>(item.pixelSize)));
        font.setBold(true);
        // Spacing is 18% of the size, for example 1.8 pixels at size 10.
        font.setLetterSpacing(QFont::AbsoluteSpacing, item.pixelSize * 0.18);
        switch (item.kind) {
        case Item::Kind::Window: {
            // Dark glass, sunk into the plate.
            QLinearGradient glass(item.rect.topLeft(), item.rect.bottomLeft());
            glass.setColorAt(0, QColor(0x0c, 0x0d, 0x0f));
            glass.setColorAt(1, QColor(0x03, 0x03, 0x04));
            p.setPen(QPen(QColor(0, 0, 0), 1.5));
            p.setBrush(glass);
            p.drawRoundedRect(item.rect, 3, 3);
            p.setPen(QPen(QColor(255, 255, 255, 50), 1));
            p.setBrush(Qt::NoBrush);
            // A pale line just below the glass, inset 2 pixels at each end.
            p.drawLine(item.rect.bottomLeft() + QPointF(2, 1), item.rect.bottomRight() + QPointF(-2, 1));
            break;
        }
        case Item::Kind::Caption:
            p.setFont(font);
            p.setPen(item.colour);
            p.drawText(item.rect, Qt::AlignCenter, item.text);
            break;
        case Item::Kind::Tag: {
            // The row's name on a painted strip, dark letters on the row's colour.
            p.setPen(Qt::NoPen);
            p.setBrush(item.colour);
            p.drawRoundedRect(item.rect, 2, 2);
            p.setFont(font);
            // The letters use a fixed dark colour, while item.colour fills the strip.
            p.setPen(QColor(0x10, 0x10, 0x10));
            p.drawText(item.rect, Qt::AlignCenter, item.text);
            break;
        }
        }
    }
}

} // namespace kelvane::timetravel
