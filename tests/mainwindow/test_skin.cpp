// The dashboard skin: drawn ahead on a thread of its own for the size the window will show at, it
// is the very picture the window would draw itself; drawn for another size, the window's size wins.
#include "mainwindow/skin.h"

#include <QImage>
#include <QSet>
#include <gtest/gtest.h>

using kelvane::mainwindow::Skin;

namespace {

QImage Drawn(Skin& skin, const QSize& size) {
    return skin.dashboard(size).toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

TEST(Skin, PreparedAheadOrNotTheDashboardIsTheSame) {
    const QSize shown(640, 480);
    Skin plain;
    const QImage expected = Drawn(plain, shown);
    ASSERT_EQ(expected.size(), shown);
    QSet<QRgb> colours; // the metal, its lines, lamps and labels: not one flat colour
    for (int y = 0; y < expected.height(); y += 7)
        for (int x = 0; x < expected.width(); x += 7)
            colours.insert(expected.pixel(x, y));
    EXPECT_GT(colours.size(), 200);

    const struct {
        const char* name;
        QSize prepared;
        int times;
    } cases[] = {
        {"prepared for the shown size", shown, 1},
        {"prepared for another size", QSize(800, 600), 1},
        {"prepared twice", shown, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Skin skin;
        for (int i = 0; i < c.times; ++i)
            skin.prepare(c.prepared);
        EXPECT_EQ(Drawn(skin, shown), expected);
        const qint64 kept = skin.dashboard(shown).cacheKey();
        EXPECT_EQ(skin.dashboard(shown).cacheKey(), kept); // kept, not drawn again
    }
    Skin unused; // a drawing never asked for is waited for at the end, not left running
    unused.prepare(QSize(320, 240));
}
