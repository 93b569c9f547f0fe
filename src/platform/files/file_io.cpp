// Whole-file reads and atomic writes on the native bytes of a path; see file_io.h.
#include "platform/files/file_io.h"

#include "platform/files/native_path.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvane::files {

namespace {

QString SystemReason(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

void Fail(QString* error, const QString& reason) {
    if (error)
        *error = reason;
}

// Writes every byte, going on after a short write or a signal.
bool WriteAll(int fd, QByteArrayView bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, std::size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += n;
    }
    return true;
}

// The file a path names once its links are followed; the path itself when it names nothing yet.
QByteArray Resolved(const QByteArray& path) {
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    char buffer[PATH_MAX];
    return ::realpath(path.constData(), buffer) ? QByteArray(buffer) : path;
}

// A new, empty file beside target that nobody else uses; -1 with errno set when none can be made.
int CreateBeside(const QByteArray& target, QByteArray* name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = target + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        const int fd = ::open(name->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

int OpenRegularFile(const QString& path, QString* error) {
    const QByteArray name = NativePath(path);
    int fd;
    do {
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        Fail(error, SystemReason(errno));
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int code = errno;
        ::close(fd);
        Fail(error, SystemReason(code));
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        Fail(error, QStringLiteral("it is not a regular file"));
        return -1;
    }
    return fd;
}

bool ReadRegularFile(const QString& path, QByteArray* out, qint64 maxBytes, QString* error) {
    out->clear();
    const int fd = OpenRegularFile(path, error);
    if (fd < 0)
        return false;
    const auto tooLarge = [&] {
        ::close(fd);
        Fail(error, QStringLiteral("the file is larger than %1 MiB").arg(maxBytes / (1024 * 1024)));
        return false;
    };
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > maxBytes)
        return tooLarge();
    // The size is a hint: the file may grow or shrink while it is read.
    out->resize(qsizetype(std::max<off_t>(info.st_size, 0)) + 1);
    qsizetype have = 0;
    for (;;) {
        if (have == out->size())
            out->resize(have + std::max<qsizetype>(have / 2, 64 * 1024));
        const ssize_t n = ::read(fd, out->data() + have, std::size_t(out->size() - have));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int code = errno;
            ::close(fd);
            out->resize(have);
            Fail(error, SystemReason(code));
            return false;
        }
        if (n == 0)
            break;
        have += n;
        if (have > maxBytes) {
            out->clear();
            return tooLarge();
        }
    }
    ::close(fd);
    out->resize(have);
    return true;
}

bool WriteAtomically(const QString& path, QByteArrayView bytes, QString* error) {
    const QByteArray target = Resolved(NativePath(path));
    struct stat old {};
    const bool existed = ::stat(target.constData(), &old) == 0;

    QByteArray temporary;
    const int fd = CreateBeside(target, &temporary);
    if (fd < 0) {
        Fail(error, SystemReason(errno));
        return false;
    }
    const auto fail = [&](int code) {
        ::unlink(temporary.constData());
        Fail(error, SystemReason(code));
        return false;
    };
    if ((existed && ::fchmod(fd, old.st_mode & 07777) != 0) || !WriteAll(fd, bytes)) {
        const int code = errno;
        ::close(fd);
        return fail(code);
    }
    // On disk before it replaces the old file; a file system that cannot sync has nothing to sync.
    if (::fdatasync(fd) != 0 && errno != EINVAL && errno != EROFS) {
        const int code = errno;
        ::close(fd);
        return fail(code);
    }
    if (::close(fd) != 0 && errno != EINTR)
        return fail(errno);
    if (::rename(temporary.constData(), target.constData()) != 0)
        return fail(errno);
    return true;
}

} // namespace kelvane::files
