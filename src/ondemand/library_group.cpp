// Loading a library group with dlopen and resolving its functions; see library_group.h.
#include "ondemand/library_group.h"

#include <QStringList>

#include <dlfcn.h>
#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace kelvane::ondemand {

namespace {

// One mapping of /proc/self/smaps: its range, permissions and file, and how many kB of it are
// copies of the process's own (written pages: relocated data) rather than the file's.
struct Mapping {
    unsigned long start = 0;
    unsigned long end = 0;
    char permissions[5] = {};
    std::string file;
    unsigned long anonymousKb = 0;
};

// Read with stdio, a line at a time: the file is large (about 25 lines a mapping) and this runs
// beside the program's other threads, so it should leave next to nothing allocated behind.
std::vector<Mapping> ReadMappings() {
    std::vector<Mapping> mappings;
    std::FILE* smaps = std::fopen("/proc/self/smaps", "re");
    if (!smaps)
        return mappings;
    char line[4096];
    while (std::fgets(line, sizeof line, smaps)) {
        Mapping m;
        int fileAt = 0;
        unsigned long kb = 0;
        if (std::sscanf(line, "%lx-%lx %4s %*x %*s %*u %n", &m.start, &m.end, m.permissions, &fileAt) == 3 &&
            fileAt > 0) {
            m.file.assign(line + fileAt, std::strcspn(line + fileAt, "\n"));
            mappings.push_back(std::move(m));
        } else if (std::sscanf(line, "Anonymous: %lu kB", &kb) == 1 && !mappings.empty()) {
            mappings.back().anonymousKb = kb;
        }
    }
    std::fclose(smaps);
    return mappings;
}

std::set<std::string> MappedFiles() {
    std::set<std::string> files;
    for (Mapping& m : ReadMappings())
        files.insert(std::move(m.file));
    return files;
}

// Loading a library and the ones it pulls in reads much of each once (relocation and symbol
// tables, the constructors' code): those pages stay counted in the process's resident memory,
// though only a fraction is used again (FFmpeg's closure: about 20 MB read, a few MB used). The
// read-only mappings of the files this load mapped, where nothing is a copy of the process's own
// (relocated data is), are handed back; the pages used later come back from the page cache.
void ReleaseLoadingPages(const std::set<std::string>& mappedBefore) {
    for (const Mapping& m : ReadMappings()) {
        if (m.file.starts_with('/') && !mappedBefore.contains(m.file) && m.permissions[1] != 'w' &&
            m.permissions[3] == 'p' && m.anonymousKb == 0)
            madvise(reinterpret_cast<void*>(m.start), m.end - m.start, MADV_DONTNEED);
    }
}

} // namespace

LibraryGroup::LibraryGroup(const char* name, std::span<const char* const> sonames,
                           std::span<const char* const> functions)
    : name_(name), sonames_(sonames), functions_(functions) {}

bool LibraryGroup::load(QString* error) {
    std::call_once(once_, [this] { loadOnce(); });
    if (!error_.isEmpty() && error)
        *error = error_;
    return error_.isEmpty();
}

void* LibraryGroup::function(int index) {
    if (!load(nullptr)) {
        std::fprintf(stderr, "kelvane: %s\n", qPrintable(error_));
        std::abort();
    }
    return resolved_[static_cast<std::size_t>(index)];
}

void LibraryGroup::loadOnce() {
    // Kept for the life of the process (never closed), local to their users: nothing else is
    // resolved against them.
    const std::set<std::string> mappedBefore = MappedFiles();
    std::vector<void*> handles;
    for (const char* soname : sonames_) {
        void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            error_ = QStringLiteral("%1 could not be loaded (%2)")
                         .arg(QLatin1String(name_), QString::fromLocal8Bit(dlerror()));
            return;
        }
        handles.push_back(handle);
    }
    std::vector<void*> resolved;
    resolved.reserve(functions_.size());
    for (const char* function : functions_) {
        void* address = nullptr;
        for (void* handle : handles) {
            if ((address = dlsym(handle, function)))
                break;
        }
        if (!address) {
            QStringList parts;
            for (const char* soname : sonames_)
                parts << QLatin1String(soname);
            error_ = QStringLiteral("%1 could not be loaded (no function %2 in %3)")
                         .arg(QLatin1String(name_), QLatin1String(function), parts.join(QLatin1String(", ")));
            return;
        }
        resolved.push_back(address);
    }
    resolved_ = std::move(resolved);
    ReleaseLoadingPages(mappedBefore);
}

} // namespace kelvane::ondemand
