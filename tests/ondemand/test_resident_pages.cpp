// Handing back library pages read once: a read-only mapping's pages leave the resident set and
// read back as the file has them; a page the process wrote, and the files the release was not
// asked about, keep theirs; a release held waits for the loader tables' and goes with them.
#include "ondemand/resident_pages.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

using namespace kelvane;

namespace {

const long kPage = sysconf(_SC_PAGESIZE);
constexpr int kPages = 16;

// A file of kPages pages, page i filled with the byte i + 1.
QString MakeFile(const QTemporaryDir& dir, const char* name) {
    QByteArray bytes;
    for (int i = 0; i < kPages; ++i)
        bytes += QByteArray(static_cast<int>(kPage), static_cast<char>(i + 1));
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    return path;
}

// A private mapping of the file from `page` on, every page read (so resident).
class Mapped {
public:
    Mapped(const QString& path, int page, bool writable) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const int prot = PROT_READ | (writable ? PROT_WRITE : 0);
        void* at = mmap(nullptr, size(page), prot, MAP_PRIVATE, file.handle(), page * kPage);
        EXPECT_NE(at, MAP_FAILED);
        bytes_ = static_cast<unsigned char*>(at);
        pages_ = kPages - page;
        first_ = page;
        unsigned sum = 0;
        for (int i = 0; i < pages_; ++i)
            sum += bytes_[i * kPage];
        EXPECT_GT(sum, 0u); // every page read
    }
    ~Mapped() { munmap(bytes_, size(first_)); }
    Mapped(const Mapped&) = delete;
    Mapped& operator=(const Mapped&) = delete;

    unsigned char* bytes() const { return bytes_; }
    // The mapping's resident kB, from /proc/self/smaps.
    long long residentKb() const {
        std::FILE* smaps = std::fopen("/proc/self/smaps", "r");
        char line[4096];
        bool mine = false;
        long long kb = -1;
        while (smaps && std::fgets(line, sizeof line, smaps)) {
            unsigned long start = 0;
            unsigned long end = 0;
            if (std::sscanf(line, "%lx-%lx ", &start, &end) == 2)
                mine = start == reinterpret_cast<unsigned long>(bytes_);
            else if (mine && std::sscanf(line, "Rss: %lld kB", &kb) == 1)
                break;
        }
        if (smaps)
            std::fclose(smaps);
        return kb;
    }
    // Every page reads as the file has it, but for page 0 when `firstPage` is given.
    bool readsAsFile(int firstPage = -1) const {
        for (int i = 0; i < pages_; ++i) {
            const int want = i == 0 && firstPage >= 0 ? firstPage : first_ + i + 1;
            if (bytes_[i * kPage] != want || bytes_[(i + 1) * kPage - 1] != want)
                return false;
        }
        return true;
    }

private:
    static std::size_t size(int page) { return static_cast<std::size_t>((kPages - page) * kPage); }
    unsigned char* bytes_ = nullptr;
    int pages_ = 0;
    int first_ = 0;
};

} // namespace

TEST(ResidentPages, PagesOfFilesMappedSinceLeaveAndReadBackButWrittenPagesStay) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString before = MakeFile(dir, "before");
    const QString after = MakeFile(dir, "after");
    const Mapped earlier(before, 0, false);
    const auto mappedBefore = ondemand::MappedFiles();
    const Mapped readOnly(after, 0, false);
    const Mapped written(after, 0, true);
    std::memset(written.bytes(), 0xab, static_cast<std::size_t>(kPage));
    ASSERT_EQ(mprotect(written.bytes(), static_cast<std::size_t>(kPages * kPage), PROT_READ), 0);
    const long long full = kPages * kPage / 1024;
    ASSERT_EQ(readOnly.residentKb(), full);

    ondemand::ReleasePagesMappedSince(mappedBefore);

    EXPECT_EQ(readOnly.residentKb(), 0);
    EXPECT_EQ(earlier.residentKb(), full); // not asked about
    EXPECT_EQ(written.residentKb(), full); // holds a page of the process's own
    EXPECT_TRUE(readOnly.readsAsFile());
    EXPECT_TRUE(written.readsAsFile(0xab));
    EXPECT_TRUE(earlier.readsAsFile());
}

TEST(ResidentPages, LoaderTablesAreTheStartOfEachFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = MakeFile(dir, "library");
    const Mapped start(path, 0, false);
    const Mapped rest(path, kPages / 2, false);

    ondemand::ReleaseLoaderTables();

    EXPECT_EQ(start.residentKb(), 0);
    EXPECT_EQ(rest.residentKb(), kPages / 2 * kPage / 1024);
    EXPECT_TRUE(start.readsAsFile());
    EXPECT_TRUE(rest.readsAsFile());
}

TEST(ResidentPages, ReleasesHeldGoWithTheLoaderTables) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = MakeFile(dir, "loaded");
    const auto mappedBefore = ondemand::MappedFiles();
    const Mapped rest(path, kPages / 2, false); // no loader table: only the held release drops it
    const long long full = kPages / 2 * kPage / 1024;

    ondemand::HoldReleases();
    ondemand::ReleasePagesMappedSince(mappedBefore);
    EXPECT_EQ(rest.residentKb(), full);

    ondemand::ReleaseLoaderTables();
    EXPECT_EQ(rest.residentKb(), 0);
    EXPECT_TRUE(rest.readsAsFile());

    // The hold has ended: the next release is at once.
    const Mapped again(path, kPages / 2, false);
    ondemand::ReleasePagesMappedSince(mappedBefore);
    EXPECT_EQ(again.residentKb(), 0);
}
