// The heap the window's construction grows into, mapped before it is needed. Every page a process
// touches for the first time costs a fault, and on a virtual machine a fault costs 10-15 us: the
// window's build touches about 2,000 heap pages one at a time (its controls, fonts and pictures,
// some 8 MB of small blocks), 20-25 ms of the window's thread. The kernel maps the same pages in
// one call for a tenth of that, and a helper thread can make that call while the window is built.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kelvane::app {

class StartUpHeap {
public:
    // Grows the allocator's heap by `bytes` and leaves them free, for the blocks that follow. On the
    // thread that will use them (the main thread's blocks come from the allocator's main heap), once
    // the allocator keeps blocks of that size in its heap (audio/realtime.h).
    static StartUpHeap Reserve(std::size_t bytes);

    // Maps the reserved pages and reads each once, on any thread; a page in use already stays as it
    // is. Before the allocator may hand free memory back (malloc_trim), since the range is the
    // heap's own.
    void map() const;

private:
    std::uintptr_t begin_ = 0, end_ = 0; // whole pages
};

} // namespace kelvane::app
