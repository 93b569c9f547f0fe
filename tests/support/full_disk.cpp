// The program's own write(), in front of the C library's: see full_disk.h.
#include "support/full_disk.h"

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::atomic<bool> diskFull{false};
using WriteFn = ssize_t (*)(int, const void*, size_t);
} // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size) {
    static const auto next = reinterpret_cast<WriteFn>(dlsym(RTLD_NEXT, "write"));
    struct stat info {};
    if (diskFull && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        errno = ENOSPC;
        return -1;
    }
    return next(fd, data, size);
}

namespace kelvane::testing {

FullDisk::FullDisk() {
    diskFull = true;
}

FullDisk::~FullDisk() {
    diskFull = false;
}

} // namespace kelvane::testing
