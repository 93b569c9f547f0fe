// The ID3v1 trailers of many files of one folder, read together, as the music search reads them.
//
// Each file gets exactly what ReadId3v1 gives it, by the same steps (opened with O_NONBLOCK, the
// opened file checked with fstat, one positioned read of the last 128 bytes of a regular file),
// with far fewer system calls: the opens of a batch go to the kernel in one io_uring submission,
// the stats of the opened descriptors in a second, and the reads and closes in a third. Where io_uring cannot
// be had (a kernel older than 5.19, the io_uring_disabled sysctl, a seccomp filter), where the ring fails, or
// when KELVANE_NO_IO_URING is set in the environment, every file is read by ReadId3v1.
#pragma once

#include "platform/files/id3v1.h"

#include <QByteArray>

#include <cstddef>
#include <memory>
#include <sched.h>
#include <span>

namespace kelvane::files {

// One file of a batch: its name (native bytes) in the open folder dirfd.
struct FileInFolder {
    int dirfd = -1;
    const QByteArray* name = nullptr;
};

class TrailerBatch {
public:
    static constexpr std::size_t kFiles = 64; // files per submission

    // Sets io_uring up when it is to be had; it is used by the thread that made the batch only.
    TrailerBatch();
    ~TrailerBatch();
    TrailerBatch(const TrailerBatch&) = delete;
    TrailerBatch& operator=(const TrailerBatch&) = delete;

    // out[i] gets the trailer read of files[i]; out holds at least as many entries as files. The
    // files may lie in several folders: a batch is filled across them.
    void read(std::span<const FileInFolder> files, std::span<TrailerRead> out);
    // The same for names (native bytes) in one open folder.
    void read(int dirfd, std::span<const QByteArray> names, std::span<TrailerRead> out);

    // The CPUs the kernel's workers for this thread's rings may run on (opens and stats that cannot
    // be done at once are handed to them); by default any. The kernel keeps one set of workers per
    // thread: those it starts from now on take the set, one already running may stay where it is.
    void setWorkerCpus(const cpu_set_t& cpus);

    // Whether the reads go through io_uring now (false: ReadId3v1 for each file).
    bool batched() const { return ring_ != nullptr; }

private:
    struct Ring;
    enum class Reaped { All, NoneSubmitted, Lost };
    void readBatch(std::span<const FileInFolder> files, std::span<TrailerRead> out);
    // Submits what is queued and takes the answers of all count operations.
    Reaped submitAndReap(unsigned count);
    // Closes the descriptors the batch's opens gave.
    void closeOpened(unsigned count);
    // Drops the ring after a failure; the rest of the search reads plainly.
    void giveUp(Reaped how);
    static void readPlainly(std::span<const FileInFolder> files, std::span<TrailerRead> out);

    std::unique_ptr<Ring> ring_;
};

} // namespace kelvane::files
