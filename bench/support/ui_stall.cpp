// The event loop's longest gap while some work runs, from inside the loop and from beside it.
#include "bench/support/ui_stall.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <ctime>

namespace kelvane::bench {

namespace {

// Often enough that a stall is known to within this, rarely enough to cost the loop nothing.
constexpr auto kPingEvery = std::chrono::milliseconds(2);

// A type number registered once for the process, so that pings are told apart from Qt's own
// events.
const QEvent::Type kPing = static_cast<QEvent::Type>(QEvent::registerEventType());

struct PingEvent : QEvent {
    explicit PingEvent(long long sent) : QEvent(kPing), sentNs(sent) {}
    long long sentNs;
};

} // namespace

long long ThreadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

long long SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

Stall LongestStall(const std::function<void()>& start, const std::function<bool()>& done, int settleMs) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed(), lastCpu = ThreadCpuNs(), longest = 0, longestCpu = 0, doneAt = -1;
    QEventLoop loop;
    QTimer beat;
    // A zero-interval timer fires on every turn of an otherwise idle loop, so the time between two
    // firings is how long one turn took.
    beat.setInterval(0);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed(), cpu = ThreadCpuNs();
        longest = std::max(longest, now - last);
        longestCpu = std::max(longestCpu, cpu - lastCpu);
        last = now;
        lastCpu = cpu;
        if (doneAt < 0 && done())
            doneAt = now;
        // settleMs is in ms and the clock in ns: 300 ms is 300,000,000 ns after done() first held.
        if (doneAt >= 0 && now - doneAt > qint64(settleMs) * 1'000'000)
            loop.quit();
        if (now > 120'000'000'000) // two minutes: something is stuck
            loop.quit();
    });
    beat.start();
    // start runs 20 ms after the loop begins, inside the loop, so its own run is measured as a
    // gap.
    QTimer::singleShot(20, start);
    loop.exec();
    return {longest / 1e6, longestCpu / 1e6};
}

// Lives on the UI thread and answers each ping there.
class StallWatch::Receiver : public QObject {
public:
    explicit Receiver(StallWatch& watch) : watch_(watch) {}
    bool event(QEvent* e) override {
        if (e->type() != kPing)
            return QObject::event(e);
        watch_.answered(static_cast<PingEvent*>(e)->sentNs);
        return true;
    }

private:
    StallWatch& watch_;
};

// The receiver is made before the thread that posts to it starts. It belongs to the constructing
// thread, which is where answered() runs and whose processor time it reads.
StallWatch::StallWatch() : receiver_(std::make_unique<Receiver>(*this)), lastCpuNs_(ThreadCpuNs()) {
    thread_ = std::thread([this] { run(); });
}

StallWatch::~StallWatch() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    // Joined before the receiver goes, so run() never posts to a deleted object.
    thread_.join();
    receiver_.reset(); // a ping still posted goes with it
}

void StallWatch::mark() {
    std::lock_guard lock(mutex_);
    // A ping in flight is kept, so it still counts after the mark.
    longestNs_ = 0;
    longestCpuNs_ = 0;
}

Stall StallWatch::longest(long long untilNs) const {
    std::lock_guard lock(mutex_);
    // An unanswered ping older than the longest answered gap wins. A ping posted 12 ms before
    // untilNs, against a 5 ms longest, gives 12 ms.
    if (outstandingNs_ >= 0 && untilNs - outstandingNs_ > longestNs_)
        return {(untilNs - outstandingNs_) / 1e6, 0};
    return {longestNs_ / 1e6, longestCpuNs_ / 1e6};
}

long long StallWatch::unansweredSinceNs() const {
    std::lock_guard lock(mutex_);
    return outstandingNs_;
}

// At most one ping is in flight. After posting, the thread waits for the answer and then about 2
// ms more, so pings are spaced by the answer time plus kPingEvery.
void StallWatch::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        outstandingNs_ = SteadyNs();
        QCoreApplication::postEvent(receiver_.get(), new PingEvent(outstandingNs_));
        wake_.wait(lock, [this] { return stopping_ || outstandingNs_ < 0; });
        wake_.wait_for(lock, kPingEvery, [this] { return stopping_; });
    }
}

void StallWatch::answered(long long sentNs) {
    const long long now = SteadyNs(), cpu = ThreadCpuNs();
    {
        std::lock_guard lock(mutex_);
        if (now - sentNs > longestNs_) {
            longestNs_ = now - sentNs;
            // The UI thread's processor time since the previous answer is kept only for a new
            // longest stall; lastCpuNs_ moves on with every answer.
            longestCpuNs_ = cpu - lastCpuNs_;
        }
        lastCpuNs_ = cpu;
        outstandingNs_ = -1;
    }
    wake_.notify_one();
}

} // namespace kelvane::bench
