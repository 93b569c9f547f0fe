// A full disk on demand: while a FullDisk lives, the program's writes to regular files find only
// `room` bytes left on the disk. A write that would grow a file past it writes what fits and the
// next fails with ENOSPC, as on a file system that fills up; rewriting what a file already holds
// takes no room. statvfs and fstatvfs report the room left as the free space, or, for a disk that
// fills behind the program's back (a quota, another program writing), what the real disk has.
// Pipes and terminals still work, so the test's own output does. The same every run, on any
// machine and for any user (a real full file system needs a mount, which only root may make).
#pragma once

#include <cstdint>

namespace kelvane::testing {

class FullDisk {
public:
    enum class FreeSpace { Room, Real };
    explicit FullDisk(std::uint64_t room = 0, FreeSpace reported = FreeSpace::Room);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
};

} // namespace kelvane::testing
