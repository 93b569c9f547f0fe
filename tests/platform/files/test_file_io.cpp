// Whole-file reads and atomic writes: what is refused and with which reason (the system's own), and
// what a failed write leaves behind (the old file, whole, and nothing else), on a full disk.
#include "platform/files/file_io.h"
#include "platform/files/native_path.h"
#include "support/full_disk.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kelvane::files;

namespace {

QByteArray Native(const QTemporaryDir& dir, const char* name) {
    return NativePath(dir.path()) + '/' + name;
}

void Put(const QByteArray& path, const QByteArray& bytes, mode_t mode = 0644) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    ASSERT_GE(fd, 0) << path.constData();
    ASSERT_EQ(::write(fd, bytes.constData(), std::size_t(bytes.size())), bytes.size());
    ::close(fd);
}

QByteArray Get(const QByteArray& path) {
    QByteArray bytes;
    EXPECT_TRUE(ReadRegularFile(PathFromNative(path), &bytes, 1 << 20, nullptr)) << path.constData();
    return bytes;
}

// Every name in the folder (Qt's own listing leaves out names that are not UTF-8).
QStringList Names(const QTemporaryDir& dir) {
    QStringList names;
    for (const auto& entry : std::filesystem::directory_iterator(FsPath(dir.path())))
        names << PathFromFs(entry.path().filename());
    return names;
}

TEST(FileIo, ReadsWholeFilesByTheirOwnBytes) {
    QTemporaryDir dir;
    const QByteArray name = Native(dir, "latin1-\xe9\xe8.Klvn");
    QByteArray big(3 << 20, 'x'); // more than one read's worth
    big[0] = 'a';
    big[big.size() - 1] = 'z';
    Put(name, big);
    QByteArray read;
    QString error;
    ASSERT_TRUE(ReadRegularFile(PathFromNative(name), &read, 4 << 20, &error)) << error.toStdString();
    EXPECT_EQ(read, big);
    EXPECT_FALSE(ReadRegularFile(PathFromNative(name), &read, 1 << 20, &error));
    EXPECT_EQ(error, "the file is larger than 1 MiB");
    EXPECT_TRUE(read.isEmpty());

    Put(Native(dir, "empty"), {});
    EXPECT_TRUE(ReadRegularFile(PathFromNative(Native(dir, "empty")), &read, 1 << 20, &error));
    EXPECT_TRUE(read.isEmpty());
}

// Each refusal comes at once (a FIFO nobody writes to would block a plain open for good) and says
// why in the system's words.
TEST(FileIo, RefusesWhatIsNoRegularReadableFile) {
    QTemporaryDir dir;
    ASSERT_EQ(::mkfifo(Native(dir, "pipe.Klvn").constData(), 0644), 0);
    ASSERT_EQ(::mkdir(Native(dir, "folder.Klvn").constData(), 0755), 0);
    ASSERT_EQ(::symlink("loop-b", Native(dir, "loop-a").constData()), 0);
    ASSERT_EQ(::symlink("loop-a", Native(dir, "loop-b").constData()), 0);
    Put(Native(dir, "locked.Klvn"), "\"/a.mp3\"\r\n", 0000);
    ASSERT_EQ(::chmod(NativePath(dir.path()).constData(), 0755), 0); // only the file is locked
    const struct {
        QByteArray path;
        QString reason;
    } cases[] = {
        {Native(dir, "pipe.Klvn"), "it is not a regular file"},
        {Native(dir, "folder.Klvn"), "it is not a regular file"},
        {Native(dir, "missing.Klvn"), "No such file or directory"},
        {Native(dir, "loop-a"), "Too many levels of symbolic links"},
        {Native(dir, "locked.Klvn"), "Permission denied"},
        {"/proc/self/mem", "Input/output error"}, // opens, but its first byte cannot be read
    };
    for (const auto& c : cases) {
        // Root reads any file: the check runs as nobody, for this thread's file access only.
        const bool asNobody = ::geteuid() == 0 && c.path.endsWith("locked.Klvn");
        if (asNobody)
            ::setfsuid(65534);
        QByteArray read = "left over";
        QString error;
        const bool ok = ReadRegularFile(PathFromNative(c.path), &read, 1 << 20, &error);
        if (asNobody)
            ::setfsuid(0);
        EXPECT_FALSE(ok) << c.path.constData();
        EXPECT_EQ(error, c.reason) << c.path.constData();
        EXPECT_TRUE(read.isEmpty()) << c.path.constData();
    }
}

TEST(FileIo, AtomicWritesKeepPermissionsAndFollowLinks) {
    QTemporaryDir dir;
    const mode_t oldMask = ::umask(022);
    QString error;
    const QByteArray fresh = Native(dir, "new-\xff.dat");
    ASSERT_TRUE(WriteAtomically(PathFromNative(fresh), "one\r\n", &error)) << error.toStdString();
    struct stat info {};
    ASSERT_EQ(::stat(fresh.constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    EXPECT_EQ(Get(fresh), "one\r\n");

    const QByteArray secret = Native(dir, "secret.dat");
    Put(secret, "old", 0600);
    ASSERT_EQ(::symlink("secret.dat", Native(dir, "link.dat").constData()), 0);
    ASSERT_TRUE(WriteAtomically(PathFromNative(Native(dir, "link.dat")), "new", &error));
    EXPECT_EQ(Get(secret), "new");
    ASSERT_EQ(::lstat(Native(dir, "link.dat").constData(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(::stat(secret.constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    ::umask(oldMask);
    EXPECT_EQ(Names(dir).size(), 3); // nothing left beside them
}

TEST(FileIo, AFailedWriteSaysWhyAndLeavesTheOldFileWhole) {
    QTemporaryDir dir;
    const QByteArray path = Native(dir, "list.Klvn");
    Put(path, "\"/old.mp3\"\r\n");
    QString error;
    {
        kelvane::testing::FullDisk full;
        EXPECT_FALSE(WriteAtomically(PathFromNative(path), QByteArray(100000, 'x'), &error));
    }
    EXPECT_EQ(error, "No space left on device");
    EXPECT_EQ(Get(path), "\"/old.mp3\"\r\n");
    EXPECT_EQ(Names(dir), QStringList{"list.Klvn"});

    EXPECT_FALSE(WriteAtomically(dir.filePath("no/such/folder/x"), "x", &error));
    EXPECT_EQ(error, "No such file or directory");
}

} // namespace
