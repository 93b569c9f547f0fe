#include "common/picture_region.h"

#include <QList>
#include <QRect>

namespace kelvane {

QRegion ApplyPictureRegion(const QImage& picture, const QColor& transparent, const QRegion& start) {
    if (picture.isNull())
        return start;
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const QRgb key = transparent.rgb() & RGB_MASK;
    // A run that continues across rows covers the rest of its first row, the full rows between and the
    // start of its last row: the same pixels as the transparent spans of each row. The spans are
    // collected row by row, which is the banded, sorted order QRegion takes directly, and toggled in
    // one step. A run reaching the picture's last pixel is toggled too.
    QList<QRect> spans;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int x = 0;
        while (x < image.width()) {
            if ((row[x] & RGB_MASK) != key) {
                ++x;
                continue;
            }
            const int begin = x;
            while (x < image.width() && (row[x] & RGB_MASK) == key)
                ++x;
            spans.append(QRect(begin, y, x - begin, 1));
        }
    }
    QRegion transparentPixels;
    transparentPixels.setRects(spans.constData(), int(spans.size()));
    return start.xored(transparentPixels);
}

} // namespace kelvane
