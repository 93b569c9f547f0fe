// The listing reads the folder with getdents64 and takes each entry's type from it, so a file is
// stat'ed only when the file system does not say what it is or when it is a link the filter kept.
#include "search/core/folder_walk.h"

#include "platform/files/native_path.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvane::search {

namespace {

constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// Folders deeper than this are not held open while their sub-folders are walked; they are opened
// again from the nearest held ancestor when needed, so a very deep tree cannot use up the
// process's descriptors (which the audio decoders need too).
constexpr std::size_t kHeldFolders = 32;

bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

int OpenAt(int dirfd, const char* name, int flags) {
    int fd;
    do {
        fd = ::openat(dirfd, name, flags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

enum class Kind { Folder, File, Other };

Kind KindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return Kind::Folder;
    if (S_ISREG(mode))
        return Kind::File;
    return Kind::Other;
}

// A link counts as what it points at when that is a regular file; a link to a folder is not followed.
bool LinksToFile(int dirfd, const char* name) {
    struct stat info {};
    return ::fstatat(dirfd, name, &info, 0) == 0 && S_ISREG(info.st_mode);
}

void Classify(int dirfd, const char* name, unsigned char type, const FileFilter& keep, FolderEntries& out) {
    const auto kept = [&] {
        return !keep || keep(QByteArrayView(name, qsizetype(std::strlen(name))));
    };
    switch (type) {
    case DT_DIR:
        out.folders.emplace_back(name);
        return;
    case DT_REG:
        if (kept())
            out.files.emplace_back(name);
        return;
    case DT_LNK:
        if (kept() && LinksToFile(dirfd, name))
            out.files.emplace_back(name);
        return;
    case DT_UNKNOWN: {
        struct stat info {};
        if (::fstatat(dirfd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            return;
        if (S_ISLNK(info.st_mode)) {
            Classify(dirfd, name, DT_LNK, keep, out);
            return;
        }
        const Kind kind = KindOf(info.st_mode);
        if (kind == Kind::Folder)
            out.folders.emplace_back(name);
        else if (kind == Kind::File && kept())
            out.files.emplace_back(name);
        return;
    }
    default:
        return; // FIFOs, sockets, devices
    }
}

// Reads the entries from the folder's current position (the start, for a folder just opened).
bool ReadEntries(int dirfd, FolderEntries& out, const FileFilter& keep, int* error) {
    out = FolderEntries();
    alignas(8) static thread_local char buffer[32 * 1024];
    bool any = false;
    for (;;) {
        const ssize_t got = ::getdents64(dirfd, buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            if (!any) {
                if (error)
                    *error = errno;
                return false;
            }
            out.complete = false;
            break;
        }
        any = true;
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
            at += entry->d_reclen;
            if (!IsDotOrDotDot(entry->d_name))
                Classify(dirfd, entry->d_name, entry->d_type, keep, out);
        }
    }
    std::sort(out.folders.begin(), out.folders.end());
    std::sort(out.files.begin(), out.files.end());
    return true;
}

struct Frame {
    QByteArray path; // with its trailing "/"
    QByteArray name; // its name in its parent
    int fd = -1;     // held while it is shallow enough
    dev_t device = 0;
    ino_t inode = 0;
    FolderEntries entries;
    std::size_t next = 0; // the next sub-folder to walk
};

class Walker {
public:
    Walker(const FileFilter& keep, const FolderVisit& visit, const std::atomic<bool>* cancel)
        : keep_(keep), visit_(visit), cancel_(cancel) {}
    ~Walker() {
        for (Frame& f : stack_)
            closeHeld(f);
    }

    WalkEnd run(const QString& root, int* error) {
        QByteArray path = files::NativePath(root);
        const int fd = OpenAt(AT_FDCWD, path.constData(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            if (error)
                *error = errno;
            return errno == ENOENT || errno == ENOTDIR ? WalkEnd::RootNotFound : WalkEnd::RootUnreadable;
        }
        Frame top;
        top.fd = fd;
        struct stat info {};
        int listError = 0;
        if (::fstat(fd, &info) != 0 || !ReadEntries(fd, top.entries, keep_, &listError)) {
            if (error)
                *error = listError ? listError : errno;
            ::close(fd);
            return WalkEnd::RootUnreadable;
        }
        if (!path.endsWith('/'))
            path += '/';
        top.path = path;
        top.device = info.st_dev;
        top.inode = info.st_ino;
        device_ = info.st_dev;
        stack_.push_back(std::move(top));

        while (!stack_.empty()) {
            if (cancel_ && cancel_->load(std::memory_order_relaxed))
                return WalkEnd::Cancelled;
            Frame& f = stack_.back();
            if (f.next < f.entries.folders.size()) {
                const QByteArray name = f.entries.folders[f.next++];
                descend(name);
                continue;
            }
            // Every sub-folder is done: the folder's own files.
            const bool temporary = f.fd < 0;
            const int folderFd = temporary ? reopen(stack_.size() - 1) : f.fd;
            if (folderFd >= 0 && !f.entries.files.empty())
                visit_(f.path, folderFd, f.entries.files);
            if (temporary && folderFd >= 0)
                ::close(folderFd);
            closeHeld(stack_.back());
            stack_.pop_back();
        }
        return WalkEnd::Done;
    }

private:
    static void closeHeld(Frame& f) {
        if (f.fd >= 0)
            ::close(f.fd);
        f.fd = -1;
    }

    void descend(const QByteArray& name) {
        const std::size_t parent = stack_.size() - 1;
        const bool temporaryParent = stack_[parent].fd < 0;
        const int parentFd = temporaryParent ? reopen(parent) : stack_[parent].fd;
        if (parentFd < 0)
            return;
        const int fd = OpenAt(parentFd, name.constData(), kDirFlags);
        if (temporaryParent)
            ::close(parentFd);
        if (fd < 0)
            return; // a link to a folder (O_NOFOLLOW), gone, or not ours to open
        struct stat info {};
        Frame child;
        const bool enter = ::fstat(fd, &info) == 0 && info.st_dev == device_ && !onTheWayDown(info) &&
                           ReadEntries(fd, child.entries, keep_, nullptr);
        if (!enter) {
            ::close(fd);
            return;
        }
        child.path = stack_[parent].path + name + '/';
        child.name = name;
        child.device = info.st_dev;
        child.inode = info.st_ino;
        child.fd = fd;
        if (stack_.size() >= kHeldFolders)
            closeHeld(child);
        stack_.push_back(std::move(child));
    }

    bool onTheWayDown(const struct stat& info) const {
        return std::any_of(stack_.begin(), stack_.end(),
                           [&](const Frame& f) { return f.device == info.st_dev && f.inode == info.st_ino; });
    }

    // Opens a folder that is not held, from its nearest held ancestor, and checks it is still the
    // folder that was listed. -1 when it is not.
    int reopen(std::size_t index) const {
        std::size_t held = index;
        while (stack_[held].fd < 0)
            --held; // the root is always held
        QByteArray relative;
        for (std::size_t i = held + 1; i <= index; ++i) {
            if (!relative.isEmpty())
                relative += '/';
            relative += stack_[i].name;
        }
        const int fd = OpenAt(stack_[held].fd, relative.constData(), kDirFlags);
        if (fd < 0)
            return -1;
        struct stat info {};
        if (::fstat(fd, &info) != 0 || info.st_dev != stack_[index].device ||
            info.st_ino != stack_[index].inode) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    const FileFilter& keep_;
    const FolderVisit& visit_;
    const std::atomic<bool>* cancel_;
    dev_t device_ = 0;
    std::vector<Frame> stack_;
};

} // namespace

bool ListFolder(int dirfd, FolderEntries& out, const FileFilter& keep, int* error) {
    if (::lseek(dirfd, 0, SEEK_SET) < 0) {
        if (error)
            *error = errno;
        return false;
    }
    return ReadEntries(dirfd, out, keep, error);
}

std::optional<FolderEntries> ListFolder(const QString& folder, const FileFilter& keep, int* error) {
    const int fd = OpenAt(AT_FDCWD, files::NativePath(folder).constData(),
                          O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = errno;
        return std::nullopt;
    }
    FolderEntries entries;
    const bool ok = ReadEntries(fd, entries, keep, error);
    ::close(fd);
    if (!ok)
        return std::nullopt;
    return entries;
}

WalkEnd WalkFolders(const QString& root, const FileFilter& keep, const FolderVisit& visit,
                    const std::atomic<bool>* cancel, int* error) {
    Walker walker(keep, visit, cancel);
    return walker.run(root, error);
}

} // namespace kelvane::search
