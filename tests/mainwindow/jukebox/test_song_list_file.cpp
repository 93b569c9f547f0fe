#include "mainwindow/jukebox/song_list_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kelvane;

namespace {
QByteArray readAll(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

TEST(SongListFile, LoaderFieldRules) {
    struct Case {
        QByteArray text;
        QStringList entries;
    };
    const Case cases[] = {
        {"\"/m/a.mp3\"\r\n\"/m/b.mp3\"\r\n", {"/m/a.mp3", "/m/b.mp3"}},
        {"/m/a.mp3\n/m/b.mp3", {"/m/a.mp3", "/m/b.mp3"}}, // hand-made, unquoted
        {"/m/one, two.mp3\r\n", {"/m/one", "two.mp3"}},   // an unquoted comma splits
        {"\"/m/one, two.mp3\"\r\n", {"/m/one, two.mp3"}}, // a quoted comma stays
        {"   \"/m/a.mp3\"  junk,\"/m/b.mp3\"", {"/m/a.mp3", "/m/b.mp3"}},
        {"/m/a.mp3   \r\n", {"/m/a.mp3"}},                                  // trailing blanks dropped
        {"\r\n\r\n\"/m/a.mp3\"\r\n\r\n", {"/m/a.mp3"}},                     // blank lines skipped
        {"\"/m/say \"\"hi\"\".mp3\"\r\n", {"/m/say \"hi\".mp3"}},           // a doubled quote is one quote
        {"\"/m/open.mp3\r\n\"/m/b.mp3\"\r\n", {"/m/open.mp3", "/m/b.mp3"}}, // unterminated quote
        {"/m/a.mp3\r/m/b.mp3\r", {"/m/a.mp3", "/m/b.mp3"}},
        {"", {}},
        {QByteArray("\0\xff\xfe,\0\x01\"", 7), {}}, // binary: nothing crashes, NULs are no path
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseSongList(c.text), c.entries) << c.text.toStdString();
}

TEST(SongListFile, SaveWritesQuotedLinesAndLoadAppends) {
    QTemporaryDir dir;
    const QString path = dir.filePath("mix.Klvn");
    const QStringList entries = {"/music/a b.mp3", "/music/c,d.wav", "/m/\"quoted\".mp3", "/m/é.mp3"};
    QString error;
    ASSERT_TRUE(saveSongList(path, entries, &error)) << error.toStdString();
    EXPECT_EQ(readAll(path),
              QByteArray("\"/music/a b.mp3\"\r\n\"/music/c,d.wav\"\r\n\"/m/\"\"quoted\"\".mp3\"\r\n"
                         "\"/m/\xc3\xa9.mp3\"\r\n"));

    QStringList playlist = {"/already/here.mp3"};
    ASSERT_TRUE(loadSongList(path, &playlist, &error));
    ASSERT_TRUE(loadSongList(path, &playlist, &error));
    EXPECT_EQ(playlist, QStringList{"/already/here.mp3"} + entries + entries);
}

TEST(SongListFile, EmptyPlaylistGivesAnEmptyFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("empty.Klvn");
    QString error;
    ASSERT_TRUE(saveSongList(path, {}, &error));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(readAll(path), QByteArray());
}

TEST(SongListFile, RefusalsLoseNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath("keep.Klvn");
    writeAll(path, "\"/old.mp3\"\r\n");
    QString error;
    EXPECT_FALSE(saveSongList(path, {"/a.mp3", "/bad\nname.mp3"}, &error));
    EXPECT_TRUE(error.contains("line break"));
    EXPECT_EQ(readAll(path), QByteArray("\"/old.mp3\"\r\n")); // the old file is untouched

    error.clear();
    EXPECT_FALSE(saveSongList(dir.filePath("no/such/folder/x.Klvn"), {"/a.mp3"}, &error));
    EXPECT_FALSE(error.isEmpty());

    QStringList playlist = {"/kept.mp3"};
    EXPECT_FALSE(loadSongList(dir.filePath("missing.Klvn"), &playlist, &error));
    EXPECT_EQ(playlist, QStringList{"/kept.mp3"});
}

TEST(SongListFile, PlainListIsOneLinePerEntry) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Registry.dat");
    QString error;
    ASSERT_TRUE(savePlainList(path, {"/a.mp3", "/b c.mp3", "/d,\"e\".mp3"}, &error));
    EXPECT_EQ(readAll(path), QByteArray("/a.mp3\r\n/b c.mp3\r\n/d,\"e\".mp3\r\n"));
    ASSERT_TRUE(savePlainList(path, {}, &error));
    EXPECT_EQ(readAll(path), QByteArray());
}
