// Growing the heap by one block freed at once, and mapping it in one call.
#include "app/start_up_heap.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

namespace kelvane::app {

StartUpHeap StartUpHeap::Reserve(std::size_t bytes) {
    StartUpHeap heap;
    // The block comes from the top of the heap, which grows for it; freed, it joins the top again and
    // stays there (the allocator hands back only far larger tops, audio/realtime.h), so the blocks
    // the window then asks for are carved from this same range.
    void* block = std::malloc(bytes);
    const auto begin = reinterpret_cast<std::uintptr_t>(block);
    // A block the allocator mapped on its own (a lower threshold, a heap that could not grow in
    // place) lies beyond the heap's end and is unmapped when freed: its range would belong to no
    // one, and nothing is reserved.
    const bool inHeap = block != nullptr && begin + bytes <= reinterpret_cast<std::uintptr_t>(sbrk(0));
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    if (inHeap) { // a block shorter than a whole page leaves an empty range, which map() skips
        heap.begin_ = (begin + page - 1) / page * page;
        heap.end_ = (begin + bytes) / page * page;
    }
    std::free(block);
    return heap;
}

void StartUpHeap::map() const {
    if (end_ <= begin_)
        return;
    // A kernel before 5.14 refuses the request, and the pages are mapped as they are touched.
    madvise(reinterpret_cast<void*>(begin_), end_ - begin_, MADV_POPULATE_WRITE);
    // Then one read of each page: on a virtual machine the host's side of a page the guest's kernel
    // has just mapped is still settled at its first access. The window's thread may be writing blocks
    // carved from the range meanwhile; the value read is not used.
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    for (std::uintptr_t address = begin_; address < end_; address += page)
        static_cast<void>(__atomic_load_n(reinterpret_cast<const char*>(address), __ATOMIC_RELAXED));
}

} // namespace kelvane::app
