// How long the window stops answering while some work runs: the longest gap between two turns of
// the event loop, measured from the loop itself by a zero-interval timer, from the start of the
// work until it and what it left behind (its painting) are done.
#pragma once

#include <functional>

namespace kelvane::bench {

struct Stall {
    double wallMs = 0; // the longest time between two turns of the event loop
    double cpuMs = 0;  // the most processor time the UI thread spent between two turns
};

// The calling thread's own processor time, in nanoseconds.
long long ThreadCpuNs();

// Runs start from the event loop and keeps the loop turning until done() holds and the loop has
// then been idle for settleMs (what the work left behind, such as painting, has run).
Stall LongestStall(const std::function<void()>& start, const std::function<bool()>& done, int settleMs = 300);

} // namespace kelvane::bench
