// The tag reader against files the tests write: trailers at the edge sizes, the marker's case,
// Windows-1252 text, and the file-name fallback's ways of splitting "Artist - Title".
#include "decks/mp3_tag.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using kelvane::decks::Mp3TagInfo;
using kelvane::decks::ReadMp3Tag;

namespace {

// Fields come back space-padded to their full width, so expected values are padded the same way.
QString Padded(const QString& text, int width) {
    return text.leftJustified(width, QChar(' '));
}

// An ID3v1 trailer: the marker, then the six fields NUL-padded to their widths.
QByteArray Trailer(const QByteArray& marker, const QByteArray& title, const QByteArray& artist,
                   const QByteArray& album = {}, const QByteArray& year = {}, const QByteArray& comment = {},
                   char genre = 0) {
    // Laid out as 3 marker bytes, then title, artist and album at 30 each, year at 4, comment at
    // 30 and one genre byte: 3 + 90 + 4 + 30 + 1 = 128.
    QByteArray t = marker;
    for (auto [field, width] : {std::pair{title, 30}, {artist, 30}, {album, 30}, {year, 4}, {comment, 30}}) {
        QByteArray f = field.left(width);
        // A longer field is cut to its width and a shorter one is NUL-filled. The reader must turn
        // the NULs into spaces, as the zero-filled case expects.
        f.append(QByteArray(width - f.size(), '\0'));
        t += f;
    }
    t += genre;
    return t;
}

class Mp3Tag : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QTemporaryDir dir_;
};

// The audio bytes before the trailer are there to show that only the last 128 bytes are read.
TEST_F(Mp3Tag, ReadsATrailerAtTheEndOfTheFile) {
    const QByteArray audio(5000, '\x55');
    const QString path =
        write("x.mp3", audio + Trailer("TAG", "Great Scott", "Doc", "Flux", "1955", "Hill Valley", 17));
    Mp3TagInfo tag;
    EXPECT_TRUE(ReadMp3Tag(path, tag));
    EXPECT_EQ(tag.Title, Padded("Great Scott", 30));
    EXPECT_EQ(tag.Artist, Padded("Doc", 30));
    EXPECT_EQ(tag.Album, Padded("Flux", 30));
    EXPECT_EQ(tag.Year, "1955");
    EXPECT_EQ(tag.Comment, Padded("Hill Valley", 30));
    EXPECT_EQ(tag.Genre, QString(QChar(17)));
}

// Without a found trailer, the title and artist come from the file name "Band - Song.mp3": artist
// "Band " with its space, title "Song". The marker must be upper-case "TAG" and must start exactly
// 128 bytes from the end.
TEST_F(Mp3Tag, TrailerEdgeSizesMarkerCaseAndZeroFill) {
    const QByteArray full = Trailer("TAG", "Title", "Artist");
    struct Case {
        const char* what;
        QByteArray bytes;
        bool found;
        QString title;
    };
    const Case cases[] = {
        {"exactly 128 bytes", full, true, Padded("Title", 30)},
        {"127 bytes: too short for a trailer", full.mid(1), false, Padded("Song", 30)},
        {"lower-case marker", Trailer("tag", "Title", "Artist"), false, Padded("Song", 30)},
        {"mixed-case marker", QByteArray("x") + Trailer("TaG", "Title", "Artist"), false, Padded("Song", 30)},
        {"marker not at the end", Trailer("TAG", "Title", "Artist") + "junk", false, Padded("Song", 30)},
        {"zero-filled fields", Trailer("TAG", "", ""), true, QString(30, QChar(' '))},
        {"empty file", QByteArray(), false, Padded("Song", 30)},
    };
    for (const Case& c : cases) {
        // Each case gets its own sub-folder, so every file can share the same name and the name
        // fallback gives the same title throughout.
        QTemporaryDir sub(dir_.filePath("c_XXXXXX"));
        const QString path = sub.filePath("Band - Song.mp3");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        Mp3TagInfo tag;
        EXPECT_EQ(ReadMp3Tag(path, tag), c.found) << c.what;
        EXPECT_EQ(tag.Title, c.title) << c.what;
        if (c.found) {
            for (const QString* field : {&tag.Album, &tag.Year, &tag.Comment, &tag.Genre})
                EXPECT_EQ(field->trimmed(), "") << c.what;
        } else {
            EXPECT_EQ(tag.Artist, Padded("Band ", 30)) << c.what;
        }
    }
}

// Bytes above 0x7F, including 0x80–0x9F, which Latin-1 leaves as control codes, must be decoded as
// Windows-1252 into the characters expected below.
TEST_F(Mp3Tag, TrailerTextIsWindows1252) {
    const QString path =
        write("w.mp3", Trailer("TAG", "Caf\xE9 \x80 \x96 \x93\x99", "Bj\xF6rk", {}, {}, {}, '\xE9'));
    Mp3TagInfo tag;
    ASSERT_TRUE(ReadMp3Tag(path, tag));
    EXPECT_EQ(tag.Title, Padded(QString::fromUtf8("Café € – “™"), 30));
    EXPECT_EQ(tag.Artist, Padded(QString::fromUtf8("Björk"), 30));
    EXPECT_EQ(tag.Genre, QString::fromUtf8("é"));
}

// The name splits at the first '-'. The artist keeps its trailing space, while the title loses
// leading spaces and is cut to 30 characters. Only a ".mp3" extension is removed, in any letter
// case. An empty title after a dash leaves the old title in place.
TEST(Mp3TagFileName, SplitsArtistAndTitle) {
    struct Case {
        const char* path;
        QString artist; // null: not set, keeps the prefilled "keep"
        QString title;
    };
    const QString keep = "keep";
    const Case cases[] = {
        {"/music/Artist - Title.mp3", "Artist ", "Title"},
        {"/music/Artist-Title.mp3", "Artist", "Title"},
        {"/music/Artist -Title.mp3", "Artist ", "Title"},
        {"/music/A - B - C.MP3", "A ", "B - C"},
        {"/music/Song.wav", {}, "Song.wav"},
        {"/music/Song.Mp3", {}, "Song"},
        {"/music/Artist -.mp3", "Artist ", keep},
        {"/music/-Title.mp3", "", "Title"},
        {"/music/.mp3", {}, ""},
        {"/music/dir.mp3/Song", {}, "Song"},
        {"/music/An extremely long song name that goes on.mp3", {}, "An extremely long song name th"},
        {"/music/The Longest Artist Name Anyone Has Used - X.mp3", "The Longest Artist Name Anyone", "X"},
    };
    for (const Case& c : cases) {
        Mp3TagInfo tag;
        // Fields start as "keep" so that a field the fallback leaves alone can be told from one it
        // set to empty.
        tag.Title = Padded(keep, 30);
        tag.Artist = Padded(keep, 30);
        tag.Album = Padded(keep, 30);
        EXPECT_FALSE(ReadMp3Tag(c.path, tag)) << c.path;
        EXPECT_EQ(tag.Artist, Padded(c.artist.isNull() ? keep : c.artist, 30)) << c.path;
        EXPECT_EQ(tag.Title, Padded(c.title, 30)) << c.path;
        EXPECT_EQ(tag.Album, Padded(keep, 30)) << c.path;
        EXPECT_EQ(tag.Title.size(), 30);
        EXPECT_EQ(tag.Artist.size(), 30);
    }
}

// A bare file name with no folder sets no field, and fresh fields read as spaces at their fixed
// widths: 30, 4 and 1.
TEST(Mp3TagFileName, APathWithoutAFolderSetsNothingAndFreshFieldsReadEmpty) {
    Mp3TagInfo tag;
    EXPECT_FALSE(ReadMp3Tag("Artist - Title.mp3", tag));
    for (const QString* field : {&tag.Title, &tag.Artist, &tag.Album, &tag.Year, &tag.Comment, &tag.Genre})
        EXPECT_EQ(field->trimmed(), "");
    EXPECT_EQ(tag.Title.size(), 30);
    EXPECT_EQ(tag.Year.size(), 4);
    EXPECT_EQ(tag.Genre.size(), 1);
}

// A directory or FIFO with a song name has no trailer, yet it still gives a title from its name.
TEST_F(Mp3Tag, AFolderOrFifoNamedLikeASongHasNoTrailer) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir("old.mp3"));
    Mp3TagInfo tag;
    EXPECT_FALSE(ReadMp3Tag(dir_.filePath("old.mp3"), tag));
    EXPECT_EQ(tag.Title, Padded("old", 30));
    const QString fifo = dir_.filePath("Pipe - Dream.mp3");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Opening a FIFO for reading would block until a writer appears; the reader must skip
    // non-regular files.
    EXPECT_FALSE(ReadMp3Tag(fifo, tag)); // returns at once instead of waiting for a writer
    EXPECT_EQ(tag.Title, Padded("Dream", 30));
}

} // namespace
