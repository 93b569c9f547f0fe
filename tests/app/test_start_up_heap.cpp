// The start-up's heap: blocks asked for after it is reserved and mapped are carved from pages
// already there, so writing them takes (almost) no page faults.
#include "app/start_up_heap.h"
#include "audio/realtime.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace kelvane;

namespace {

long MinorFaultsOfThisThread() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

} // namespace

TEST(StartUpHeap, BlocksAskedForAfterItAreWrittenWithoutFaults) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer's allocator keeps no heap of its own to grow";
#endif
    audio::realtime::KeepProcessMemoryMapped(); // as the program's entry does first
    constexpr std::size_t kReserved = 16 * 1024 * 1024;
    constexpr std::size_t kBlock = 200, kBlocks = 40000; // about 8 MB, as the window's build
    const app::StartUpHeap heap = app::StartUpHeap::Reserve(kReserved);
    heap.map();
    const long pages = static_cast<long>(kBlock * kBlocks) / sysconf(_SC_PAGESIZE);

    std::vector<void*> blocks;
    blocks.reserve(kBlocks);
    const long before = MinorFaultsOfThisThread();
    for (std::size_t i = 0; i < kBlocks; ++i) {
        blocks.push_back(std::malloc(kBlock));
        std::memset(blocks.back(), 0x5a, kBlock);
    }
    const long faults = MinorFaultsOfThisThread() - before;
    for (void* block : blocks)
        std::free(block);
    // Each of the ~2,000 pages would fault once if the reserve had not been mapped.
    EXPECT_LT(faults, pages / 20) << faults << " faults writing " << pages << " pages";
}
