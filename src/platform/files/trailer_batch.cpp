// Where ReadId3v1 makes four system calls per file (openat, fstat, pread, close), a batch makes
// three io_uring_enter calls for all its files: one submits every open, one the stat of every
// descriptor the opens gave, the last every read and close. On a machine where a system call is
// dear (a virtual machine, page-table isolation) that is most of a search's time.
//
// The steps are ReadId3v1's, file by file: the open (O_NONBLOCK, so a FIFO never holds it), the stat
// of the descriptor the open gave (so the type and size are those of the very file opened), and a
// read of the last 128 bytes only of a regular file, which cannot block on anything but the disk. A
// cached open and a read from the page cache run inline in io_uring_enter, on the calling thread;
// the stats, and what has to wait for the disk, go to the ring's one kernel worker, so a batch
// never spreads over more threads than the one it runs on and that worker. The worker runs a
// batch's stats back to back, which costs less than one fstat call each.
#include "platform/files/trailer_batch.h"

#include <liburing.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kelvane::files {

namespace {

constexpr unsigned kBatch = TrailerBatch::kFiles;
constexpr int kNoAnswer = INT32_MIN;

enum Step : unsigned { kOpen, kStat, kRead, kClose };

std::uint64_t Tag(unsigned file, Step step) {
    return std::uint64_t(file) << 2 | step;
}

} // namespace

struct TrailerBatch::Ring {
    io_uring ring{};
    bool live = false;
    // The kernel reads into these, never into the caller's results (see reap()).
    std::array<Id3v1Block, kBatch> blocks{};
    std::array<struct statx, kBatch> stats{};
    std::array<int, kBatch> opened{}, statted{}, got{};

    ~Ring() {
        if (live)
            io_uring_queue_exit(&ring);
    }
};

TrailerBatch::TrailerBatch() {
    const char* off = std::getenv("KELVANE_NO_IO_URING");
    if (off && *off)
        return;
    auto r = std::make_unique<Ring>();
    io_uring_params params{};
    params.flags = IORING_SETUP_SUBMIT_ALL | IORING_SETUP_COOP_TASKRUN;
    // A read and a close per file at most in one submission.
    if (io_uring_queue_init_params(2 * kBatch, &r->ring, &params) < 0)
        return; // ENOSYS, EPERM (the io_uring_disabled sysctl, seccomp), EINVAL (older than 5.19)
    r->live = true;
    unsigned workers[2] = {1, 1}; // bounded (file) work, unbounded work
    if (io_uring_register_iowq_max_workers(&r->ring, workers) < 0)
        return;
    ring_ = std::move(r);
}

TrailerBatch::~TrailerBatch() = default;

void TrailerBatch::setWorkerCpus(const cpu_set_t& cpus) {
    // A kernel that refuses leaves the workers where they may be: they still do the same work.
    if (ring_)
        io_uring_register_iowq_aff(&ring_->ring, sizeof cpus, &cpus);
}

void TrailerBatch::read(std::span<const FileInFolder> files, std::span<TrailerRead> out) {
    for (std::size_t from = 0; from < files.size(); from += kBatch) {
        const std::size_t count = std::min<std::size_t>(kBatch, files.size() - from);
        if (ring_)
            readBatch(files.subspan(from, count), out.subspan(from, count));
        else
            readPlainly(files.subspan(from, count), out.subspan(from, count));
    }
}

void TrailerBatch::read(int dirfd, std::span<const QByteArray> names, std::span<TrailerRead> out) {
    std::vector<FileInFolder> files;
    files.reserve(names.size());
    for (const QByteArray& name : names)
        files.push_back({dirfd, &name});
    read(files, out);
}

void TrailerBatch::readBatch(std::span<const FileInFolder> files, std::span<TrailerRead> out) {
    Ring& r = *ring_;
    const auto n = unsigned(files.size());
    for (unsigned i = 0; i < n; ++i) {
        out[i] = TrailerRead();
        r.opened[i] = r.got[i] = kNoAnswer;
        io_uring_sqe* open = io_uring_get_sqe(&r.ring);
        io_uring_prep_openat(open, files[i].dirfd, files[i].name->constData(),
                             O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
        io_uring_sqe_set_data64(open, Tag(i, kOpen));
    }
    if (const Reaped opens = submitAndReap(n); opens != Reaped::All) {
        closeOpened(n); // no close of them was submitted: they are still ours
        giveUp(opens);
        readPlainly(files, out);
        return;
    }
    unsigned stats = 0;
    for (unsigned i = 0; i < n; ++i) {
        if (r.opened[i] < 0)
            continue; // not opened: nothing more to know
        r.statted[i] = kNoAnswer;
        io_uring_sqe* stat = io_uring_get_sqe(&r.ring);
        io_uring_prep_statx(stat, r.opened[i], "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT,
                            STATX_TYPE | STATX_SIZE, &r.stats[i]);
        io_uring_sqe_set_data64(stat, Tag(i, kStat));
        ++stats;
    }
    if (const Reaped statted = submitAndReap(stats); statted != Reaped::All) {
        // No close was submitted: the descriptors are still ours (a stat still running reads only
        // into the ring's memory, which giveUp leaves to the kernel).
        closeOpened(n);
        giveUp(statted);
        readPlainly(files, out);
        return;
    }
    unsigned steps = 0;
    for (unsigned i = 0; i < n; ++i) {
        const int fd = r.opened[i];
        if (fd < 0)
            continue;
        TrailerRead& t = out[i];
        t.opened = true;
        const struct statx& info = r.stats[i];
        io_uring_sqe* read = nullptr;
        if (r.statted[i] == 0 && (info.stx_mask & STATX_TYPE) && S_ISREG(info.stx_mode)) {
            t.regular = true;
            t.size = std::int64_t(info.stx_size);
            if (t.size >= Id3v1Block::kSize) {
                read = io_uring_get_sqe(&r.ring);
                io_uring_prep_read(read, fd, r.blocks[i].bytes.data(), Id3v1Block::kSize,
                                   std::uint64_t(t.size - Id3v1Block::kSize));
                // The close waits for the read, whatever it gives: the descriptor's number must
                // not be free (and taken by another thread's open) while the read may still use it.
                read->flags |= IOSQE_IO_HARDLINK;
                io_uring_sqe_set_data64(read, Tag(i, kRead));
                ++steps;
            }
        }
        io_uring_sqe* close = io_uring_get_sqe(&r.ring);
        io_uring_prep_close(close, fd);
        io_uring_sqe_set_data64(close, Tag(i, kClose));
        ++steps;
    }
    if (const Reaped rest = submitAndReap(steps); rest != Reaped::All) {
        if (rest == Reaped::NoneSubmitted)
            closeOpened(n);
        // else whether the closes ran is not known: the descriptors are left alone
        giveUp(rest);
        readPlainly(files, out);
        return;
    }
    for (unsigned i = 0; i < n; ++i) {
        if (r.got[i] == Id3v1Block::kSize) {
            out[i].read = true;
            out[i].block = r.blocks[i];
        }
    }
}

TrailerBatch::Reaped TrailerBatch::submitAndReap(unsigned count) {
    if (count == 0)
        return Reaped::All; // none of the batch opened: nothing to wait for
    Ring& r = *ring_;
    const int submitted = io_uring_submit_and_wait(&r.ring, count);
    if (submitted < 0)
        return Reaped::NoneSubmitted;
    for (unsigned seen = 0; submitted == int(count) && seen < count;) {
        io_uring_cqe* cqe = nullptr;
        const int waited = io_uring_wait_cqe(&r.ring, &cqe);
        if (waited == -EINTR)
            continue;
        if (waited < 0)
            break;
        unsigned head = 0, answers = 0;
        io_uring_for_each_cqe(&r.ring, head, cqe) {
            const unsigned file = unsigned(cqe->user_data >> 2);
            const auto step = Step(cqe->user_data & 3);
            if (step == kOpen)
                r.opened[file] = cqe->res;
            else if (step == kStat)
                r.statted[file] = cqe->res;
            else if (step == kRead)
                r.got[file] = cqe->res;
            ++answers;
        }
        io_uring_cq_advance(&r.ring, answers);
        seen += answers;
        if (seen == count)
            return Reaped::All;
    }
    return Reaped::Lost;
}

void TrailerBatch::closeOpened(unsigned count) {
    for (unsigned i = 0; i < count; ++i)
        if (ring_->opened[i] >= 0)
            ::close(ring_->opened[i]);
}

void TrailerBatch::giveUp(Reaped how) {
    if (how == Reaped::Lost) {
        // Operations may still be in flight and write into the ring's blocks: the ring and its
        // memory are left to the kernel for good.
        (void)ring_.release();
    } else {
        ring_.reset(); // nothing was taken, so nothing is in flight
    }
}

void TrailerBatch::readPlainly(std::span<const FileInFolder> files, std::span<TrailerRead> out) {
    for (std::size_t i = 0; i < files.size(); ++i)
        out[i] = ReadId3v1(files[i].dirfd, files[i].name->constData());
}

} // namespace kelvane::files
