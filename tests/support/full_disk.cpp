// The program's own write(), pwrite() and statvfs(), in front of the C library's: see full_disk.h.
#include "support/full_disk.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Gates both Fit and Report, so writes and free-space queries pass straight through unless a
// FullDisk lives; it is atomic because any thread of the program may write while the test thread
// sets or clears it.
std::atomic<bool> limited{false};
std::mutex roomLock;
std::uint64_t roomLeft = 0; // under roomLock
// Written before limited is stored, so a thread that loads limited as true also sees this value.
bool reportRoom = true;     // set before limited

// RTLD_NEXT finds the next definition of name after this object in lookup order, which is the C
// library's function these wrappers stand in front of.
template <typename Fn> Fn Next(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

// How many of `size` bytes written at `offset` (-1: the descriptor's position) fit on the disk,
// taking the room they use; -1 with ENOSPC when none do. Bytes inside the file take no room.
ssize_t Fit(int fd, off_t offset, std::size_t size) {
    // Only regular files are limited; a failed fstat, a pipe or a terminal gets the whole size.
    struct stat info {};
    if (!limited || size == 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return ssize_t(size);
    // With O_APPEND the bytes land at the file's end whatever the position, so the end is taken as
    // the offset.
    if (offset < 0)
        offset = (::fcntl(fd, F_GETFL) & O_APPEND) ? info.st_size : ::lseek(fd, 0, SEEK_CUR);
    // Only bytes past the current end grow the file; a hole before offset counts too. Example: a
    // 100-byte file, 50 bytes at offset 80 gives start 100, end 130, grows 30; 10 bytes at offset
    // 200 gives grows 10.
    const std::uint64_t start = std::uint64_t(std::max<off_t>(offset, info.st_size));
    const std::uint64_t end = std::uint64_t(offset) + size;
    const std::uint64_t grows = end > start ? end - start : 0;
    const std::lock_guard lock(roomLock);
    if (grows <= roomLeft) {
        roomLeft -= grows;
        return ssize_t(size);
    }
    // grows never exceeds size, so this cannot wrap. Example: room 20, size 50, grows 30 gives
    // fits 40, a short write.
    const std::size_t fits = size - std::size_t(grows - roomLeft);
    // Room is spent whether or not anything fit, so the write after a short one fails with ENOSPC.
    roomLeft = 0;
    if (fits == 0) {
        errno = ENOSPC;
        return -1;
    }
    return ssize_t(fits);
}

// One template serves both struct statvfs and struct statvfs64; a zero block size is left alone.
template <typename Info> void Report(Info* info) {
    if (!limited || !reportRoom || info->f_frsize == 0)
        return;
    const std::lock_guard lock(roomLock);
    // Rounded down to whole blocks: 10000 bytes of room with 4096-byte blocks reports 2.
    info->f_bfree = info->f_bavail = roomLeft / info->f_frsize;
}

} // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size) {
    static const auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
    const ssize_t fits = Fit(fd, -1, size);
    // A short count is passed on, so the C library writes only the bytes that fit and reports that
    // many.
    return fits < 0 ? -1 : next(fd, data, std::size_t(fits));
}

extern "C" ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
    static const auto next = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    const ssize_t fits = Fit(fd, offset, size);
    return fits < 0 ? -1 : next(fd, data, std::size_t(fits), offset);
}

// Large-file builds call the 64-bit names, so those are wrapped as well.
extern "C" ssize_t pwrite64(int fd, const void* data, size_t size, off64_t offset) {
    static const auto next = Next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    const ssize_t fits = Fit(fd, offset, size);
    return fits < 0 ? -1 : next(fd, data, std::size_t(fits), offset);
}

extern "C" int statvfs(const char* path, struct statvfs* info) noexcept {
    static const auto next = Next<int (*)(const char*, struct statvfs*)>("statvfs");
    const int r = next(path, info);
    // Only a successful call is adjusted; on failure info and errno stay as the C library left
    // them.
    if (r == 0)
        Report(info);
    return r;
}

extern "C" int statvfs64(const char* path, struct statvfs64* info) noexcept {
    static const auto next = Next<int (*)(const char*, struct statvfs64*)>("statvfs64");
    const int r = next(path, info);
    if (r == 0)
        Report(info);
    return r;
}

extern "C" int fstatvfs(int fd, struct statvfs* info) noexcept {
    static const auto next = Next<int (*)(int, struct statvfs*)>("fstatvfs");
    const int r = next(fd, info);
    if (r == 0)
        Report(info);
    return r;
}

extern "C" int fstatvfs64(int fd, struct statvfs64* info) noexcept {
    static const auto next = Next<int (*)(int, struct statvfs64*)>("fstatvfs64");
    const int r = next(fd, info);
    if (r == 0)
        Report(info);
    return r;
}

namespace kelvane::testing {

FullDisk::FullDisk(std::uint64_t room, FreeSpace reported) {
    {
        // The room is in place before limited turns on, so no write sees the old amount.
        const std::lock_guard lock(roomLock);
        roomLeft = room;
    }
    reportRoom = reported == FreeSpace::Room;
    limited = true;
}

FullDisk::~FullDisk() {
    // Only turns the limit off; whatever room is left is not consulted again.
    limited = false;
}

} // namespace kelvane::testing
