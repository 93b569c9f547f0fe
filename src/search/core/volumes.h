// The drives a search can look in: the mounted volumes (QStorageInfo) that hold files of their own,
// leaving out the kernel's pseudo file systems, package images and network shares.
#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <sys/types.h>
#include <vector>

namespace kelvane::search {

struct Volume {
    QString rootPath; // where it is mounted
    QString shown;    // as the drive list shows it: the mount point, and the volume's name in brackets
    dev_t device = 0; // its root's st_dev when the list was filled
};

// Whether a file system type (as /proc/self/mounts names it) is one to search.
bool IsSearchableFileSystem(QByteArrayView type);

// The mounted, ready volumes of a searchable type, ordered by mount point.
std::vector<Volume> SearchableVolumes();

// The volume for a folder, as if one were mounted there (its shown text given); none when the
// folder is not there.
std::optional<Volume> VolumeAt(const QString& rootPath, const QString& shown);

// Whether the volume is still there: its root exists and is the same file system as when the list
// was filled, or is a mount point again (a medium put back).
bool VolumeAvailable(const Volume& volume);

} // namespace kelvane::search
