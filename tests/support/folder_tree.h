// Folder trees deeper than a path can name, made and removed by the tests: every step is taken from
// an open folder (mkdirat, openat, unlinkat), so neither the length of a path (PATH_MAX) nor the
// process's descriptors limit the depth. std::filesystem::remove_all holds one descriptor per level
// and QDir::removeRecursively names every entry by its whole path; neither can remove such a tree.
#pragma once

#include <QByteArray>
#include <QString>

namespace kelvane::testing {

// A way down a tree, one folder open at a time: each step makes the sub-folder (or takes the one that
// is there) and goes into it; files, links and FIFOs are made in the folder reached.
class FolderClimber {
public:
    // Starts in the existing folder root (native bytes).
    explicit FolderClimber(const QByteArray& root);
    ~FolderClimber();
    FolderClimber(const FolderClimber&) = delete;
    FolderClimber& operator=(const FolderClimber&) = delete;

    // Each is false, with errno set, when the system refused it.
    bool down(const QByteArray& name);
    bool up(); // to the folder above, never above root
    bool file(const QByteArray& name, const QByteArray& bytes = {});
    bool link(const QByteArray& target, const QByteArray& name);
    bool fifo(const QByteArray& name);
    // Sets the permissions of the folder reached.
    bool permit(unsigned mode);

    // The folder reached: its native path without a final "/", and its depth below root.
    const QByteArray& path() const { return path_; }
    int depth() const { return depth_; }
    int fd() const { return fd_; }

private:
    QByteArray path_;
    int depth_ = 0;
    int fd_ = -1;
};

// A QTemporaryDir template for name: in memory (/dev/shm) where the system has it, else in the
// temporary folder. For what makes and removes files at every input (the fuzz targets).
QString InMemoryTemplate(const QString& name);

// Removes folder and everything in it, however deep, with at most two descriptors open; links are
// removed, never followed, and folders the tests locked are unlocked first. False when something
// could not be removed.
bool RemoveTree(const QByteArray& folder);

} // namespace kelvane::testing
