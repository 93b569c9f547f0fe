// A full disk on demand: while a FullDisk lives, every write() of this program to a regular file
// fails with ENOSPC, as on a file system with no space left. Pipes and terminals still work, so
// the test's own output does. The same every run, on any machine and for any user (a real full
// file system needs a mount, which only root may make).
#pragma once

namespace kelvane::testing {

class FullDisk {
public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
};

} // namespace kelvane::testing
