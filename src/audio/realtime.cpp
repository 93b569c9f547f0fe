// The per-thread flag behind realtime.h.
#include "audio/realtime.h"

#include <malloc.h>

namespace kelvane::audio::realtime {
namespace {
thread_local bool mixing = false;
}

bool inMixingCode() noexcept {
    return mixing;
}
void KeepProcessMemoryMapped() noexcept {
    // The largest threshold the allocator takes (32 MiB on 64-bit systems): only blocks beyond it
    // get mappings of their own. Memory is handed back only past 512 MiB free at the heap's top.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargestHeapBlock));
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
}

MixingScope::MixingScope() noexcept {
    mixing = true;
}
MixingScope::~MixingScope() {
    mixing = false;
}

} // namespace kelvane::audio::realtime
