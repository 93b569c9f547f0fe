// A wake-up one thread sleeps on and any thread gives, the audio thread included: giving it takes no
// lock and allocates nothing (one atomic exchange, and a futex wake only when the other side sleeps).
// It is binary: wake-ups given while nobody sleeps merge into one, and one given before the sleep
// is not lost, so a sleeper checks its condition, sleeps, and checks again.
#pragma once

#include <atomic>
#include <cstdint>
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
    void sleep() noexcept {
        std::uint32_t expected = kIdle;
        if (state_.compare_exchange_strong(expected, kSleeping, std::memory_order_acq_rel)) {
            while (state_.load(std::memory_order_acquire) == kSleeping) {
                ::syscall(SYS_futex, &state_, FUTEX_WAIT_PRIVATE, kSleeping, nullptr, nullptr, 0);
            }
        }
        // An exchange, not a store: it also takes in what a wake-up given meanwhile published.
        state_.exchange(kIdle, std::memory_order_acq_rel);
    }

private:
    static constexpr std::uint32_t kIdle = 0;
    static constexpr std::uint32_t kSleeping = 1;
    static constexpr std::uint32_t kGiven = 2;
    static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));
    std::atomic<std::uint32_t> state_{kIdle};
};

} // namespace kelvane::audio
