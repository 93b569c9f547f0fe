/*
 * Lists the mounted volumes a search may walk. Volumes whose file system type is in the left-out
 * table are dropped, and so are those whose root is not a readable folder. Each kept volume
 * records its root's device number. The list is sorted by root path, with repeats removed.
 * VolumeAvailable later compares that device number with the root's current one to tell whether
 * the volume is still there.
 */
#include "search/core/volumes.h"

#include "platform/files/native_path.h"

#include <QStorageInfo>

#include <algorithm>
#include <array>
#include <sys/stat.h>

namespace kelvane::search {

namespace {

// Kernel and memory file systems, package images (snaps), and file systems reached over a network.
constexpr std::array<const char*, 42> kLeftOut = {
    // pseudo and memory
    "proc", "sysfs", "devtmpfs", "devpts", "tmpfs", "ramfs", "cgroup", "cgroup2", "securityfs", "pstore",
    "efivarfs", "debugfs", "tracefs", "bpf", "configfs", "fusectl", "mqueue", "hugetlbfs", "autofs",
    "binfmt_misc", "rpc_pipefs", "nsfs", "selinuxfs", "nfsd", "rootfs", "squashfs", "fuse", "fuse.portal",
    "fuse.gvfsd-fuse", "fuse.lxcfs",
    // network
    "nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "9p", "ceph", "glusterfs", "fuse.sshfs",
    "fuse.rclone"};

// stat follows links, so a root that is a link to a folder counts. On failure, device is left as
// it was.
bool RootDevice(const QString& root, dev_t* device) {
    struct stat info {};
    if (::stat(files::NativePath(root).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    *device = info.st_dev;
    return true;
}

} // namespace

bool IsSearchableFileSystem(QByteArrayView type) {
    if (type.isEmpty())
        return false;
    return std::none_of(kLeftOut.begin(), kLeftOut.end(), [&](const char* t) { return type == t; });
}

std::vector<Volume> SearchableVolumes() {
    std::vector<Volume> volumes;
    for (const QStorageInfo& info : QStorageInfo::mountedVolumes()) {
        // A volume that is not ready, such as an empty drive, is skipped rather than waited on.
        if (!info.isValid() || !info.isReady() || !IsSearchableFileSystem(info.fileSystemType()))
            continue;
        const QString root = info.rootPath();
        QString shown = files::DisplayPath(root);
        if (!info.name().isEmpty())
            shown += QStringLiteral("  [%1]").arg(info.name());
        if (auto volume = VolumeAt(root, shown))
            volumes.push_back(std::move(*volume));
    }
    // Sorting puts equal root paths side by side, which std::unique needs, since it only drops
    // neighbouring repeats.
    std::sort(volumes.begin(), volumes.end(),
              [](const Volume& a, const Volume& b) { return a.rootPath < b.rootPath; });
    // A mount point mounted over again is listed once.
    volumes.erase(std::unique(volumes.begin(), volumes.end(),
                              [](const Volume& a, const Volume& b) { return a.rootPath == b.rootPath; }),
                  volumes.end());
    return volumes;
}

std::optional<Volume> VolumeAt(const QString& rootPath, const QString& shown) {
    Volume volume{rootPath, shown, 0};
    if (!RootDevice(rootPath, &volume.device))
        return std::nullopt;
    return volume;
}

bool VolumeAvailable(const Volume& volume) {
    dev_t now = 0;
    if (!RootDevice(volume.rootPath, &now))
        return false;
    // The same device means the same mount is still there.
    if (now == volume.device)
        return true;
    // Another device may be the volume mounted again. It counts only if Qt still sees a mount
    // rooted at exactly this path; otherwise the path now lies on its parent's file system.
    const QStorageInfo info(volume.rootPath);
    return info.isValid() && info.isReady() && info.rootPath() == volume.rootPath;
}

} // namespace kelvane::search
