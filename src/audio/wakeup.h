// A wake-up one thread sleeps on and any thread gives, the audio thread included: giving it takes no
// lock and allocates nothing (one atomic exchange, and a futex wake only when the other side sleeps).
// It is binary: wake-ups given while nobody sleeps merge into one, and one given before the sleep
// is not lost, so a sleeper checks its condition, sleeps, and checks again.
#pragma once

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kelvane::audio {

class Wakeup {
public:
    // Any thread.
    void give() noexcept {
        if (state_.exchange(kGiven, std::memory_order_acq_rel) == kSleeping) {
            ::syscall(SYS_futex, &state_, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
        }
    }

    // The one sleeping thread: returns once a wake-up has been given since the last return.
    void sleep() noexcept { sleepUntil(nullptr); }

    // The same, but returns after `timeout` at the latest; whether a wake-up came.
    bool sleepFor(std::chrono::nanoseconds timeout) noexcept {
        timespec deadline{};
        ::clock_gettime(CLOCK_MONOTONIC, &deadline);
        const long long ns = deadline.tv_nsec + timeout.count();
        deadline.tv_sec += static_cast<time_t>(ns / 1000000000);
        deadline.tv_nsec = static_cast<long>(ns % 1000000000);
        return sleepUntil(&deadline);
    }

private:
    // deadline: on CLOCK_MONOTONIC, or nullptr for none.
    bool sleepUntil(const timespec* deadline) noexcept {
        std::uint32_t expected = kIdle;
        if (state_.compare_exchange_strong(expected, kSleeping, std::memory_order_acq_rel)) {
            while (state_.load(std::memory_order_acquire) == kSleeping) {
                if (::syscall(SYS_futex, &state_, FUTEX_WAIT_BITSET_PRIVATE, kSleeping, deadline, nullptr,
                              FUTEX_BITSET_MATCH_ANY) != 0 &&
                    errno == ETIMEDOUT) {
                    break;
                }
            }
        }
        // An exchange, not a store: it also takes in what a wake-up given meanwhile published.
        return state_.exchange(kIdle, std::memory_order_acq_rel) == kGiven;
    }

    static constexpr std::uint32_t kIdle = 0;
    static constexpr std::uint32_t kSleeping = 1;
    static constexpr std::uint32_t kGiven = 2;
    static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));
    std::atomic<std::uint32_t> state_{kIdle};
};

} // namespace kelvane::audio
