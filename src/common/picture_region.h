// A window shape from a picture: the pixels of the picture's transparent colour are toggled in a
// starting region (usually the window's rectangle, which they then leave), scanning row by row.
#pragma once

#include <QColor>
#include <QImage>
#include <QRegion>

namespace kelvane {

// start XOR the pixels of picture equal to transparent (compared by red, green and blue; alpha is
// ignored). Each run of transparent pixels, which may continue from the end of one row into the
// next, is toggled once.
QRegion ApplyPictureRegion(const QImage& picture, const QColor& transparent, const QRegion& start);

} // namespace kelvane
