// Handing back library pages read once; see resident_pages.h.
#include "ondemand/resident_pages.h"

#include <sys/mman.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace kelvane::ondemand {

namespace {

// One mapping of /proc/self/smaps, and how many kB of it are the process's own copies of the
// file's pages (written: relocated data) rather than the page cache's.
struct Mapping {
    unsigned long start = 0;
    unsigned long end = 0;
    unsigned long offset = 0;
    char permissions[5] = {};
    std::string file;
    unsigned long copiedKb = 0;
};

// From /proc/self/maps (quick) or smaps (with what is copied: the kernel walks every page, some
// 15 ms for the program). With stdio, a line at a time: smaps is large (about 25 lines a mapping),
// and this runs beside the program's other threads, so it should leave next to nothing behind.
std::vector<Mapping> ReadMappings(const char* procFile) {
    std::vector<Mapping> mappings;
    std::FILE* smaps = std::fopen(procFile, "re");
    if (!smaps)
        return mappings;
    char line[4096];
    while (std::fgets(line, sizeof line, smaps)) {
        Mapping m;
        int fileAt = 0;
        unsigned long kb = 0;
        if (std::sscanf(line, "%lx-%lx %4s %lx %*s %*u %n", &m.start, &m.end, m.permissions, &m.offset,
                        &fileAt) == 4 &&
            fileAt > 0) {
            m.file.assign(line + fileAt, std::strcspn(line + fileAt, "\n"));
            mappings.push_back(std::move(m));
        } else if (std::sscanf(line, "Anonymous: %lu kB", &kb) == 1 && !mappings.empty()) {
            mappings.back().copiedKb = kb;
        }
    }
    std::fclose(smaps);
    return mappings;
}

// A private read-only mapping of a file with no page of the process's own: dropping its pages
// loses nothing, the next read maps the file's again.
template <typename Wanted> void ReleaseFilePages(Wanted wanted) {
    for (const Mapping& m : ReadMappings("/proc/self/smaps")) {
        if (m.file.starts_with('/') && m.permissions[1] != 'w' && m.permissions[3] == 'p' &&
            m.copiedKb == 0 && wanted(m))
            madvise(reinterpret_cast<void*>(m.start), m.end - m.start, MADV_DONTNEED);
    }
}

// The files of the releases held since HoldReleases, until ReleaseLoaderTables.
struct HeldReleases {
    std::mutex mutex;
    bool holding = false;
    std::set<std::string> files;
};
HeldReleases& Held() {
    static HeldReleases held;
    return held;
}

} // namespace

std::set<std::string> MappedFiles() {
    std::set<std::string> files;
    for (Mapping& m : ReadMappings("/proc/self/maps"))
        files.insert(std::move(m.file));
    return files;
}

void ReleasePagesMappedSince(const std::set<std::string>& mappedBefore) {
    {
        HeldReleases& held = Held();
        const std::lock_guard lock(held.mutex);
        if (held.holding) {
            for (const std::string& file : MappedFiles())
                if (!mappedBefore.contains(file))
                    held.files.insert(file);
            return;
        }
    }
    ReleaseFilePages([&](const Mapping& m) { return !mappedBefore.contains(m.file); });
}

void HoldReleases() {
    HeldReleases& held = Held();
    const std::lock_guard lock(held.mutex);
    held.holding = true;
}

void ReleaseLoaderTables() {
    HeldReleases& held = Held();
    std::set<std::string> files;
    {
        const std::lock_guard lock(held.mutex);
        held.holding = false;
        files.swap(held.files);
    }
    ReleaseFilePages([&](const Mapping& m) {
        return files.contains(m.file) || (m.offset == 0 && m.permissions[2] != 'x');
    });
}

} // namespace kelvane::ondemand
