// How long the window stops answering while some work runs, measured in two ways:
//   - LongestStall: the longest gap between two turns of the event loop, from a zero-interval timer
//     of a loop it runs itself, from the start of the work until it and what it left behind (its
//     painting) are done; for work a benchmark starts from its own code;
//   - StallWatch: from a thread of its own, a ping posted to the UI thread's loop every few
//     milliseconds and the time until the loop handled it; it runs beside whatever loop the UI
//     thread is in (the program's own, a modal dialog's) and keeps no processor busy, for the real
//     program driven from outside.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace kelvane::bench {

struct Stall {
    double wallMs = 0; // the longest time between two turns of the event loop
    double cpuMs = 0;  // the most processor time the UI thread spent between two turns
};

// The calling thread's own processor time, in nanoseconds.
long long ThreadCpuNs();
// The steady clock the watch uses, in nanoseconds.
long long SteadyNs();

// Runs start from the event loop and keeps the loop turning until done() holds and the loop has
// then been idle for settleMs (what the work left behind, such as painting, has run).
Stall LongestStall(const std::function<void()>& start, const std::function<bool()>& done, int settleMs = 300);

class StallWatch {
public:
    // Made on the UI thread, whose loop it watches from then on.
    StallWatch();
    ~StallWatch();
    StallWatch(const StallWatch&) = delete;
    StallWatch& operator=(const StallWatch&) = delete;

    // From any thread: starts a stretch of the figures afresh.
    void mark();
    // The longest stall since mark(), counting a ping still unanswered at untilNs (SteadyNs) as a
    // stall from its posting until then (whose processor time is not known: 0).
    Stall longest(long long untilNs) const;
    Stall longest() const { return longest(SteadyNs()); }
    // When the ping the loop has not answered yet was posted (SteadyNs), -1 when none waits.
    long long unansweredSinceNs() const;

private:
    class Receiver;
    void run();
    void answered(long long sentNs);

    std::unique_ptr<Receiver> receiver_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    long long outstandingNs_ = -1; // the posting time of the ping not yet answered
    long long longestNs_ = 0, longestCpuNs_ = 0, lastCpuNs_ = 0;
    std::thread thread_;
};

} // namespace kelvane::bench
