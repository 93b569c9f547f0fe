// The dashboard skin: drawn ahead on a thread of its own for the size the window will show at, it
// is the very picture the window would draw itself; drawn for another size, the window's size wins.
// Kept in a cache folder, it is read back bit for bit, and anything wrong there only means drawing.
#include "mainwindow/skin.h"

#include <QFile>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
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

namespace {

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

} // namespace

// The cache folder keeps each size drawn: a later skin reads it instead of drawing, and what it
// reads is the drawing bit for bit; an entry that does not fit is drawn again and written anew.
TEST(Skin, TheCacheFolderGivesTheSamePictureOrADrawingAgain) {
    const QSize shown(640, 480);
    Skin plain;
    const QImage expected = Drawn(plain, shown);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = Skin::CacheFile(dir.path(), shown);
    {
        Skin first(dir.path());
        EXPECT_EQ(Drawn(first, shown), expected);
    } // its entry is written by the time it ends
    const QByteArray entry = ReadAll(file);
    ASSERT_GT(entry.size(), expected.sizeInBytes());
    {
        Skin second(dir.path());
        EXPECT_EQ(Drawn(second, shown), expected);
    }
    EXPECT_EQ(ReadAll(file), entry);

    // Read, not drawn: one pixel changed in the entry shows.
    QByteArray marked = entry;
    marked[marked.size() - 4] = char(marked[marked.size() - 4] ^ 0x55); // the last pixel's blue
    WriteAll(file, marked);
    {
        Skin reading(dir.path());
        EXPECT_NE(Drawn(reading, shown), expected);
    }

    QByteArray otherKey = entry;
    otherKey[30] = char(otherKey[30] ^ 1); // in the key: another SVG or other fonts
    QByteArray otherSize = entry;
    otherSize[12] = char(otherSize[12] + 1); // the width
    const struct {
        const char* name;
        QByteArray bytes;
    } damaged[] = {
        {"truncated", entry.left(entry.size() - 100)},
        {"only part of the header", entry.left(20)},
        {"empty", QByteArray()},
        {"drawn from another key", otherKey},
        {"for another size", otherSize},
        {"longer", entry + QByteArray(16, '\0')},
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.name);
        WriteAll(file, d.bytes);
        {
            Skin skin(dir.path());
            EXPECT_EQ(Drawn(skin, shown), expected);
        }
        EXPECT_EQ(ReadAll(file), entry); // drawn again and written anew
    }

    // A folder that cannot be made (a file stands in its way): drawn, and nothing else happens.
    WriteAll(dir.filePath(QStringLiteral("blocked")), "not a folder");
    const QString blocked = dir.filePath(QStringLiteral("blocked/cache"));
    {
        Skin skin(blocked);
        EXPECT_EQ(Drawn(skin, shown), expected);
    }
    EXPECT_FALSE(QFile::exists(Skin::CacheFile(blocked, shown)));
}
