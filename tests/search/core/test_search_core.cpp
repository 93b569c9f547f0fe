// The search without widgets, on trees the tests build: which names match, what the trailers give,
// the walk's order as the exact bytes of "Registry1.dat", what the walk leaves alone (folder links
// and their loops, FIFOs, other file systems, folders it may not read), the size text and which file
// systems count as drives.
#include "platform/files/native_path.h"
#include "search/core/music_search.h"
#include "search/core/volumes.h"
#include "support/as_nobody.h"
#include "support/folder_tree.h"
#include "support/split_walk_recording.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kelvane::search {
namespace {

// An ID3v1 trailer: "TAG", a title and an artist given as their 30 bytes, the rest NULs.
QByteArray Trailer(const QByteArray& title, const QByteArray& artist, const QByteArray& marker = "TAG") {
    auto field = [](QByteArray f) {
        f.truncate(30);
        return f + QByteArray(30 - f.size(), '\0');
    };
    QByteArray t = marker + field(title) + field(artist);
    return t + QByteArray(128 - t.size(), '\0');
}

class SearchCore : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Names that are not UTF-8 and trees deeper than a path are beyond QDir's removal.
    void TearDown() override { EXPECT_TRUE(kelvane::testing::RemoveTree(root())); }

    // A file of the tree (native name bytes, folders made as needed).
    void file(const QByteArray& relative, const QByteArray& bytes = QByteArray(200, 'x')) {
        const QByteArray path = root() + '/' + relative;
        const QByteArray folder = path.left(path.lastIndexOf('/'));
        QDir().mkpath(files::PathFromNative(folder));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << path.constData();
        ASSERT_EQ(::write(fd, bytes.constData(), std::size_t(bytes.size())), bytes.size());
        ::close(fd);
    }
    QByteArray root() const { return files::NativePath(dir.path()); }
    QString rootPath() const { return dir.path(); }

    QTemporaryDir dir;
};

TEST(SearchMatch, NameEndsWithTheTypeLetterCaseCountingAndNoDot) {
    struct Row {
        const char* type;
        const char* name;
        bool matches;
    };
    const Row rows[] = {
        {"mp3", "song.mp3", true}, {"mp3", "SONG.MP3", false},     {"mp3", "xmp3", true},
        {"mp3", "mp3", true},      {"mp3", "song.mp3.txt", false}, {"mid", "a.mid", true},
        {"mid", "a.midi", false},  {"midi", "a.midi", true},       {"cda", "Track01.cda", true},
        {"wma", "x.wma", true},    {"wmv", "x.wmv", true},         {"wav", "x.WAV", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(MatchesSearchType(r.name, r.type), r.matches) << r.type << " " << r.name;
}

TEST_F(SearchCore, TitleAndArtistFollowTheTrailerRules) {
    struct Row {
        const char* name;
        QByteArray bytes;
        QString title, artist;
    };
    const QByteArray audio(1000, '\x55');
    const QByteArray spaces(30, ' ');
    const std::vector<Row> rows = {
        {"a tagged.mp3", audio + Trailer("Great Scott", "Doc"), "Great Scott", "Doc"},
        {"b no trailer.mp3", audio, "Unknown", "Unknown"},
        {"c short.mp3", QByteArray(127, 'T'), "Unknown", "Unknown"},
        {"d exactly a trailer.mp3", Trailer("Only", "Tag"), "Only", "Tag"},
        {"e lower case marker.mp3", audio + Trailer("x", "y", "tag"), "Unknown", "Unknown"},
        {"f blank title.mp3", audio + Trailer(spaces, "Marty"), "Unknown", "Marty"},
        {"g zero title.mp3", audio + Trailer(QByteArray(30, '\0'), "Marty"), "", "Marty"},
        // Trailing spaces stay; text ends at the first zero byte.
        {"h padded.mp3", audio + Trailer("Flux" + QByteArray(26, ' '), QByteArray("Em\0mett", 7)),
         "Flux" + QString(26, ' '), "Em"},
        {"i windows-1252.mp3", audio + Trailer("Caf\xe9 \x80", "\x93Q\x94"), QString::fromUtf8("Café €"),
         QString::fromUtf8("“Q”")},
        {"j empty.mp3", QByteArray(), "Unknown", "Unknown"},
    };
    for (const Row& r : rows)
        file(r.name, r.bytes);
    const SearchOutcome found = RunSearch(rootPath(), "mp3");
    ASSERT_EQ(found.end, WalkEnd::Done);
    ASSERT_EQ(found.FoundNames.size(), qsizetype(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(found.FoundNames[qsizetype(i)], rows[i].name);
        EXPECT_EQ(found.SearchResults[i].Title, rows[i].title);
        EXPECT_EQ(found.SearchResults[i].Artist, rows[i].artist);
        EXPECT_EQ(found.SearchResults[i].FolderPath, rootPath() + '/');
        EXPECT_EQ(found.SearchResults[i].Size, rows[i].bytes.size());
    }
}

TEST_F(SearchCore, WalkGoesIntoSortedSubFoldersFirstAndRecordsThePathsOwnBytes) {
    file("a.mp3");
    file("zmp3");
    file("SONG.MP3");
    file("notes.txt");
    file("caf\xe9.mp3");          // not UTF-8
    file("line\nbreak.mp3");      // kept in the list, not in the record
    file("\xef\xbb\xbfsong.mp3"); // a byte-order mark is part of the name
    file("\xef\xbb\xbf/g.mp3");
    file("X/b.mp3");
    file("X/Y/c.mp3");
    file("X/Y/skip.wav");
    file(".hidden/d.mp3"); // hidden entries are searched
    file("B/e.mp3");
    file("B/.f.mp3");
    file("empty/none.txt");
    // A size past 4 GiB (sparse), with its trailer at the end.
    {
        const QByteArray big = root() + "/big.mp3";
        const int fd = ::open(big.constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        const off_t size = off_t(5) << 30;
        const QByteArray t = Trailer("Big", "One");
        ASSERT_EQ(::pwrite(fd, t.constData(), 128, size - 128), 128);
        ::close(fd);
    }

    const SearchOutcome found = RunSearch(rootPath(), "mp3");
    ASSERT_EQ(found.end, WalkEnd::Done);
    const QByteArray r = root();
    const QByteArray expected = r + "/.hidden/d.mp3\r\n" + r + "/B/.f.mp3\r\n" + r + "/B/e.mp3\r\n" + r +
                                "/X/Y/c.mp3\r\n" + r + "/X/b.mp3\r\n" + r + "/\xef\xbb\xbf/g.mp3\r\n" + r +
                                "/a.mp3\r\n" + r + "/big.mp3\r\n" + r + "/caf\xe9.mp3\r\n" + r + "/zmp3\r\n" +
                                r + "/\xef\xbb\xbfsong.mp3\r\n";
    const QString program = dir.filePath("program");
    ASSERT_TRUE(QDir().mkpath(program));
    const QString written = WriteSearchRecord(found, program, QString());
    ASSERT_EQ(written, program + "/Registry1.dat");
    QFile record(written);
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    EXPECT_EQ(record.readAll(), expected);

    // The list holds the name with the line break too, in its place.
    ASSERT_EQ(found.FoundNames.size(), 12);
    EXPECT_EQ(found.FoundNames[9], "line\nbreak.mp3");
    EXPECT_EQ(files::NativePath(found.FoundNames[8]), "caf\xe9.mp3");
    EXPECT_EQ(found.SearchResults[7].Size, std::int64_t(5) << 30);
    EXPECT_EQ(found.SearchResults[7].Title, "Big");
    EXPECT_EQ(found.SearchResults[4].FolderPath, rootPath() + "/X/");
    // The list's name and folder give the file's own path, as the playlist and the player get it.
    EXPECT_EQ(files::NativePath(found.FoundNames[11]), "\xef\xbb\xbfsong.mp3");
    EXPECT_EQ(files::NativePath(found.SearchResults[5].FolderPath + found.FoundNames[5]),
              r + "/\xef\xbb\xbf/g.mp3");
    EXPECT_TRUE(std::filesystem::is_regular_file(
        files::FsPath(found.SearchResults[11].FolderPath + found.FoundNames[11])));
}

TEST_F(SearchCore, FolderLinksAndTheirLoopsAreNotFollowedFileLinksAndFifosAre) {
    file("music/a.mp3");
    file("elsewhere/linked.mp3");
    ASSERT_EQ(::symlink("..", (root() + "/music/up").constData()), 0);             // a loop
    ASSERT_EQ(::symlink(".", (root() + "/music/self").constData()), 0);            // a loop
    ASSERT_EQ(::symlink("../elsewhere", (root() + "/music/away").constData()), 0); // a folder link
    ASSERT_EQ(::symlink("../elsewhere/linked.mp3", (root() + "/music/link.mp3").constData()), 0);
    ASSERT_EQ(::symlink("nowhere.mp3", (root() + "/music/dangling.mp3").constData()), 0);
    ASSERT_EQ(::mkfifo((root() + "/music/pipe.mp3").constData(), 0644), 0); // opening it would block
    const SearchOutcome found = RunSearch(dir.filePath("music"), "mp3");
    ASSERT_EQ(found.end, WalkEnd::Done);
    EXPECT_EQ(found.FoundNames, QStringList({"a.mp3", "link.mp3"}));
    EXPECT_EQ(found.SearchResults[1].Size, 200);
}

TEST_F(SearchCore, AVeryDeepTreeIsWalkedWhole) {
    QByteArray deep;
    for (int i = 0; i < 45; ++i)
        deep += "d/";
    file(deep + "deep.mp3");
    file(deep.left(40) + "mid.mp3");
    const SearchOutcome found = RunSearch(rootPath(), "mp3");
    ASSERT_EQ(found.end, WalkEnd::Done);
    EXPECT_EQ(found.FoundNames, QStringList({"deep.mp3", "mid.mp3"}));
    EXPECT_EQ(found.SearchResults[0].FolderPath, rootPath() + '/' + QString::fromLatin1(deep));
}

TEST_F(SearchCore, AMissingRootIsNotFoundAndAFileIsNoFolder) {
    file("plain.mp3");
    int error = 0;
    EXPECT_EQ(WalkFolders(dir.filePath("gone"), {}, {}, nullptr, &error), WalkEnd::RootNotFound);
    EXPECT_EQ(error, ENOENT);
    EXPECT_EQ(RunSearch(dir.filePath("plain.mp3"), "mp3").end, WalkEnd::RootNotFound);
    const std::atomic<bool> cancel{true};
    EXPECT_EQ(RunSearch(rootPath(), "mp3", &cancel).end, WalkEnd::Cancelled);
}

// Folders the walk may not read, as a user without rights to them: the tests run as root in CI,
// where permissions stop nothing, so the walk then runs in a child process as "nobody".
TEST_F(SearchCore, FoldersAndFilesItMayNotReadAreLeftOutOrUnknown) {
    file("open/a.mp3", QByteArray(300, 'x') + Trailer("Seen", "Here"));
    file("locked/hidden.mp3");
    file("listonly/b.mp3", QByteArray(300, 'x') + Trailer("Not", "Read"));
    file("zz.mp3", QByteArray(400, 'x') + Trailer("Mine", "Only"));
    ASSERT_EQ(::chmod(dir.path().toLocal8Bit().constData(), 0755), 0);
    ASSERT_EQ(::chmod((root() + "/locked").constData(), 0), 0);
    ASSERT_EQ(::chmod((root() + "/listonly").constData(), 0444), 0); // names, but no way in
    ASSERT_EQ(::chmod((root() + "/zz.mp3").constData(), 0), 0);
    for (const char* f : {"/open", "/open/a.mp3"})
        ASSERT_EQ(::chmod((root() + f).constData(), 0755), 0);

    auto walk = [this] {
        const SearchOutcome found = RunSearch(rootPath(), "mp3");
        QByteArray report = found.end == WalkEnd::Done ? "done" : "failed";
        for (qsizetype i = 0; i < found.FoundNames.size(); ++i)
            report += "|" + files::NativePath(found.FoundNames[i]) + "," +
                      found.SearchResults[std::size_t(i)].Title.toUtf8() + "," +
                      QByteArray::number(qlonglong(found.SearchResults[std::size_t(i)].Size));
        return report;
    };
    const std::optional<QByteArray> report = kelvane::testing::RunAsNobody(walk);
    if (!report)
        GTEST_SKIP() << "cannot become the unprivileged user 65534 to test permissions";
    // listonly/ lists its names but cannot be entered: its file shows, unread. zz.mp3 cannot be
    // opened: Unknown, with its size.
    EXPECT_EQ(*report, "done|b.mp3,Unknown,0|a.mp3,Seen,428|zz.mp3,Unknown,528");
    ::chmod((root() + "/locked").constData(), 0755);
    ::chmod((root() + "/listonly").constData(), 0755);
}

int OpenDescriptors() {
    return int(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                             std::filesystem::directory_iterator()));
}

// Two searches found the same rows, field for field, and would write the same record.
void ExpectSameOutcome(const SearchOutcome& found, const SearchOutcome& expected) {
    EXPECT_EQ(found.FoundNames, expected.FoundNames);
    ASSERT_EQ(found.SearchResults.size(), expected.SearchResults.size());
    for (std::size_t i = 0; i < expected.SearchResults.size(); ++i) {
        SCOPED_TRACE(expected.FoundNames[qsizetype(i)].toStdString());
        EXPECT_EQ(found.SearchResults[i].Title, expected.SearchResults[i].Title);
        EXPECT_EQ(found.SearchResults[i].Artist, expected.SearchResults[i].Artist);
        EXPECT_EQ(found.SearchResults[i].FolderPath, expected.SearchResults[i].FolderPath);
        EXPECT_EQ(found.SearchResults[i].Size, expected.SearchResults[i].Size);
    }
    EXPECT_EQ(SearchRecordBytes(found), SearchRecordBytes(expected));
}

// The trailers are read in batches through io_uring where the kernel allows, else one file at a
// time: both give the same search, file for file. A batch holds one large folder's files in part,
// or the files of several small folders.
TEST_F(SearchCore, BatchedAndPlainTrailerReadsFindTheSame) {
    const QByteArray audio(500, '\x55');
    for (int i = 0; i < 150; ++i) { // more than one batch in one folder
        const QByteArray n = QByteArray::number(i);
        file("many/" + n + ".mp3", i % 3 == 0 ? audio : audio + Trailer("Song " + n, "Artist " + n));
    }
    file("many/short.mp3", "TAG");
    file("a/b/deep.mp3", audio + Trailer("Deep", "Down"));
    ASSERT_EQ(::symlink("../a/b/deep.mp3", (root() + "/many/link.mp3").constData()), 0);
    ASSERT_EQ(::mkfifo((root() + "/many/pipe.mp3").constData(), 0644), 0);
    for (int k = 0; k < 30; ++k) { // small folders, batches across them
        for (int j = 0; j < 3; ++j) {
            const QByteArray n = QByteArray::number(k) + "-" + QByteArray::number(j);
            file("small/" + QByteArray::number(k) + "/" + n + ".mp3", audio + Trailer("Small " + n, "Few"));
        }
    }
    ASSERT_EQ(::mkfifo((root() + "/small/7/pipe.mp3").constData(), 0644), 0);

    const int descriptors = OpenDescriptors();
    const SearchOutcome batched = RunSearch(rootPath(), "mp3");
    EXPECT_EQ(OpenDescriptors(), descriptors);
    ::setenv("KELVANE_NO_IO_URING", "1", 1);
    const SearchOutcome plain = RunSearch(rootPath(), "mp3");
    ::unsetenv("KELVANE_NO_IO_URING");
    EXPECT_EQ(OpenDescriptors(), descriptors);
    ASSERT_EQ(batched.end, WalkEnd::Done);
    ASSERT_EQ(plain.end, WalkEnd::Done);
    ASSERT_EQ(batched.FoundNames.size(), 153 + 90);
    ExpectSameOutcome(batched, plain);
    const qsizetype one = batched.FoundNames.indexOf("1.mp3");
    ASSERT_GE(one, 0);
    EXPECT_EQ(batched.SearchResults[std::size_t(one)].Title, "Song 1");
    EXPECT_EQ(batched.SearchResults[0].Title, "Deep"); // sub-folders first
    const qsizetype small = batched.FoundNames.indexOf("7-2.mp3");
    ASSERT_GE(small, 0);
    EXPECT_EQ(batched.SearchResults[std::size_t(small)].Title, "Small 7-2");
    EXPECT_EQ(batched.SearchResults[std::size_t(small)].FolderPath, rootPath() + "/small/7/");
}

using kelvane::testing::SplitWalkRecording;

// An uneven tree in "w": sub-trees of many shapes (deep, wide, empty, large folders, folders past
// the depth the walk holds open), files at every level, and folder links that would loop. The root
// holds "w" and one file: a walk of it has nothing to hand on until it is in "w", and the rest from
// there.
class SplitTree : public SearchCore {
protected:
    void SetUp() override {
        SearchCore::SetUp();
        const QByteArray audio(300, '\x55');
        for (int k = 0; k < 12; ++k) {
            const QByteArray top = "w/t" + QByteArray::number(k);
            QByteArrayList level{top};
            for (int depth = 0; depth < k % 4 + 1; ++depth) {
                QByteArrayList below;
                for (const QByteArray& folder : level) {
                    for (int f = 0; f < (k * 7 + depth * 3) % 9; ++f) {
                        const QByteArray n = QByteArray::number(f);
                        file(folder + "/s" + n + (f % 3 ? ".mp3" : ".txt"),
                             f % 2 ? audio + Trailer(folder + n, top) : audio);
                    }
                    for (int b = 0; b < k % 3 + 1; ++b)
                        below.append(folder + "/" + QByteArray::number(b));
                }
                level = below;
            }
            QDir().mkpath(files::PathFromNative(root() + '/' + top + "/empty"));
        }
        for (int i = 0; i < 150; ++i)
            file("w/t5/big/" + QByteArray::number(i) + ".mp3", audio + Trailer("Big", QByteArray::number(i)));
        QByteArray deep = "w/t7";
        for (int i = 0; i < 40; ++i) {
            deep += "/d";
            file(deep + "/" + QByteArray::number(i) + ".mp3");
        }
        file("w/top.mp3");
        file("top.mp3");
        ASSERT_EQ(::symlink("..", (root() + "/w/t3/up").constData()), 0);
        ASSERT_EQ(::symlink("../t2", (root() + "/w/t1/away").constData()), 0);
    }
};

// Split over threads, the walk finds what it finds on one, in the same order: the same visits, the
// same results, the same record, byte for byte.
TEST_F(SplitTree, AWalkSplitOverThreadsKeepsTheOneThreadOrder) {
    const auto mp3 = [](QByteArrayView name) {
        return MatchesSearchType(name, "mp3");
    };
    for (const QString& top : {rootPath(), dir.filePath("w")}) {
        SCOPED_TRACE(top.toStdString());
        QByteArrayList sequential;
        ASSERT_EQ(WalkFolders(top, mp3,
                              [&](const QByteArray& folder, int, const std::vector<QByteArray>& files) {
                                  sequential.append(folder + ": " +
                                                    QByteArrayList(files.begin(), files.end()).join(','));
                              }),
                  WalkEnd::Done);
        const int descriptors = OpenDescriptors();
        SplitWalkRecording split;
        ASSERT_EQ(WalkFoldersSplit(top, mp3, 4, split.maker()), WalkEnd::Done);
        EXPECT_EQ(OpenDescriptors(), descriptors);
        EXPECT_GE(split.handedOn(), 3u); // the helpers count as waiting from the start
        EXPECT_EQ(split.inWalkOrder(), sequential);

        const SearchOutcome one = RunSearch(top, "mp3", nullptr, 1);
        const SearchOutcome four = RunSearch(top, "mp3", nullptr, 4);
        EXPECT_EQ(OpenDescriptors(), descriptors);
        ASSERT_EQ(one.end, WalkEnd::Done);
        ASSERT_EQ(four.end, WalkEnd::Done);
        ASSERT_GT(one.FoundNames.size(), 300);
        ExpectSameOutcome(four, one);
        EXPECT_EQ(one.SearchResults.back().FolderPath, top + '/'); // the root's own file last
        ::setenv("KELVANE_NO_IO_URING", "1", 1);                   // every thread reads plainly
        const SearchOutcome plain = RunSearch(top, "mp3", nullptr, 4);
        ::unsetenv("KELVANE_NO_IO_URING");
        EXPECT_EQ(SearchRecordBytes(plain), SearchRecordBytes(one));
        EXPECT_EQ(OpenDescriptors(), descriptors);
    }
}

// The file names of a record's lines (each path's last name), for a message that fits on a screen.
std::vector<std::string> Levels(const QByteArray& record) {
    std::vector<std::string> names;
    for (const QByteArray& line : record.split('\n'))
        if (!line.isEmpty())
            names.push_back(line.mid(line.lastIndexOf('/') + 1).trimmed().toStdString());
    return names;
}
std::vector<std::string> Levels(const SearchOutcome& found) {
    return Levels(SearchRecordBytes(found));
}

// Chains of folders far deeper than a path can name (PATH_MAX, 4 KiB), with files at several depths,
// side folders deep down (parts a waiting thread takes), a link at the top to a folder deep in the
// chain, a link that loops, a link to a file and a FIFO: every file is found, each once, on one
// thread and on four alike, and the walk needs a few descriptors, not one per level.
TEST_F(SearchCore, ChainsDeeperThanAPathAreWalkedWholeOnAnyNumberOfThreads) {
    struct Chain {
        const char* top;
        int depth;
        QByteArray name;           // every folder of the chain
        std::vector<int> files;    // the levels that hold a file (0: the chain's top)
        std::vector<int> branches; // the levels with a side folder "zz" that holds a file
        int linked;                // the level the top's folder link leads to
    };
    const std::vector<Chain> chains = {
        {"letters", 2100, "d", {0, 1, 700, 2047, 2048, 2099, 2100}, {3, 1500, 2050}, 1000},
        {"long names", 60, QByteArray(250, 'n'), {}, {3, 30, 59}, 15},
        {"ten thousand",
         10000,
         "d",
         {0, 1, 10, 100, 999, 2047, 2048, 4000, 5000, 8191, 9000, 9998, 9999, 10000},
         {3, 3000, 9999},
         2000},
    };
    const QByteArray audio(200, '\x55');
    for (const Chain& c : chains) {
        SCOPED_TRACE(c.top);
        std::vector<int> files = c.files;
        if (files.empty()) // every level
            for (int level = 0; level <= c.depth; ++level)
                files.push_back(level);
        // The paths expected, in walk order: from the deepest level up, the side folder's file, then
        // the level's own files.
        std::map<int, QByteArrayList> byLevel;
        kelvane::testing::FolderClimber way(root());
        ASSERT_TRUE(way.down(c.top));
        const auto has = [](const std::vector<int>& levels, int level) {
            return std::find(levels.begin(), levels.end(), level) != levels.end();
        };
        for (int level = 0; level <= c.depth; ++level) {
            QByteArrayList& found = byLevel[level];
            const QByteArray n = QByteArray::number(level);
            if (has(c.branches, level)) {
                ASSERT_TRUE(way.down("zz"));
                ASSERT_TRUE(way.file("side " + n + ".mp3", audio + Trailer("Side " + n, c.top)));
                found.append(way.path() + "/side " + n + ".mp3");
                ASSERT_TRUE(way.up());
            }
            if (has(files, level)) {
                ASSERT_TRUE(way.file(n + ".mp3", audio + Trailer("Level " + n, c.top)));
                found.append(way.path() + '/' + n + ".mp3");
            }
            if (level == c.depth - 1) {
                ASSERT_TRUE(way.link(n + ".mp3", "link.mp3")); // a link to a file counts as the file
                found.append(way.path() + "/link.mp3");
                ASSERT_TRUE(way.fifo("pipe.mp3"));
            }
            if (level == c.depth / 2) {
                ASSERT_TRUE(way.link("../../..", "up")); // a loop
            }
            if (level < c.depth) {
                ASSERT_TRUE(way.down(c.name)) << level << " " << std::strerror(errno);
            }
        }
        // At the top, a link to a folder deep in the chain: not followed.
        QByteArrayList target(c.linked, c.name);
        ASSERT_TRUE(kelvane::testing::FolderClimber(root() + '/' + c.top).link(target.join('/'), "deep"));
        QByteArray expected;
        for (int level = c.depth; level >= 0; --level)
            for (const QByteArray& path : byLevel[level])
                expected += path + "\r\n";

        const QString top = dir.filePath(c.top);
        const int descriptors = OpenDescriptors();
        const SearchOutcome one = RunSearch(top, "mp3", nullptr, 1);
        const SearchOutcome four = RunSearch(top, "mp3", nullptr, 4);
        EXPECT_EQ(OpenDescriptors(), descriptors);
        ASSERT_EQ(one.end, WalkEnd::Done);
        ASSERT_EQ(four.end, WalkEnd::Done);
        EXPECT_EQ(Levels(one), Levels(expected));
        EXPECT_TRUE(SearchRecordBytes(one) == expected);
        ExpectSameOutcome(four, one);
        ASSERT_FALSE(one.SearchResults.empty());
        EXPECT_EQ(one.SearchResults.front().Title, "Level " + QByteArray::number(c.depth));

        // With few descriptors to spare, the walk still reaches every folder, on one thread and on four.
        QByteArray visited;
        QByteArrayList sequential;
        rlimit limit{};
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
        const rlimit few{rlim_t(descriptors + 64), limit.rlim_max};
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
        const WalkEnd plain =
            WalkFolders(top, {}, [&](const QByteArray& folder, int, const std::vector<QByteArray>& names) {
                for (const QByteArray& name : names)
                    visited += folder + name + "\r\n";
                sequential.append(folder + ": " + QByteArrayList(names.begin(), names.end()).join(','));
            });
        SplitWalkRecording split;
        const WalkEnd parts = WalkFoldersSplit(top, {}, 4, split.maker());
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
        EXPECT_EQ(plain, WalkEnd::Done);
        EXPECT_EQ(parts, WalkEnd::Done);
        EXPECT_EQ(Levels(visited), Levels(expected));
        EXPECT_TRUE(visited == expected);
        EXPECT_TRUE(split.inWalkOrder() == sequential);
        EXPECT_GE(split.handedOn(), 1u);
    }
}

// Deep down a chain (past the folders the walk holds open), the folder being visited is moved away
// and a folder above it replaced, by a link to a copy of the chain below or by the copy itself:
// coming back up, the walk takes no folder that is not the one it came down through (a mount put
// in its place fails the same check), so the copy is never entered; what was moved away is left
// out and the walk goes on above the replaced folder.
TEST_F(SearchCore, AFolderReplacedWhileTheWalkIsBelowItIsNotEntered) {
    constexpr int kDepth = 100, kReplaced = 70;
    const QByteArray top = root() + "/top", copy = root() + "/copy";
    const auto chainPath = [&](int level) {
        return top + QByteArrayList(level, "/d").join();
    };
    const std::function<int()> replacements[] = {
        [&] { return ::symlink(copy.constData(), chainPath(kReplaced).constData()); },
        [&] { return ::rename(copy.constData(), chainPath(kReplaced).constData()); },
    };
    for (const auto& replace : replacements) {
        for (std::size_t threads : {1, 4}) {
            SCOPED_TRACE(threads);
            ASSERT_TRUE(kelvane::testing::RemoveTree(top));
            ASSERT_TRUE(kelvane::testing::RemoveTree(copy));
            kelvane::testing::FolderClimber way(root()), copyWay(root());
            ASSERT_TRUE(way.down("top"));
            ASSERT_TRUE(copyWay.down("copy"));
            for (int level = 1; level <= kDepth; ++level) {
                ASSERT_TRUE(way.down("d"));
                if (level == 50 || level == 60 || level == kDepth - 1 || level == kDepth) {
                    ASSERT_TRUE(way.file(QByteArray::number(level) + ".mp3"));
                }
                if (level > kReplaced) {
                    ASSERT_TRUE(copyWay.down("d"));
                }
            }
            ASSERT_TRUE(copyWay.file("copy.mp3"));
            std::atomic<bool> changed{false};
            SplitWalkRecording split;
            split.onEachVisit([&](const QByteArray& folder) {
                if (folder != chainPath(kDepth) + '/' || changed.exchange(true))
                    return;
                ASSERT_EQ(::rename(chainPath(kReplaced).constData(), (top + "/away").constData()), 0);
                const QByteArray below = top + "/away" + QByteArrayList(kDepth - kReplaced, "/d").join();
                ASSERT_EQ(::rename(below.constData(), (top + "/moved").constData()), 0);
                ASSERT_EQ(replace(), 0);
            });
            ASSERT_EQ(WalkFoldersSplit(files::PathFromNative(top), {}, threads, split.maker()),
                      WalkEnd::Done);
            EXPECT_TRUE(changed);
            const QByteArrayList visits = split.inWalkOrder();
            ASSERT_EQ(visits.size(), 3) << visits.join("\n").toStdString();
            EXPECT_TRUE(visits[0] == chainPath(kDepth) + "/: " + QByteArray::number(kDepth) + ".mp3");
            EXPECT_EQ(visits[1], chainPath(60) + "/: 60.mp3");
            EXPECT_EQ(visits[2], chainPath(50) + "/: 50.mp3");
        }
    }
}

// The CPUs a thread may run on.
cpu_set_t ThreadCpus() {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    EXPECT_EQ(::sched_getaffinity(0, sizeof cpus, &cpus), 0);
    return cpus;
}

// Asked to leave a CPU (the audio thread's), the search keeps each of its threads off it from the
// thread's first look on, follows it when it moves, runs anywhere it may when the CPU is none, not
// one it may use, or its only one, finds the same files, and gives the caller its CPUs back.
TEST_F(SplitTree, ASearchLeavesTheCpuItIsAskedToLeave) {
    const cpu_set_t allowed = ThreadCpus();
    int first = -1, second = -1;
    for (int cpu = 0; cpu < CPU_SETSIZE && second < 0; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            (first < 0 ? first : second) = cpu;
    cpu_set_t onlyFirst;
    CPU_ZERO(&onlyFirst);
    CPU_SET(first, &onlyFirst);
    const SearchOutcome expected = RunSearch(rootPath(), "mp3", nullptr, 4);
    struct Case {
        const char* what;
        cpu_set_t caller;                // the CPUs the calling thread may use
        std::function<int(int look)> at; // the CPU to leave at the search's n-th look
    };
    const std::vector<Case> cases = {
        {"one CPU throughout", allowed,
         [&](int) {
             return first;
         }},
        {"moving halfway", allowed,
         [&](int look) {
             return look < 20 ? first : second;
         }},
        {"none", allowed,
         [](int) {
             return -1;
         }},
        {"not one the caller may use", allowed,
         [](int) {
             return CPU_SETSIZE + 1;
         }},
        {"the caller's only CPU", onlyFirst,
         [&](int) {
             return first;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(::sched_setaffinity(0, sizeof c.caller, &c.caller), 0);
        // Each look: the thread, the CPUs it ran on when it looked, and the CPU it was told to leave.
        struct Look {
            pid_t thread;
            cpu_set_t cpus;
            int leave;
        };
        std::mutex mutex;
        std::vector<Look> looks;
        const CpuToLeave leave = [&] {
            const std::lock_guard lock(mutex);
            const int cpu = c.at(int(looks.size()));
            looks.push_back({::gettid(), ThreadCpus(), cpu});
            return cpu;
        };
        const SearchOutcome found = RunSearch(rootPath(), "mp3", nullptr, 4, leave);
        ExpectSameOutcome(found, expected);
        cpu_set_t after = ThreadCpus();
        EXPECT_TRUE(CPU_EQUAL(&after, &c.caller));
        std::map<pid_t, int> told; // the CPU each thread was last told to leave
        for (const Look& look : looks) {
            if (const auto last = told.find(look.thread); last != told.end()) {
                cpu_set_t expectedCpus = c.caller;
                if (last->second >= 0 && last->second < CPU_SETSIZE &&
                    CPU_ISSET(last->second, &expectedCpus) && CPU_COUNT(&expectedCpus) > 1)
                    CPU_CLR(last->second, &expectedCpus);
                EXPECT_TRUE(CPU_EQUAL(&look.cpus, &expectedCpus)) << "thread " << look.thread;
            }
            told[look.thread] = look.leave;
        }
        EXPECT_GE(told.size(), 2u); // the helpers looked too
        EXPECT_GT(looks.size(), 40u);
    }
    ASSERT_EQ(::sched_setaffinity(0, sizeof allowed, &allowed), 0);
}

// Cancelled, every thread stops at its next folder: none goes on with the rest of the tree, and no
// descriptor is left open.
TEST_F(SplitTree, CancellingASplitWalkEndsEveryThread) {
    const int descriptors = OpenDescriptors();
    std::atomic<bool> cancel{false};
    SplitWalkRecording split;
    EXPECT_EQ(WalkFoldersSplit(rootPath(), {}, 4, split.maker(&cancel), &cancel), WalkEnd::Cancelled);
    EXPECT_EQ(OpenDescriptors(), descriptors);
    EXPECT_GE(split.visits(), 1u);
    EXPECT_LE(split.visits(), 4u); // at most the folder each thread was visiting
    const SearchOutcome stopped = RunSearch(rootPath(), "mp3", &cancel, 4);
    EXPECT_EQ(stopped.end, WalkEnd::Cancelled);
    EXPECT_EQ(OpenDescriptors(), descriptors);
}

TEST(SearchSize, MegabytesWithTwoDecimalsRoundedHalfToEven) {
    struct Row {
        std::int64_t bytes;
        const char* text;
    };
    const Row rows[] = {
        {0, "0.00 MB"},
        {5'000'000, "4.77 MB"},
        {1'048'576, "1.00 MB"},
        {1'179'648, "1.12 MB"}, // 1.125: half to even
        {1'190'134, "1.14 MB"}, // 1.135 just above the half
        {10 * 1'048'576, "10.00 MB"},
        {std::int64_t(3) << 30, "3072.00 MB"}, // past 2 GiB
        {std::int64_t(1) << 62, "4398046511104.00 MB"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(SizeText(r.bytes, QLocale::c()), r.text) << r.bytes;
    EXPECT_EQ(SizeText(5'000'000, QLocale(QLocale::German)), "4,77 MB"); // the locale's separator
}

TEST(SearchDrives, PseudoPackageAndNetworkFileSystemsAreNoDrives) {
    for (const char* type :
         {"ext4", "btrfs", "xfs", "vfat", "exfat", "ntfs3", "fuseblk", "iso9660", "udf", "overlay"})
        EXPECT_TRUE(IsSearchableFileSystem(type)) << type;
    for (const char* type : {"proc", "sysfs", "tmpfs", "devtmpfs", "cgroup2", "squashfs", "nfs", "nfs4",
                             "cifs", "smb3", "fuse.sshfs", "autofs", ""})
        EXPECT_FALSE(IsSearchableFileSystem(type)) << type;
    // Whatever this machine mounts, the list holds folders that exist, each once.
    const std::vector<Volume> volumes = SearchableVolumes();
    for (std::size_t i = 0; i < volumes.size(); ++i) {
        EXPECT_TRUE(QDir(volumes[i].rootPath).exists()) << volumes[i].rootPath.toStdString();
        EXPECT_TRUE(VolumeAvailable(volumes[i]));
        if (i > 0) {
            EXPECT_LT(volumes[i - 1].rootPath, volumes[i].rootPath);
        }
    }
}

TEST_F(SearchCore, AVolumeWhoseFolderHasGoneIsNotAvailable) {
    QDir().mkpath(dir.filePath("stick"));
    const auto volume = VolumeAt(dir.filePath("stick"), "stick");
    ASSERT_TRUE(volume);
    EXPECT_TRUE(VolumeAvailable(*volume));
    ASSERT_TRUE(QDir(dir.filePath("stick")).removeRecursively());
    EXPECT_FALSE(VolumeAvailable(*volume));
    EXPECT_FALSE(VolumeAt(dir.filePath("stick"), "stick"));
}

} // namespace
} // namespace kelvane::search
