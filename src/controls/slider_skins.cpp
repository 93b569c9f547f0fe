// Skin pictures of the main window's two track bars, bundled as resources of kelvane_controls.
#include "controls/slider_skins.h"

#include <QColor>
#include <QImageReader>
#include <QString>

namespace kelvane::controls {

namespace {

// Read as the PNG files they are: left to find the format itself, Qt's reader would load every
// image-format plugin to ask each of them first.
QImage picture(const char* name) {
    QImageReader reader(QStringLiteral(":/controls/") + QString::fromLatin1(name), "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace

forms::PropertyBag TimeSliderProperties() {
    forms::PropertyBag bag;
    bag.WriteProperty(QStringLiteral("PictureProgress"), picture("timeslider_progress.png"));
    bag.WriteProperty(QStringLiteral("Bar"), picture("timeslider_bar.png"));
    bag.WriteProperty(QStringLiteral("BarOver"), picture("timeslider_bar_over.png"));
    bag.WriteProperty(QStringLiteral("BarDown"), picture("timeslider_bar_down.png"));
    bag.WriteProperty(QStringLiteral("BackColor"), QColor(Qt::black));
    bag.WriteProperty(QStringLiteral("Position"), 1);
    return bag;
}

forms::PropertyBag Slider1Properties() {
    forms::PropertyBag bag;
    bag.WriteProperty(QStringLiteral("Bar"), picture("balance_bar.png"));
    bag.WriteProperty(QStringLiteral("BarOver"), picture("balance_bar_over.png"));
    bag.WriteProperty(QStringLiteral("BarDown"), picture("balance_bar_down.png"));
    bag.WriteProperty(QStringLiteral("BackColor"), QColor(Qt::black));
    bag.WriteProperty(QStringLiteral("Value"), 50);
    bag.WriteProperty(QStringLiteral("Position"), 1);
    return bag;
}

} // namespace kelvane::controls
