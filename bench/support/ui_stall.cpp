// The event loop's longest gap while some work runs.
#include "bench/support/ui_stall.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <ctime>

namespace kelvane::bench {

long long ThreadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

Stall LongestStall(const std::function<void()>& start, const std::function<bool()>& done, int settleMs) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed(), lastCpu = ThreadCpuNs(), longest = 0, longestCpu = 0, doneAt = -1;
    QEventLoop loop;
    QTimer beat;
    beat.setInterval(0);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed(), cpu = ThreadCpuNs();
        longest = std::max(longest, now - last);
        longestCpu = std::max(longestCpu, cpu - lastCpu);
        last = now;
        lastCpu = cpu;
        if (doneAt < 0 && done())
            doneAt = now;
        if (doneAt >= 0 && now - doneAt > qint64(settleMs) * 1'000'000)
            loop.quit();
        if (now > 120'000'000'000) // two minutes: something is stuck
            loop.quit();
    });
    beat.start();
    QTimer::singleShot(20, start);
    loop.exec();
    return {longest / 1e6, longestCpu / 1e6};
}

} // namespace kelvane::bench
