// Listing folders and walking a drive, without widgets, for the music search and the file browser.
//
// A listing holds a folder's sub-folders and its files, every entry included (hidden ones too), each
// list sorted by the names' bytes so that the order never depends on the file system's. A link to a
// folder is never followed; a link to a file counts as that file. FIFOs, sockets and devices are not
// files here: nothing that could block a reader is ever handed on.
//
// The walk goes depth first and stays on the root's file system: for each folder, its sub-folders,
// each walked whole, and then its own files. A folder already on the way down (a bind mount of an
// ancestor) is not entered again, so nothing loops. A folder that cannot be read is left out and the
// walk goes on. Every folder is opened from the one above it by its name alone, never by a path, so
// the walk reaches any depth (paths far longer than the system's PATH_MAX); a folder it opens again
// on its way back up is taken only when it is the one it left, never a link or a mount put in its
// place.
//
// A walk may be split over threads: while a thread waits for work, another hands it a sub-folder it
// has not begun (the last of its shallowest folder that has one), to be walked whole, and marks its
// place in its own visits. Read back through the marks, the visits are those of the walk on one
// thread, in its order.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelvane::search {

struct FolderEntries {
    std::vector<QByteArray> folders; // sub-folders, native names
    std::vector<QByteArray> files;   // regular files and links to them that the filter kept
    bool complete = true;            // false: reading stopped part-way; what was read is kept
};

// Which file names a listing keeps (all when empty). Called with the native name; it runs before any
// stat, so it is what keeps a walk over many files cheap.
using FileFilter = std::function<bool(QByteArrayView name)>;

// Lists the open folder dirfd. False, with errno in error, when it cannot be read at all.
bool ListFolder(int dirfd, FolderEntries& out, const FileFilter& keep = {}, int* error = nullptr);
// Lists the folder at a path (as the program carries paths).
std::optional<FolderEntries> ListFolder(const QString& folder, const FileFilter& keep = {},
                                        int* error = nullptr);

enum class WalkEnd {
    Done,
    RootNotFound,   // the root does not exist (a volume that has gone)
    RootUnreadable, // it exists but cannot be opened or listed
    Cancelled,
};

// One folder of the walk, in walk order: its path with a trailing "/" (native bytes; it may be too
// long for the system to open), the folder open for openat(), and its files that the filter kept,
// sorted.
using FolderVisit =
    std::function<void(const QByteArray& folder, int dirfd, const std::vector<QByteArray>& files)>;

// Walks root (a folder path as the program carries it) as described above. cancel, when given, is
// read before each folder; error gets errno when the root fails.
WalkEnd WalkFolders(const QString& root, const FileFilter& keep, const FolderVisit& visit,
                    const std::atomic<bool>* cancel = nullptr, int* error = nullptr);

// Where one thread's visits of a split walk go. The walk is cut into parts, each a folder walked
// whole by one thread; part 0 is the root's. Each thread's sink is made on that thread and used
// there only.
class WalkSink {
public:
    virtual ~WalkSink() = default;
    // The visits that follow, until the next call, belong to the given part.
    virtual void startPart(std::size_t part) = 0;
    virtual void visit(const QByteArray& folder, int dirfd, const std::vector<QByteArray>& files) = 0;
    // Here, in the current part's walk order, come the given part's visits (made on any thread).
    virtual void partHere(std::size_t part) = 0;
};
// Called once on each thread of the walk, possibly on several at once.
using SinkMaker = std::function<std::unique_ptr<WalkSink>()>;

// Threads a split walk uses, its caller's included: a few, leaving one of the machine's to the rest
// of the program (the sound above all).
std::size_t WalkThreads();

// WalkFolders on up to threads threads (1: the caller's only). keep is called on all of them.
// Cancelling ends every thread at its next folder.
WalkEnd WalkFoldersSplit(const QString& root, const FileFilter& keep, std::size_t threads,
                         const SinkMaker& sinks, const std::atomic<bool>* cancel = nullptr,
                         int* error = nullptr);

} // namespace kelvane::search
