// Pictures as the skinned controls take them from their host and draw them: the picture type, its
// place in the host's property bag, the cursor picture, a drawing surface with a fill colour and a
// picture, and the two copies the controls draw with (a plain rectangle copy, and one that leaves a
// key colour out). Pictures are never scaled by these copies.
#pragma once

#include <QColor>
#include <QImage>
#include <QMetaType>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

class QPainter;
class QWidget;

namespace kelvane::forms {
class PropertyBag;
}

namespace kelvane::controls {

// A bitmap, or an icon (drawn through its own transparency and stretched to the size it is given). A
// null image is an empty picture; a control that tells "no picture" from "an empty picture" holds a
// std::optional<Picture>.
struct Picture {
    enum class Type { Bitmap = 1, Icon = 3 };

    QImage image;
    Type type = Type::Bitmap;

    static Picture Icon(QImage icon) { return {std::move(icon), Type::Icon}; }
    bool isEmpty() const { return image.isNull(); }
    friend bool operator==(const Picture&, const Picture&) = default;
};

// The picture stored under key: a bitmap for a stored QImage or QPixmap, the Picture itself for a
// stored Picture; none when nothing is stored or the stored value is no picture.
std::optional<Picture> ReadPicture(const forms::PropertyBag& bag, const QString& key);
// Stores the picture, an empty one included (bitmaps as QImage); none is the default and is not stored.
void WritePicture(forms::PropertyBag& bag, const QString& key, const std::optional<Picture>& picture);

// For a picture where none and empty are one: the stored picture's image (null for none), and the
// image stored unless it is null.
QImage ReadImage(const forms::PropertyBag& bag, const QString& key);
void WriteImage(forms::PropertyBag& bag, const QString& key, const QImage& image);

// Shows the picture as the widget's cursor; a null picture restores the normal cursor.
void ShowCursorPicture(QWidget& widget, const QImage& picture);

// One of a control's drawing surfaces: a size, a fill colour and a picture drawn over the fill at the
// top-left corner, never scaled. The rendered image is kept until something changes.
class PictureSurface {
public:
    QSize size() const { return size_; }
    QColor fill() const { return fill_; }
    const QImage& picture() const { return picture_; }

    // Negative sizes count as 0.
    void setSize(QSize size);
    void setFill(const QColor& colour);
    void setPicture(const QImage& picture);
    void fitToPicture() { setSize(picture_.size()); }

    // The fill with the picture over it; null while the size is empty.
    const QImage& image() const;

private:
    QSize size_;
    QColor fill_;
    QImage picture_;
    mutable QImage cache_;
    mutable bool dirty_ = true;
};

// Copies the rectangle from of src to `to` through the painter; only the part of the rectangle that
// lies inside src is copied.
void CopyRect(QPainter& painter, QPoint to, const QImage& src, QRect from);

// The same copy, pixel by pixel, leaving out every pixel whose colour is key (its alpha is not
// compared): the surface keeps what it had there.
void CopyRectSkipping(QPainter& painter, QPoint to, const QImage& src, QRect from, QRgb key);

} // namespace kelvane::controls

Q_DECLARE_METATYPE(kelvane::controls::Picture)
