// The listing reads the folder with getdents64 and takes each entry's type from it, so a file is
// stat'ed only when the file system does not say what it is or when it is a link the filter kept.
#include "search/core/folder_walk.h"

#include "platform/files/native_path.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace kelvane::search {

namespace {

constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// Folders deeper than this are not held open while their sub-folders are walked, so that a very
// deep tree cannot use up the process's descriptors (which the audio decoders need too): the walk
// holds these and the folder it is in. Coming back up, it opens the folder above through "..", and
// takes it only when it is the very folder it left (device and inode); else it opens it again
// folder by folder from the nearest held ancestor, each step checked the same way. No path longer
// than one name is ever opened, however deep the tree. A split walk shares the held folders out
// among its threads, down to a few each.
constexpr std::size_t kHeldFolders = 32, kHeldPerThread = 8;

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

// A folder on the way down to a part of a split walk, for the loop guard.
struct Ancestor {
    dev_t device = 0;
    ino_t inode = 0;
};

// A folder to walk whole: the root, or a sub-folder handed to another thread, already open and
// checked (on the walk's file system, not on its own way down).
struct Part {
    std::size_t id = 0;
    QByteArray path; // with its trailing "/"
    int fd = -1;
    Ancestor self;
    std::vector<Ancestor> above; // root first
};

// Whether the open folder fd is the folder listed as self (not one put in its place since).
bool StillTheFolder(int fd, const Ancestor& self) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && info.st_dev == self.device && info.st_ino == self.inode;
}

struct Frame {
    QByteArray name;       // its name in its parent
    qsizetype pathEnd = 0; // its path, with its trailing "/", is the walker's path up to here
    int fd = -1;           // held while it is shallow enough or the walk is in it
    Ancestor self;
    FolderEntries entries;
    std::size_t next = 0;            // the next sub-folder to walk
    std::size_t end = 0;             // the sub-folders from here on were handed to other threads
    std::vector<std::size_t> handed; // their parts, the last sub-folder's first
};

class Split;

// Walks parts on one thread, into that thread's sink.
class Walker {
public:
    Walker(const FileFilter& keep, WalkSink& sink, const std::atomic<bool>* cancel, dev_t device,
           std::size_t held)
        : keep_(keep), sink_(sink), cancel_(cancel), device_(device), held_(held) {}
    ~Walker() { clear(); }

    // Lists the part's folder, taking its descriptor; false, with errno in error, when it cannot be.
    bool enter(Part&& part, int* error) {
        Frame top;
        top.fd = part.fd;
        if (!ReadEntries(part.fd, top.entries, keep_, error)) {
            ::close(part.fd);
            return false;
        }
        sink_.startPart(part.id);
        top.end = top.entries.folders.size();
        path_ = std::move(part.path);
        top.pathEnd = path_.size();
        top.self = part.self;
        above_ = std::move(part.above);
        for (const Ancestor& a : above_)
            onTheWay_.emplace(a.inode, 0);
        onTheWay_.emplace(top.self.inode, 0);
        stack_.push_back(std::move(top));
        return true;
    }

    bool hasSubFolders() const { return !stack_.back().entries.folders.empty(); }
    // From now on, sub-folders go to threads that wait for work.
    void splitOver(Split& split) { split_ = &split; }

    // Walks the part entered; false when cancelled.
    bool walk();

    bool cancelled() const { return cancel_ && cancel_->load(std::memory_order_relaxed); }

private:
    static void closeHeld(Frame& f) {
        if (f.fd >= 0)
            ::close(f.fd);
        f.fd = -1;
    }

    void clear() {
        for (Frame& f : stack_)
            closeHeld(f);
        stack_.clear();
        onTheWay_.clear();
    }

    void descend(const QByteArray& name);
    void ascend();
    void handOnShallowest();

    // Whether the folder, on the walk's file system, is one of those on the way down to the frame
    // at depth, that one included.
    bool onTheWayDown(const struct stat& info, std::size_t depth) const {
        const auto found = onTheWay_.find(info.st_ino);
        return found != onTheWay_.end() && found->second <= depth;
    }

    // Opens a folder that is not held again, folder by folder from its nearest held ancestor, and
    // checks each step is still the folder that was listed there (so no link, mount or other folder
    // put in its place is entered). -1 when one is not.
    int reopen(std::size_t index) const {
        std::size_t held = index;
        while (stack_[held].fd < 0)
            --held; // the part's top is always held
        int fd = stack_[held].fd;
        for (std::size_t i = held + 1; i <= index; ++i) {
            const int next = OpenAt(fd, stack_[i].name.constData(), kDirFlags);
            if (i > held + 1)
                ::close(fd);
            if (next < 0)
                return -1;
            if (!StillTheFolder(next, stack_[i].self)) {
                ::close(next);
                return -1;
            }
            fd = next;
        }
        return fd;
    }

    const FileFilter& keep_;
    WalkSink& sink_;
    const std::atomic<bool>* cancel_;
    const dev_t device_;
    const std::size_t held_; // folders of the part held open at most
    Split* split_ = nullptr;
    std::vector<Ancestor> above_;
    std::vector<Frame> stack_;
    // The inodes of the folders on the way down, with their depths in stack_ (0 for those above the
    // part): a folder is never on it twice.
    std::unordered_map<ino_t, std::size_t> onTheWay_;
    QByteArray path_; // of the folder the walk is in, with its trailing "/"
};

// The threads of a split walk and the parts they wait for. A part is handed on only while a thread
// waits for one, so that no more folders are held open than threads walk them.
class Split {
public:
    Split(const FileFilter& keep, const SinkMaker& sinks, const std::atomic<bool>* cancel, dev_t device,
          std::size_t held, std::size_t helpers)
        : keep_(keep), sinks_(sinks), cancel_(cancel), device_(device), held_(held),
          waiting_(std::ptrdiff_t(helpers)) {
        // The helpers count as waiting from the start: the first sub-folders are handed on whatever
        // the time the threads take to start.
        helpers_.reserve(helpers);
        try {
            while (helpers_.size() < helpers)
                helpers_.emplace_back([this] {
                    const std::unique_ptr<WalkSink> sink = sinks_();
                    work(*sink);
                });
        } catch (const std::system_error&) {
            // No more threads to be had: the walk goes on with those it has.
            waiting_.fetch_sub(std::ptrdiff_t(helpers - helpers_.size()), std::memory_order_relaxed);
        }
    }
    ~Split() {
        for (std::thread& t : helpers_)
            t.join();
    }
    Split(const Split&) = delete;
    Split& operator=(const Split&) = delete;

    // Whether a thread waits for a part that no queued one serves.
    bool wanted() const { return waiting_.load(std::memory_order_relaxed) > 0; }

    // Queues the part for a waiting thread; its number.
    std::size_t handOn(Part&& part) {
        const std::size_t id = part.id = parts_.fetch_add(1, std::memory_order_relaxed);
        {
            const std::lock_guard lock(mutex_);
            queue_.push_back(std::move(part));
            ++unfinished_;
            waiting_.fetch_sub(1, std::memory_order_relaxed);
        }
        wake_.notify_one();
        return id;
    }

    // The walk of the caller's part has ended: the caller helps until every part is walked.
    void partEnded(WalkSink& sink, bool walked) {
        if (!walked)
            cancelled_.store(true, std::memory_order_relaxed);
        finishOne();
        work(sink);
    }

    bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

private:
    void finishOne() {
        bool last;
        {
            const std::lock_guard lock(mutex_);
            last = --unfinished_ == 0;
            waiting_.fetch_add(1, std::memory_order_relaxed);
        }
        if (last)
            wake_.notify_all();
    }

    // Walks queued parts until none is left unfinished.
    void work(WalkSink& sink) {
        for (;;) {
            Part part;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return !queue_.empty() || unfinished_ == 0; });
                if (queue_.empty())
                    return;
                part = std::move(queue_.front());
                queue_.pop_front();
            }
            Walker walker(keep_, sink, cancel_, device_, held_);
            walker.splitOver(*this);
            if (walker.cancelled()) {
                ::close(part.fd);
                cancelled_.store(true, std::memory_order_relaxed);
            } else if (walker.enter(std::move(part), nullptr) && !walker.walk()) {
                cancelled_.store(true, std::memory_order_relaxed);
            }
            finishOne();
        }
    }

    const FileFilter& keep_;
    const SinkMaker& sinks_;
    const std::atomic<bool>* cancel_;
    const dev_t device_;
    const std::size_t held_;
    std::atomic<std::size_t> parts_{1};   // part 0 is the root's
    std::atomic<std::ptrdiff_t> waiting_; // threads waiting, less the parts queued for them
    std::atomic<bool> cancelled_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Part> queue_;
    std::size_t unfinished_ = 1; // parts queued or being walked, the root's among them
    std::vector<std::thread> helpers_;
};

bool Walker::walk() {
    while (!stack_.empty()) {
        if (cancelled()) {
            clear();
            return false;
        }
        Frame& f = stack_.back();
        if (f.fd < 0) {
            // Not reached again through "..": folder by folder from above. Gone or replaced, what
            // is left of it is left out.
            f.fd = reopen(stack_.size() - 1);
            if (f.fd < 0)
                f.end = f.next;
        }
        if (split_ && split_->wanted())
            handOnShallowest();
        if (f.next < f.end) {
            const QByteArray name = f.entries.folders[f.next++];
            descend(name);
            continue;
        }
        // Every sub-folder is done, here or elsewhere: the places of those walked elsewhere,
        // then the folder's own files.
        for (auto part = f.handed.rbegin(); part != f.handed.rend(); ++part)
            sink_.partHere(*part);
        if (f.fd >= 0 && !f.entries.files.empty())
            sink_.visit(path_, f.fd, f.entries.files);
        ascend();
    }
    return true;
}

// Leaves the folder the walk is in for the one above, which it opens through ".." when it is not
// held, checked to be the folder the walk came down from.
void Walker::ascend() {
    const int fd = stack_.back().fd;
    onTheWay_.erase(stack_.back().self.inode);
    stack_.pop_back();
    if (!stack_.empty()) {
        Frame& up = stack_.back();
        path_.truncate(up.pathEnd);
        if (up.fd < 0 && fd >= 0) {
            up.fd = OpenAt(fd, "..", kDirFlags);
            if (up.fd >= 0 && !StillTheFolder(up.fd, up.self))
                closeHeld(up); // moved since: walk() opens it from above
        }
    }
    if (fd >= 0)
        ::close(fd);
}

void Walker::descend(const QByteArray& name) {
    const std::size_t parent = stack_.size() - 1;
    const int fd = OpenAt(stack_[parent].fd, name.constData(), kDirFlags); // walk() opened it
    if (fd < 0)
        return; // a link to a folder (O_NOFOLLOW), gone, or not ours to open
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_dev != device_ || onTheWayDown(info, parent)) {
        ::close(fd);
        return;
    }
    Frame child;
    if (!ReadEntries(fd, child.entries, keep_, nullptr)) {
        ::close(fd);
        return;
    }
    child.end = child.entries.folders.size();
    child.name = name;
    child.self = {info.st_dev, info.st_ino};
    child.fd = fd;
    path_ += name;
    path_ += '/';
    child.pathEnd = path_.size();
    if (parent >= held_)
        closeHeld(stack_[parent]);
    onTheWay_.emplace(child.self.inode, stack_.size());
    stack_.push_back(std::move(child));
}

// Hands the last sub-folder not yet begun of the shallowest held folder that has one (most likely
// the largest share of the walk left) to a waiting thread, checked as descend() checks it. Deeper
// folders are walked where they are. The one sub-folder left of the folder the walk is in stays
// too: this thread would walk it next, so handing it on would only move the walk to another
// thread (down a chain of folders, at every level).
void Walker::handOnShallowest() {
    for (std::size_t depth = 0; depth < std::min(held_, stack_.size()); ++depth) {
        Frame& f = stack_[depth];
        if (f.next >= f.end || (depth + 1 == stack_.size() && f.next + 1 == f.end))
            continue;
        const QByteArray& name = f.entries.folders[--f.end];
        const int fd = OpenAt(f.fd, name.constData(), kDirFlags);
        if (fd < 0)
            return; // left out, as descend() leaves it
        struct stat info {};
        if (::fstat(fd, &info) != 0 || info.st_dev != device_ || onTheWayDown(info, depth)) {
            ::close(fd);
            return;
        }
        Part part{.path = path_.left(f.pathEnd) + name + '/', .fd = fd, .self = {info.st_dev, info.st_ino}};
        part.above = above_;
        for (std::size_t i = 0; i <= depth; ++i)
            part.above.push_back(stack_[i].self);
        f.handed.push_back(split_->handOn(std::move(part)));
        return;
    }
}

// Opens and checks the root as the first part; its listing is the walker's.
WalkEnd OpenRoot(const QString& root, Part& part, int* error) {
    QByteArray path = files::NativePath(root);
    const int fd = OpenAt(AT_FDCWD, path.constData(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = errno;
        return errno == ENOENT || errno == ENOTDIR ? WalkEnd::RootNotFound : WalkEnd::RootUnreadable;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        if (error)
            *error = errno;
        ::close(fd);
        return WalkEnd::RootUnreadable;
    }
    if (!path.endsWith('/'))
        path += '/';
    part = Part{.path = path, .fd = fd, .self = {info.st_dev, info.st_ino}};
    return WalkEnd::Done;
}

// The sink of a walk on one thread: the visits straight to the caller.
class VisitSink : public WalkSink {
public:
    explicit VisitSink(const FolderVisit& visit) : visit_(visit) {}
    void startPart(std::size_t) override {}
    void visit(const QByteArray& folder, int dirfd, const std::vector<QByteArray>& files) override {
        visit_(folder, dirfd, files);
    }
    void partHere(std::size_t) override {}

private:
    const FolderVisit& visit_;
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
    return WalkFoldersSplit(
        root, keep, 1, [&visit] { return std::make_unique<VisitSink>(visit); }, cancel, error);
}

std::size_t WalkThreads() {
    const std::size_t machine = std::thread::hardware_concurrency();
    return std::clamp<std::size_t>(machine > 1 ? machine - 1 : 1, 1, 4);
}

WalkEnd WalkFoldersSplit(const QString& root, const FileFilter& keep, std::size_t threads,
                         const SinkMaker& sinks, const std::atomic<bool>* cancel, int* error) {
    Part part;
    if (const WalkEnd opened = OpenRoot(root, part, error); opened != WalkEnd::Done)
        return opened;
    const dev_t device = part.self.device;
    threads = std::max<std::size_t>(threads, 1);
    const std::size_t held = std::max(kHeldFolders / threads, kHeldPerThread);
    std::unique_ptr<WalkSink> sink = sinks();
    Walker walker(keep, *sink, cancel, device, held);
    int listError = 0;
    if (!walker.enter(std::move(part), &listError)) {
        if (error)
            *error = listError;
        return WalkEnd::RootUnreadable;
    }
    if (threads <= 1 || !walker.hasSubFolders())
        return walker.walk() ? WalkEnd::Done : WalkEnd::Cancelled;
    Split split(keep, sinks, cancel, device, held, threads - 1);
    walker.splitOver(split);
    split.partEnded(*sink, walker.walk());
    sink.reset(); // its last visits done while the helpers end theirs
    return split.cancelled() ? WalkEnd::Cancelled : WalkEnd::Done;
}

} // namespace kelvane::search
