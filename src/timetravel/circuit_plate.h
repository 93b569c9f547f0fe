// A plate of the time machine's dashboard painted behind its controls: dark metal with a coloured
// rim, dark glass windows where the readouts sit, engraved captions and coloured name tags. Every
// item is given in design pixels on the 1022 x 770 canvas; the plate paints itself scaled to the
// size the layout scaler gives it.
#pragma once

#include <QColor>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <vector>

namespace kelvane::timetravel {

class CircuitPlate : public QWidget {
public:
    struct Item {
        enum class Kind { Window, Caption, Tag };
        Kind kind;
        QRectF rect; // design pixels on the canvas
        QString text;
        QColor colour;
        qreal pixelSize = 10;
    };

    CircuitPlate(QWidget* parent, const QRect& design, QColor rim);
    void addWindow(const QRectF& rect) { items_.push_back({Item::Kind::Window, rect, {}, {}, 0}); }
    void addCaption(const QRectF& rect, const QString& text, QColor colour, qreal pixelSize = 10) {
        items_.push_back({Item::Kind::Caption, rect, text, colour, pixelSize});
    }
    void addTag(const QRectF& rect, const QString& text, QColor colour, qreal pixelSize = 11) {
        items_.push_back({Item::Kind::Tag, rect, text, colour, pixelSize});
    }
    const QRect& design() const { return design_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect design_;
    QColor rim_;
    std::vector<Item> items_;
};

} // namespace kelvane::timetravel
