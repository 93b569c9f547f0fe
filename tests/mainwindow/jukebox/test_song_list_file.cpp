/*
 * Tests the song-list file routines: parseSongList turns raw bytes into entries, saveSongList and
 * savePlainList write a list out, and loadSongList appends a file's entries to an existing
 * playlist. The tables pin the loader's field rules for quotes, commas, blanks and every line-end
 * style. Other tests check what save writes, that a refused save or load changes nothing, and that
 * names survive a round trip byte for byte. The last test points LOAD at empty, truncated, random,
 * huge, FIFO, looping-link, unreadable and missing files and checks each result and error text.
 */
#include "mainwindow/jukebox/song_list_file.h"
#include "platform/files/native_path.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <random>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kelvane;

namespace {
// Uses EXPECT rather than ASSERT because gtest's ASSERT macros need a void function; on a failed
// open the test is marked failed and an empty array comes back.
QByteArray readAll(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}
// ASSERT here returns only from this helper, so a failed open leaves the file unwritten and the
// calling test carries on.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

// Each case is the raw bytes of a file and the entries the parser must give, in order.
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
        {"\"/m/a.mp3\"\r\"/m/b.mp3\"\r", {"/m/a.mp3", "/m/b.mp3"}},   // CR line ends
        {"\"/m/a.mp3\"\n\r\n\"/m/b.mp3\"", {"/m/a.mp3", "/m/b.mp3"}}, // mixed, no last end
        {"\"/m/x\"\"\"\"y.mp3\"", {"/m/x\"\"y.mp3"}},                 // two doubled quotes
        {"\"/m/end\"\"\r\n", {"/m/end\""}},                           // a doubled quote at the end
        {"\"\"\r\n,,\r\n  ,\"/m/a.mp3\"", {"/m/a.mp3"}},              // empty fields skipped
        {"\"/m/latin1-\xe9\xe8.mp3\"\r\n",
         {kelvane::files::PathFromNative("/m/latin1-\xe9\xe8.mp3")}}, // the name's own bytes
        {"\"\xef\xbb\xbf\"\r\n\xef\xbb\xbfsong.mp3\r\n",              // a byte-order mark is part of a name
         {QString(QChar(0xFEFF)), QChar(0xFEFF) + QString("song.mp3")}},
    };
    // The bytes are streamed on failure so the failing case can be told apart.
    for (const Case& c : cases)
        EXPECT_EQ(parseSongList(c.text), c.entries) << c.text.toStdString();
}

TEST(SongListFile, SaveWritesQuotedLinesAndLoadAppends) {
    QTemporaryDir dir;
    const QString path = dir.filePath("mix.Klvn");
    const QStringList entries = {"/music/a b.mp3", "/music/c,d.wav", "/m/\"quoted\".mp3", "/m/é.mp3"};
    QString error;
    ASSERT_TRUE(saveSongList(path, entries, &error)) << error.toStdString();
    // Every entry is quoted, an inner quote is doubled, each line ends in CR LF, and é goes out as
    // its two UTF-8 bytes.
    EXPECT_EQ(readAll(path),
              QByteArray("\"/music/a b.mp3\"\r\n\"/music/c,d.wav\"\r\n\"/m/\"\"quoted\"\".mp3\"\r\n"
                         "\"/m/\xc3\xa9.mp3\"\r\n"));

    // Loading twice shows that load appends after what is already there and never replaces it.
    QStringList playlist = {"/already/here.mp3"};
    ASSERT_TRUE(loadSongList(path, &playlist, &error));
    ASSERT_TRUE(loadSongList(path, &playlist, &error));
    EXPECT_EQ(playlist, QStringList{"/already/here.mp3"} + entries + entries);
}

TEST(SongListFile, EmptyPlaylistGivesAnEmptyFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("empty.Klvn");
    QString error;
    // An empty list still creates the file, with zero bytes in it.
    ASSERT_TRUE(saveSongList(path, {}, &error));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(readAll(path), QByteArray());
}

TEST(SongListFile, RefusalsLoseNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath("keep.Klvn");
    writeAll(path, "\"/old.mp3\"\r\n");
    QString error;
    // The entry with a newline makes the whole save fail, and the earlier file keeps its old
    // bytes.
    EXPECT_FALSE(saveSongList(path, {"/a.mp3", "/bad\nname.mp3"}, &error));
    EXPECT_TRUE(error.contains("line break"));
    EXPECT_EQ(readAll(path), QByteArray("\"/old.mp3\"\r\n")); // the old file is untouched

    error.clear();
    EXPECT_FALSE(saveSongList(dir.filePath("no/such/folder/x.Klvn"), {"/a.mp3"}, &error));
    EXPECT_FALSE(error.isEmpty());

    QStringList playlist = {"/kept.mp3"};
    // A failed load leaves the playlist as it was.
    EXPECT_FALSE(loadSongList(dir.filePath("missing.Klvn"), &playlist, &error));
    EXPECT_EQ(playlist, QStringList{"/kept.mp3"});
}

TEST(SongListFile, PlainListIsOneLinePerEntry) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Registry.dat");
    QString error;
    ASSERT_TRUE(savePlainList(path, {"/a.mp3", "/b c.mp3", "/d,\"e\".mp3"}, &error));
    // The plain list is neither quoted nor escaped: commas and quotes go out as they stand, one CR
    // LF per entry.
    EXPECT_EQ(readAll(path), QByteArray("/a.mp3\r\n/b c.mp3\r\n/d,\"e\".mp3\r\n"));
    ASSERT_TRUE(savePlainList(path, {}, &error));
    EXPECT_EQ(readAll(path), QByteArray());
}

// A name goes out as the bytes it came in as, through SAVE and LOAD and into "Registry.dat": one
// that is not UTF-8, and one that is or begins with a byte-order mark.
TEST(SongListFile, NamesComeBackByteForByte) {
    QTemporaryDir dir;
    const QByteArray bytes =
        "\"/m/latin1-\xe9\xe8.mp3\"\r\n\"/m/\xff\xfe, odd.mp3\"\r\n\"/m/ok-\xc3\xa9.mp3\"\r\n"
        "\"\xef\xbb\xbf\"\r\n\"\xef\xbb\xbfsong.mp3\"\r\n";
    // Five lines give five entries; the second keeps its bytes 0xFF 0xFE and its comma, which sits
    // inside quotes.
    const QStringList entries = parseSongList(bytes);
    ASSERT_EQ(entries.size(), 5);
    EXPECT_EQ(kelvane::files::DisplayPath(entries[0]), QString::fromUtf8("/m/latin1-\xc3\xa9\xc3\xa8.mp3"));
    EXPECT_EQ(entries[2], QString::fromUtf8("/m/ok-\xc3\xa9.mp3"));
    QString error;
    ASSERT_TRUE(saveSongList(dir.filePath("out.Klvn"), entries, &error)) << error.toStdString();
    // Saving the parsed entries writes back exactly the bytes that were parsed.
    EXPECT_EQ(readAll(dir.filePath("out.Klvn")), bytes);
    QStringList loaded;
    ASSERT_TRUE(loadSongList(dir.filePath("out.Klvn"), &loaded, &error)) << error.toStdString();
    EXPECT_EQ(loaded, entries);
    ASSERT_TRUE(savePlainList(dir.filePath("Registry.dat"), entries, &error));
    // The same names in the plain list, unquoted, with their bytes unchanged.
    EXPECT_EQ(readAll(dir.filePath("Registry.dat")),
              QByteArray("/m/latin1-\xe9\xe8.mp3\r\n/m/\xff\xfe, odd.mp3\r\n/m/ok-\xc3\xa9.mp3\r\n"
                         "\xef\xbb\xbf\r\n\xef\xbb\xbfsong.mp3\r\n"));
}

// Awkward files LOAD may be pointed at: each loads what it holds, or is refused with its reason;
// none crashes or hangs.
TEST(SongListFile, AwkwardFilesLoadWhatTheyHoldOrSayWhyNot) {
    QTemporaryDir dir;
    // The directory is opened up to 0755 so that a process reading as nobody can still reach the
    // locked file inside it.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    // A fixed seed makes the noise the same bytes on every run.
    std::mt19937 random(10);
    QByteArray noise(64 * 1024, '\0');
    for (auto& b : noise)
        b = char(random());
    QByteArray crOnly;
    // 20000 quoted entries, each ended by a lone CR with no LF.
    for (int i = 0; i < 20000; ++i)
        crOnly += "\"/music/song " + QByteArray::number(i) + ".mp3\"\r";
    // 5 << 20 is 5,242,880 'h' bytes, so the path plus "/music/" and ".mp3" is 5,242,891 bytes on
    // one unquoted line.
    const QByteArray hugePath = "/music/" + QByteArray(5 << 20, 'h') + ".mp3";

    writeAll(dir.filePath("zero.Klvn"), {});
    writeAll(dir.filePath("truncated.Klvn"), "\"/m/a.mp3\"\r\n\"/m/b.m");
    writeAll(dir.filePath("random.Klvn"), noise);
    writeAll(dir.filePath("cr.Klvn"), crOnly);
    writeAll(dir.filePath("huge.Klvn"), hugePath + "\r\n\"/m/after.mp3\"\r\n");
    writeAll(dir.filePath("names.Klvn"), "\"/m/a, \"\"b\"\".mp3\"\r\n/m/c, d.mp3\r\n");
    // Reading a FIFO with no writer would block, so load has to refuse it before reading.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe.Klvn")).constData(), 0644), 0);
    // The two links point at each other, so opening either fails with the system's loop error.
    ASSERT_EQ(::symlink("loop2.Klvn", QFile::encodeName(dir.filePath("loop1.Klvn")).constData()), 0);
    ASSERT_EQ(::symlink("loop1.Klvn", QFile::encodeName(dir.filePath("loop2.Klvn")).constData()), 0);
    writeAll(dir.filePath("locked.Klvn"), "\"/m/a.mp3\"\r\n");
    // Mode 0 denies reading to every user but root, hence the switch to nobody below.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.filePath("locked.Klvn")).constData(), 0), 0);

    const struct {
        const char* name;
        // -1 skips the count check, used for the random bytes.
        qsizetype entries; // -1: whatever the bytes give
        QString reason;    // empty: loaded
        QString first;
    } cases[] = {
        {"zero.Klvn", 0, {}, {}},
        {"truncated.Klvn", 2, {}, "/m/a.mp3"}, // the cut line is an unterminated quote
        {"random.Klvn", -1, {}, {}},
        {"cr.Klvn", 20000, {}, "/music/song 0.mp3"},
        {"huge.Klvn", 2, {}, QString::fromLatin1(hugePath)},
        {"names.Klvn", 3, {}, "/m/a, \"b\".mp3"},
        {"pipe.Klvn", 0, "it is not a regular file", {}},
        {"loop1.Klvn", 0, "Too many levels of symbolic links", {}},
        {"locked.Klvn", 0, "Permission denied", {}},
        {"missing.Klvn", 0, "No such file or directory", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Root reads any file: the locked one is read as nobody (this thread's file access only).
        const bool asNobody = ::geteuid() == 0 && QByteArray(c.name) == "locked.Klvn";
        // setfsuid changes only the filesystem uid of this thread, and it is set back to 0
        // straight after the load.
        if (asNobody)
            ::setfsuid(65534);
        QStringList entries = {"/kept.mp3"};
        QString error;
        const bool ok = loadSongList(dir.filePath(QLatin1String(c.name)), &entries, &error);
        if (asNobody)
            ::setfsuid(0);
        // Success is expected exactly when the case gives no reason, and the error text must equal
        // that reason, staying empty on success.
        EXPECT_EQ(ok, c.reason.isEmpty());
        EXPECT_EQ(error, c.reason);
        // Whether the load succeeded or failed, the entry that was there before stays first.
        EXPECT_EQ(entries.first(), "/kept.mp3");
        if (c.entries >= 0) {
            EXPECT_EQ(entries.size() - 1, c.entries);
        }
        // The first loaded entry is checked only when the case names one and something was
        // appended.
        if (!c.first.isEmpty() && entries.size() > 1) {
            EXPECT_EQ(entries[1], c.first);
        }
    }
}
