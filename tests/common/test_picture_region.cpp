#include "common/picture_region.h"

#include <gtest/gtest.h>

using kelvane::ApplyPictureRegion;

namespace {

// A picture from rows of characters: '.' is the transparent colour (magenta), anything else black.
QImage picture(const QStringList& rows, QImage::Format format = QImage::Format_RGB32) {
    QImage image(int(rows[0].size()), int(rows.size()), format);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, rows[y][x] == '.' ? QColor(255, 0, 255) : QColor(0, 0, 0));
    return image;
}

// The region drawn the same way: '#' inside, anything else outside.
QStringList draw(const QRegion& region, QSize size) {
    QStringList rows;
    for (int y = 0; y < size.height(); ++y) {
        QString row;
        for (int x = 0; x < size.width(); ++x)
            row += region.contains(QPoint(x, y)) ? '#' : '-';
        rows << row;
    }
    return rows;
}

} // namespace

TEST(ApplyPictureRegion, CutsTheTransparentPixelsOutOfTheWindow) {
    struct Case {
        QStringList picture;
        QStringList region;
    };
    const Case cases[] = {
        {{"xxxx", "xxxx"}, {"####", "####"}},                 // nothing transparent
        {{"..xx", "xx..", "x..x"}, {"--##", "##--", "#--#"}}, // runs ending inside rows
        {{"xx..", "....", "..xx"}, {"##--", "----", "--##"}}, // one run across three rows
        {{"x...", "...."}, {"#---", "----"}},                 // a run reaching the last pixel
        {{"....", "...."}, {"----", "----"}},
        {{".x.x", "x.x."}, {"-#-#", "#-#-"}},
    };
    const QColor magenta(255, 0, 255);
    for (const Case& c : cases) {
        const QImage image = picture(c.picture);
        const QRegion region = ApplyPictureRegion(image, magenta, QRegion(image.rect()));
        EXPECT_EQ(draw(region, image.size()), c.region) << c.picture.join('/').toStdString();
    }
}

TEST(ApplyPictureRegion, TogglesAgainstTheStartingRegion) {
    const QImage image = picture({"..xx", "xx.."});
    const QColor magenta(255, 0, 255);
    // An empty start gains exactly the transparent pixels; a partial start is toggled pixel by pixel.
    EXPECT_EQ(draw(ApplyPictureRegion(image, magenta, QRegion()), image.size()),
              (QStringList{"##--", "--##"}));
    EXPECT_EQ(draw(ApplyPictureRegion(image, magenta, QRegion(0, 0, 4, 1)), image.size()),
              (QStringList{"--##", "--##"}));
    // Another colour: nothing matches; a null picture leaves the start as it is.
    EXPECT_EQ(ApplyPictureRegion(image, Qt::white, QRegion(image.rect())), QRegion(image.rect()));
    EXPECT_EQ(ApplyPictureRegion(QImage(), magenta, QRegion(1, 2, 3, 4)), QRegion(1, 2, 3, 4));
}

TEST(ApplyPictureRegion, ComparesColourNotAlpha) {
    QImage image = picture({"..x"}, QImage::Format_ARGB32);
    image.setPixelColor(1, 0, QColor(255, 0, 255, 0)); // fully transparent magenta still matches
    EXPECT_EQ(draw(ApplyPictureRegion(image, QColor(255, 0, 255), QRegion(image.rect())), image.size()),
              QStringList{"--#"});
}
