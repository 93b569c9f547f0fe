// Loading a library group with dlopen and resolving its functions; see library_group.h.
#include "ondemand/library_group.h"

#include "ondemand/resident_pages.h"

#include <QStringList>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace kelvane::ondemand {

// The spans only refer to the name and function arrays, which must outlive the group.
LibraryGroup::LibraryGroup(const char* name, std::span<const char* const> sonames,
                           std::span<const char* const> functions)
    : name_(name), sonames_(sonames), functions_(functions) {}

bool LibraryGroup::load(QString* error) {
    // call_once runs loadOnce exactly once even when threads race, and the others wait for it.
    // error_ is written only there, so it is read here without a lock. A failed load is never
    // retried.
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
    // index counts in the order of the functions span, which is also resolved_'s order.
    return resolved_[static_cast<std::size_t>(index)];
}

void LibraryGroup::loadOnce() {
    // Kept for the life of the process (never closed), local to their users: nothing else is
    // resolved against them.
    const std::set<std::string> mappedBefore = MappedFiles();
    std::vector<void*> handles;
    for (const char* soname : sonames_) {
        // RTLD_NOW binds every symbol at once, so a library with a missing dependency fails here
        // rather than at a later call.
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
        // Each function is taken from the first listed library that exports it.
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
    // resolved_ is filled only when every function was found; a failure leaves it empty and error_
    // set.
    resolved_ = std::move(resolved);
    ReleasePagesMappedSince(mappedBefore);
}

} // namespace kelvane::ondemand
