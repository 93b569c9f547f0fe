// What the kernel counts for a process and its threads, read from /proc: CPU time (user + system),
// context switches, resident memory, the shared libraries mapped; and the machine's load average,
// printed beside every figure because the machine may be shared.
#pragma once

#include <QString>

#include <sys/types.h>

#include <optional>
#include <vector>

namespace kelvane::bench {

// Seconds of CPU, user and system.
struct CpuTimes {
    double user = 0;
    double system = 0;
    double total() const { return user + system; }
};
CpuTimes operator-(const CpuTimes& a, const CpuTimes& b);

// The whole process (every thread, those that have ended included), from /proc/<pid>/stat.
std::optional<CpuTimes> ProcessCpu(pid_t pid);

struct ThreadStats {
    pid_t tid = 0;
    QString name;      // the thread's name (comm)
    bool main = false; // the process's first thread (the UI thread of a Qt program)
    CpuTimes cpu;
    long long voluntarySwitches = 0; // the thread slept (waited) and was woken
    long long involuntarySwitches = 0;
};
// Every live thread of the process, from /proc/<pid>/task/*/{stat,status}.
std::vector<ThreadStats> ThreadsOf(pid_t pid);
// What each thread alive at both readings used between them, largest CPU first; threads that
// started in between count from zero.
std::vector<ThreadStats> ThreadUse(const std::vector<ThreadStats>& before,
                                   const std::vector<ThreadStats>& after);
// One line per thread: name, share of one core over `seconds`, wake-ups (voluntary switches) and
// preemptions a second. Threads under 0.05 % and 1 wake-up a second are counted in one line.
QString ThreadTable(const std::vector<ThreadStats>& use, double seconds);
// Every context switch of those threads, voluntary and not: each is a time the process was given a
// CPU, which on an idle machine wakes it from its sleep.
long long ContextSwitches(const std::vector<ThreadStats>& use);

// Resident memory in kB: now (VmRSS) and the most it has been (VmHWM), from /proc/<pid>/status;
// VmRSS in its parts: the process's own memory (RssAnon: heap, stacks, written library data),
// pages of files (RssFile: the executable, libraries, fonts) and shared memory (RssShmem: the
// window's pixels shared with the display server).
struct ResidentMemory {
    long long rssKb = 0;
    long long hwmKb = 0;
    long long anonKb = 0;
    long long fileKb = 0;
    long long shmemKb = 0;
};
std::optional<ResidentMemory> MemoryOf(pid_t pid);
// The proportional set size in kB (Pss from /proc/<pid>/smaps_rollup): resident memory with each
// page shared with other processes counted as its share, the measure of what the process itself
// holds.
std::optional<long long> ProportionalSetKb(pid_t pid);

// The number of distinct shared objects (*.so*) the process has mapped, from /proc/<pid>/maps.
int SharedLibraryCount(pid_t pid);

// The 1-minute load average.
double LoadAverage();

} // namespace kelvane::bench
