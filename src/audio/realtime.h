// Marks the code that runs on the audio thread, so a test build can check what it does there: the
// mixing code may not lock, allocate, log or touch files. A test's allocation hook asks
// inMixingCode() and counts what it sees.
#pragma once

#include <cstddef>

namespace kelvane::audio::realtime {

// True while the calling thread is inside the mixing code.
bool inMixingCode() noexcept;

// Keeps the memory the process has mapped: freed memory is not handed back to the system, and large
// blocks come from the heap rather than from mappings of their own. Unmapping memory, or mapping it
// afresh, interrupts every thread of the process to bring its address translations up to date, the
// audio thread among them; work that builds and drops many objects (a drive-wide search) would
// otherwise make the audio thread's periods dearer, and on a virtual machine drop them. Called
// once, at start-up, before any thread starts.
void KeepProcessMemoryMapped() noexcept;
// Blocks up to this size come from the heap once KeepProcessMemoryMapped has run (the largest
// threshold the allocator takes on 64-bit systems); larger ones get mappings of their own.
inline constexpr std::size_t kLargestHeapBlock = 32 * 1024 * 1024;

class MixingScope {
public:
    MixingScope() noexcept;
    ~MixingScope();
    MixingScope(const MixingScope&) = delete;
    MixingScope& operator=(const MixingScope&) = delete;
};

} // namespace kelvane::audio::realtime
