/*
 * Reads a file's last 128 bytes into a TrailerRead, opening it without blocking and reading only
 * from a regular file; the path overload passes the path's native bytes relative to AT_FDCWD.
 */
#include "platform/files/id3v1.h"

#include "platform/files/native_path.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvane::files {

TrailerRead ReadId3v1(int dirfd, const char* name) {
    TrailerRead result;
    int fd;
    do {
        fd = ::openat(dirfd, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return result;
    result.opened = true;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        result.regular = true;
        result.size = info.st_size;
        // A file under 128 bytes still reports regular and its size, but read stays false.
        if (info.st_size >= Id3v1Block::kSize) {
            ssize_t got;
            do {
                got = ::pread(fd, result.block.bytes.data(), Id3v1Block::kSize,
                              info.st_size - Id3v1Block::kSize);
            } while (got < 0 && errno == EINTR);
            // A short or failed read leaves read false.
            result.read = got == Id3v1Block::kSize;
        }
    }
    ::close(fd);
    return result;
}

TrailerRead ReadId3v1(const QString& path) {
    return ReadId3v1(AT_FDCWD, NativePath(path).constData());
}

} // namespace kelvane::files
