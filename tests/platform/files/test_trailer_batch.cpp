// The batched trailer reads give every file exactly what the one-file read gives it, through
// io_uring and through the plain calls it falls back to: tagged, short and empty files, a size past
// 4 GiB, links, FIFOs with and without a writer, a device, folders, missing names, a file the reader
// may not open, and more files than one batch holds. Where io_uring is refused, the plain calls.
#include "platform/files/id3v1.h"
#include "platform/files/native_path.h"
#include "platform/files/trailer_batch.h"
#include "support/child_report.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <optional>
#include <sys/fsuid.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

using namespace kelvane::files;

namespace {

QByteArray Tag(const QByteArray& title) {
    QByteArray tag = "TAG" + title.leftJustified(30, '\0', true);
    return tag.leftJustified(Id3v1Block::kSize, '\0');
}

// The batch as the environment makes it: io_uring where it can be had, or plain calls.
std::vector<TrailerRead> ReadBatched(int dirfd, const std::vector<QByteArray>& names, bool plain,
                                     bool* batched = nullptr) {
    if (plain)
        ::setenv("KELVANE_NO_IO_URING", "1", 1);
    TrailerBatch batch;
    ::unsetenv("KELVANE_NO_IO_URING");
    if (batched)
        *batched = batch.batched();
    std::vector<TrailerRead> out(names.size());
    batch.read(dirfd, names, out);
    return out;
}

void ExpectSame(const TrailerRead& got, const TrailerRead& want, const QByteArray& name) {
    SCOPED_TRACE(name.constData());
    EXPECT_EQ(got.opened, want.opened);
    EXPECT_EQ(got.regular, want.regular);
    EXPECT_EQ(got.size, want.size);
    EXPECT_EQ(got.read, want.read);
    if (got.read && want.read) {
        EXPECT_EQ(got.block.bytes, want.block.bytes);
    }
}

class TrailerBatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_EQ(::chmod(NativePath(dir.path()).constData(), 0755), 0); // open to nobody, below
        dirfd = ::open(NativePath(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(dirfd, 0);
    }
    void TearDown() override {
        if (writer >= 0)
            ::close(writer);
        ::close(dirfd);
    }
    QByteArray path(const QByteArray& name) const { return NativePath(dir.path()) + '/' + name; }
    void put(const QByteArray& name, const QByteArray& bytes, mode_t mode = 0644) {
        const int fd = ::open(path(name).constData(), O_WRONLY | O_CREAT | O_TRUNC, mode);
        ASSERT_GE(fd, 0) << name.constData();
        ASSERT_EQ(::write(fd, bytes.constData(), std::size_t(bytes.size())), bytes.size());
        ::fchmod(fd, mode);
        ::close(fd);
    }

    QTemporaryDir dir;
    int dirfd = -1;
    int writer = -1;
};

TEST_F(TrailerBatchTest, EveryFileGetsWhatTheOneFileReadGives) {
    const QByteArray audio(1000, '\x55');
    std::vector<QByteArray> names;
    const auto add = [&](const QByteArray& name) {
        names.push_back(name);
    };
    put("tagged.mp3", audio + Tag("Great Scott"));
    add("tagged.mp3");
    put("untagged.mp3", audio);
    add("untagged.mp3");
    put("short.mp3", QByteArray(127, 'T'));
    add("short.mp3");
    put("exactly.mp3", Tag("Only a tag"));
    add("exactly.mp3");
    put("empty.mp3", {});
    add("empty.mp3");
    {
        // Past 4 GiB, sparse, its trailer at the end.
        const int fd = ::open(path("big.mp3").constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        const QByteArray tag = Tag("Big");
        ASSERT_EQ(::pwrite(fd, tag.constData(), 128, (off_t(5) << 30) - 128), 128);
        ::close(fd);
    }
    add("big.mp3");
    ASSERT_EQ(::symlink("tagged.mp3", path("link.mp3").constData()), 0);
    add("link.mp3");
    ASSERT_EQ(::symlink("nowhere.mp3", path("dangling.mp3").constData()), 0);
    add("dangling.mp3");
    ASSERT_EQ(::symlink("/dev/null", path("device.mp3").constData()), 0);
    add("device.mp3");
    ASSERT_EQ(::mkfifo(path("fifo.mp3").constData(), 0644), 0); // no writer
    add("fifo.mp3");
    // A writer that never writes: a blocking read would wait for it for good.
    ASSERT_EQ(::mkfifo(path("held fifo.mp3").constData(), 0644), 0);
    writer = ::open(path("held fifo.mp3").constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    add("held fifo.mp3");
    ASSERT_EQ(::mkdir(path("folder.mp3").constData(), 0755), 0);
    add("folder.mp3");
    add("missing.mp3");
    put("locked.mp3", audio + Tag("Locked"), 0);
    add("locked.mp3");
    put("caf\xe9.mp3", audio + Tag("Caf\xe9"));
    add("caf\xe9.mp3");
    // More than one batch holds, each file its own title, the table's names among them.
    for (int i = 0; i < int(TrailerBatch::kFiles) + 30; ++i) {
        const QByteArray name = "many " + QByteArray::number(i) + ".mp3";
        put(name, QByteArray(200 + i, 'x') + Tag("Song " + QByteArray::number(i)));
        names.insert(names.begin() + (i % names.size()), name);
    }

    // Root opens any file: the reads run as nobody, for this thread's file access only.
    const bool asNobody = ::geteuid() == 0;
    if (asNobody)
        ::setfsuid(65534);
    std::vector<TrailerRead> one;
    for (const QByteArray& name : names)
        one.push_back(ReadId3v1(dirfd, name.constData()));
    bool batched = false;
    const std::vector<TrailerRead> ring = ReadBatched(dirfd, names, false, &batched);
    const std::vector<TrailerRead> plain = ReadBatched(dirfd, names, true);
    if (asNobody)
        ::setfsuid(0);
    if (!batched)
        std::printf("io_uring cannot be had here: both runs read with plain calls\n");

    for (std::size_t i = 0; i < names.size(); ++i) {
        ExpectSame(ring[i], one[i], names[i]);
        ExpectSame(plain[i], one[i], names[i]);
    }
    // And what the one-file read gives is right, for the cases that say most.
    const auto at = [&](const QByteArray& name) {
        return one[std::size_t(std::find(names.begin(), names.end(), name) - names.begin())];
    };
    EXPECT_TRUE(at("tagged.mp3").read && at("tagged.mp3").block.hasTag());
    EXPECT_EQ(at("tagged.mp3").block.Title().first(11), "Great Scott");
    EXPECT_EQ(at("big.mp3").size, std::int64_t(5) << 30);
    EXPECT_TRUE(at("big.mp3").block.hasTag());
    EXPECT_TRUE(at("short.mp3").regular && !at("short.mp3").read);
    EXPECT_TRUE(at("link.mp3").read);
    EXPECT_FALSE(at("dangling.mp3").opened);
    EXPECT_TRUE(at("device.mp3").opened && !at("device.mp3").regular);
    EXPECT_TRUE(at("held fifo.mp3").opened && !at("held fifo.mp3").regular);
    EXPECT_TRUE(at("folder.mp3").opened && !at("folder.mp3").regular);
    EXPECT_FALSE(at("locked.mp3").opened);
    EXPECT_EQ(at("many 93.mp3").block.Title().first(7), "Song 93");
}

// A batch where nothing opens (every name gone or locked) has nothing to wait for: the ring stays
// and reads the next batch.
TEST_F(TrailerBatchTest, ABatchWhereNothingOpensKeepsTheRing) {
    put("locked.mp3", QByteArray(300, 'x') + Tag("Locked"), 0);
    put("open.mp3", QByteArray(300, 'x') + Tag("Open"));
    TrailerBatch batch;
    if (!batch.batched())
        GTEST_SKIP() << "io_uring cannot be had here";
    const bool asNobody = ::geteuid() == 0;
    if (asNobody)
        ::setfsuid(65534);
    std::vector<TrailerRead> out(2);
    batch.read(dirfd, std::vector<QByteArray>{"missing.mp3", "locked.mp3"}, out);
    if (asNobody)
        ::setfsuid(0);
    EXPECT_FALSE(out[0].opened);
    EXPECT_FALSE(out[1].opened);
    EXPECT_TRUE(batch.batched());
    batch.read(dirfd, std::vector<QByteArray>{"open.mp3"}, out);
    EXPECT_TRUE(batch.batched());
    EXPECT_EQ(out[0].block.Title().first(4), "Open");
}

TEST_F(TrailerBatchTest, TheEnvironmentSwitchesToPlainCalls) {
    ::setenv("KELVANE_NO_IO_URING", "1", 1);
    EXPECT_FALSE(TrailerBatch().batched());
    ::unsetenv("KELVANE_NO_IO_URING");
}

// Container runtimes refuse io_uring_setup with a seccomp filter: the batch reads plainly then. The
// filter is for good, so it is set in a child process.
TEST_F(TrailerBatchTest, ASeccompFilterThatRefusesIoUringLeavesThePlainCalls) {
    put("tagged.mp3", QByteArray(300, 'x') + Tag("Refused"));
    const std::optional<QByteArray> report = kelvane::testing::ReportFromChild([this] {
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_io_uring_setup, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        sock_fprog program{sizeof filter / sizeof filter[0], filter};
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
            ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            return QByteArray("no filter");
        TrailerBatch batch;
        std::vector<TrailerRead> out(1);
        batch.read(dirfd, std::vector<QByteArray>{"tagged.mp3"}, out);
        return (batch.batched() ? "batched|" : "plain|") + out[0].block.Title().first(7).toByteArray();
    });
    EXPECT_EQ(report.value_or("no child"), "plain|Refused");
}

} // namespace
