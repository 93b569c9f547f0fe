// A picture of one colour, the skinned controls' tests' plainest skin: where it shows is plain to see.
#pragma once

#include <QColor>
#include <QImage>

namespace kelvane::controls::test {

inline QImage solid(int w, int h, QColor c) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

} // namespace kelvane::controls::test
