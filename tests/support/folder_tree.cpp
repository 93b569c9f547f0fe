// Every call here works on an open folder's descriptor and one name; see folder_tree.h.
#include "support/folder_tree.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kelvane::testing {

namespace {

// O_DIRECTORY rejects anything that is not a folder, and O_NOFOLLOW makes opening a symbolic link
// fail instead of following it.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Closes fd and gives result, keeping the errno that made it.
bool CloseAnd(int fd, bool result) {
    // close can change errno, so the error of the step that failed is put back for the caller.
    const int code = errno;
    ::close(fd);
    errno = code;
    return result;
}

// The folder's sub-folders and its other entries.
bool Entries(int fd, std::vector<QByteArray>& folders, std::vector<QByteArray>& others) {
    folders.clear();
    others.clear();
    // Rewinding lets the same descriptor be listed again after entries were deleted, as
    // RemoveTree's loop does.
    if (::lseek(fd, 0, SEEK_SET) < 0)
        return false;
    alignas(8) char buffer[16 * 1024];
    for (;;) {
        // Records vary in length and are stepped by d_reclen; a read of 0 means the folder is
        // finished and gives true, while EINTR is retried.
        const ssize_t got = ::getdents64(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got == 0;
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
            at += entry->d_reclen;
            const QByteArray name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            bool folder = entry->d_type == DT_DIR;
            // Some file systems leave the type unknown; fstatat does not follow links, so a link
            // to a folder counts among the others.
            if (entry->d_type == DT_UNKNOWN) {
                struct stat info {};
                folder =
                    ::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
            }
            (folder ? folders : others).push_back(name);
        }
    }
}

} // namespace

FolderClimber::FolderClimber(const QByteArray& root) : path_(root) {
    // Trailing slashes are dropped but a lone "/" is kept, e.g. "/tmp/a//" becomes "/tmp/a", so
    // down can append "/name".
    while (path_.size() > 1 && path_.endsWith('/'))
        path_.chop(1);
    fd_ = ::open(path_.constData(), kFolderFlags);
}

FolderClimber::~FolderClimber() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool FolderClimber::down(const QByteArray& name) {
    // An existing folder is reused; the child is opened before the current descriptor is closed,
    // so a failure leaves the climber where it was.
    if (::mkdirat(fd_, name.constData(), 0755) != 0 && errno != EEXIST)
        return false;
    const int child = ::openat(fd_, name.constData(), kFolderFlags);
    if (child < 0)
        return false;
    ::close(fd_);
    fd_ = child;
    path_ += '/' + name;
    ++depth_;
    return true;
}

bool FolderClimber::up() {
    // The climber never goes above the folder it started at.
    if (depth_ == 0) {
        errno = EINVAL;
        return false;
    }
    const int parent = ::openat(fd_, "..", kFolderFlags);
    if (parent < 0)
        return false;
    ::close(fd_);
    fd_ = parent;
    // Drops the last name, the inverse of what down appends.
    path_.truncate(path_.lastIndexOf('/'));
    --depth_;
    return true;
}

bool FolderClimber::file(const QByteArray& name, const QByteArray& bytes) {
    const int fd = ::openat(fd_, name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // Short writes continue from where they stopped; a write of 0 bytes counts as a failure.
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return CloseAnd(fd, false);
        done += n;
    }
    return ::close(fd) == 0;
}

bool FolderClimber::link(const QByteArray& target, const QByteArray& name) {
    return ::symlinkat(target.constData(), fd_, name.constData()) == 0;
}

bool FolderClimber::fifo(const QByteArray& name) {
    return ::mkfifoat(fd_, name.constData(), 0644) == 0;
}

bool FolderClimber::permit(unsigned mode) {
    return ::fchmod(fd_, mode) == 0;
}

QString InMemoryTemplate(const QString& name) {
    // Uses /dev/shm when it is a writable folder, else the temp folder; the six X's are the
    // placeholder that temporary-name templates fill in.
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    const QString folder = shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
    return folder + '/' + name + QStringLiteral("-XXXXXX");
}

bool RemoveTree(const QByteArray& folder) {
    ::chmod(folder.constData(), 0700);
    int fd = ::open(folder.constData(), kFolderFlags);
    // A folder that does not exist counts as removed.
    if (fd < 0)
        return errno == ENOENT;
    // Holds no descriptors, only names: one descriptor is open at a time, so depth is not limited
    // by open files.
    std::vector<QByteArray> way; // the names from folder down to fd
    std::vector<QByteArray> folders, others;
    for (;;) {
        if (!Entries(fd, folders, others))
            return CloseAnd(fd, false);
        for (const QByteArray& name : others)
            if (::unlinkat(fd, name.constData(), 0) != 0)
                return CloseAnd(fd, false);
        // After descending, the loop lists the child; once it is empty, the loop climbs back,
        // removes it and lists the parent again.
        if (!folders.empty()) {
            // Into the first sub-folder, which a test may have locked; the rest when it is gone.
            const QByteArray& name = folders.front();
            ::fchmodat(fd, name.constData(), 0700, 0);
            const int child = ::openat(fd, name.constData(), kFolderFlags);
            if (child < 0)
                return CloseAnd(fd, false);
            ::close(fd);
            fd = child;
            way.push_back(name);
            continue;
        }
        if (way.empty()) {
            ::close(fd);
            return ::rmdir(folder.constData()) == 0;
        }
        // E.g. for folder/a/b: enter a, enter b, b is empty so climb to a and remove b, a is now
        // empty so climb and remove a, then way is empty and folder itself is removed.
        const int parent = ::openat(fd, "..", kFolderFlags);
        ::close(fd);
        if (parent < 0)
            return false;
        fd = parent;
        if (::unlinkat(fd, way.back().constData(), AT_REMOVEDIR) != 0)
            return CloseAnd(fd, false);
        way.pop_back();
    }
}

} // namespace kelvane::testing
