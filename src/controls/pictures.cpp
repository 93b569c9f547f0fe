/*
 * Carries pictures between a host's property bag and the controls, sets cursor pictures, renders
 * fill-and-picture surfaces on demand, and copies clipped rectangles of images through a painter.
 * The read and write helpers accept a Picture, QImage or QPixmap, while ReadImage and WriteImage
 * fold none and empty together. PictureSurface setters only mark the cache dirty, and image()
 * rebuilds it at its next call.
 */
#include "controls/pictures.h"

#include "platform/forms/property_bag.h"

#include <QCursor>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <algorithm>

namespace kelvane::controls {

namespace {

// A missing key yields an invalid variant, which matches none of the three types and gives none. A
// QPixmap becomes a bitmap Picture through its QImage.
std::optional<Picture> PictureFromVariant(const QVariant& stored) {
    const QMetaType type = stored.metaType();
    if (type == QMetaType::fromType<Picture>())
        return stored.value<Picture>();
    if (type == QMetaType::fromType<QImage>())
        return Picture{stored.value<QImage>()};
    if (type == QMetaType::fromType<QPixmap>())
        return Picture{stored.value<QPixmap>().toImage()};
    return std::nullopt;
}

} // namespace

std::optional<Picture> ReadPicture(const forms::PropertyBag& bag, const QString& key) {
    return PictureFromVariant(bag.ReadProperty(key));
}

void WritePicture(forms::PropertyBag& bag, const QString& key, const std::optional<Picture>& picture) {
    // The default "none" is a value of its own type, so an empty picture never compares equal to it.
    const QVariant none = QVariant::fromValue(std::optional<Picture>());
    QVariant value = none;
    if (picture)
        value = picture->type == Picture::Type::Bitmap ? QVariant::fromValue(picture->image)
                                                       : QVariant::fromValue(*picture);
    bag.WriteProperty(key, value, none);
}

QImage ReadImage(const forms::PropertyBag& bag, const QString& key) {
    const std::optional<Picture> picture = ReadPicture(bag, key);
    return picture ? picture->image : QImage();
}

void WriteImage(forms::PropertyBag& bag, const QString& key, const QImage& image) {
    bag.WriteProperty(key, image, QVariant::fromValue(QImage()));
}

void ShowCursorPicture(QWidget& widget, const QImage& picture) {
    if (picture.isNull())
        widget.unsetCursor();
    else
        widget.setCursor(QCursor(QPixmap::fromImage(picture)));
}

void PictureSurface::setSize(QSize size) {
    // Each side is clamped alone: (-5, 12) becomes (0, 12), an empty size, so image() gives a null
    // image. Only a real change marks the cache dirty.
    size = QSize(std::max(0, size.width()), std::max(0, size.height()));
    if (size != size_) {
        size_ = size;
        dirty_ = true;
    }
}

void PictureSurface::setFill(const QColor& colour) {
    fill_ = colour;
    dirty_ = true;
}

void PictureSurface::setPicture(const QImage& picture) {
    picture_ = picture;
    dirty_ = true;
}

const QImage& PictureSurface::image() const {
    if (dirty_) {
        if (size_.isEmpty()) {
            cache_ = QImage();
        } else {
            // The cache is rebuilt as a new image, so its cacheKey changes whenever anything was
            // set since the last call.
            cache_ = QImage(size_, QImage::Format_ARGB32_Premultiplied);
            cache_.fill(fill_);
            if (!picture_.isNull()) {
                QPainter painter(&cache_);
                painter.drawImage(QPoint(0, 0), picture_);
            }
        }
        dirty_ = false;
    }
    return cache_;
}

void CopyRect(QPainter& painter, QPoint to, const QImage& src, QRect from) {
    // from may lie partly outside src: for a 100x50 src and from (-10, 5, 30, 20), have is (0, 5,
    // 20, 20) and lands at to + (10, 0).
    const QRect have = from.intersected(src.rect());
    if (have.isEmpty())
        return;
    painter.drawImage(to + (have.topLeft() - from.topLeft()), src, have);
}

void CopyRectSkipping(QPainter& painter, QPoint to, const QImage& src, QRect from, QRgb key) {
    const QRect have = from.intersected(src.rect());
    if (have.isEmpty())
        return;
    QImage part = src.copy(have).convertToFormat(QImage::Format_ARGB32);
    // Alpha is masked off both sides, so a key 0xFF00FF00 matches a half-transparent 0x8000FF00
    // pixel.
    const QRgb keyColour = key & RGB_MASK;
    for (int y = 0; y < part.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(part.scanLine(y));
        for (int x = 0; x < part.width(); ++x)
            if ((line[x] & RGB_MASK) == keyColour)
                line[x] = 0; // transparent: the surface keeps its pixel
    }
    // SourceOver makes the zeroed pixels leave the destination alone even if the caller set
    // Source; save and restore give the caller its mode back.
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(to + (have.topLeft() - from.topLeft()), part);
    painter.restore();
}

} // namespace kelvane::controls
