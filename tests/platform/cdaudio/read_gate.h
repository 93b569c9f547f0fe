// A sector reader for the CD tests: the real one, with reads that a test holds (the read waits,
// deaf to any stop, as a drive's read stuck in its retries does) and sectors that fail to read.
// The gate is shared with the readers it opens, which may outlive the test's device; a watchdog
// lets every hold go after a while, so a command that waits for a held reader shows as a failure
// (the hold was let go before the command returned) instead of a hung test.
#pragma once

#include "platform/cdaudio/cd_device.h"
#include "platform/cdaudio/cd_sectors.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace kelvane::testing {

class ReadGate : public std::enable_shared_from_this<ReadGate> {
public:
    static std::shared_ptr<ReadGate> Make() { return std::shared_ptr<ReadGate>(new ReadGate); }
    ~ReadGate() {
        {
            std::lock_guard lock(mutex_);
            ending_ = true;
            changed_.notify_all();
        }
        watchdog_.join();
    }
    ReadGate(const ReadGate&) = delete;
    ReadGate& operator=(const ReadGate&) = delete;

    // The first read of the sector waits until release(lsn).
    void hold(std::int32_t lsn) {
        std::lock_guard lock(mutex_);
        holds_[lsn] = Hold::Armed;
    }
    void release(std::int32_t lsn) {
        std::lock_guard lock(mutex_);
        holds_[lsn] = Hold::Released;
        changed_.notify_all();
    }
    // Whether the sector's hold was let go (by the test or the watchdog).
    bool released(std::int32_t lsn) {
        std::lock_guard lock(mutex_);
        return holds_[lsn] == Hold::Released;
    }
    // Waits until a reader is inside the held read of the sector.
    bool waitUntilHeld(std::int32_t lsn) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kPatience, [&] { return holds_[lsn] != Hold::Armed; }) &&
               holds_[lsn] == Hold::Holding;
    }
    // Sectors from..to-1 fail to read.
    void fail(std::int32_t from, std::int32_t to) {
        std::lock_guard lock(mutex_);
        failFrom_ = from;
        failTo_ = to;
    }
    // Waits until no more than `left` of the readers the gate opened are still open.
    bool waitUntilClosed(int left = 0) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kPatience, [&] { return open_ <= left; });
    }

    cdaudio::SectorReaderFactory readers() {
        return [gate = shared_from_this()](
                   const QByteArray& source,
                   cdaudio::StopQuery stopped) -> std::unique_ptr<cdaudio::SectorReader> {
            auto real = cdaudio::OpenSectorReader(source, std::move(stopped));
            if (!real)
                return nullptr;
            return std::make_unique<Gated>(gate, std::move(real));
        };
    }

private:
    static constexpr auto kPatience = std::chrono::seconds(20);
    enum class Hold { Armed, Holding, Released };

    class Gated final : public cdaudio::SectorReader {
    public:
        Gated(std::shared_ptr<ReadGate> gate, std::unique_ptr<cdaudio::SectorReader> real)
            : gate_(std::move(gate)), real_(std::move(real)) {
            std::lock_guard lock(gate_->mutex_);
            ++gate_->open_;
        }
        ~Gated() override {
            real_.reset();
            std::lock_guard lock(gate_->mutex_);
            --gate_->open_;
            gate_->changed_.notify_all();
        }
        bool read(std::int32_t lsn, std::span<std::int16_t, cdaudio::kSamplesPerSector> out) override {
            {
                std::unique_lock lock(gate_->mutex_);
                const auto hold = gate_->holds_.find(lsn);
                if (hold != gate_->holds_.end() && hold->second == Hold::Armed) {
                    hold->second = Hold::Holding;
                    gate_->changed_.notify_all();
                    gate_->changed_.wait(lock, [&] { return hold->second == Hold::Released; });
                }
                if (lsn >= gate_->failFrom_ && lsn < gate_->failTo_)
                    return false;
            }
            return real_->read(lsn, out);
        }

    private:
        std::shared_ptr<ReadGate> gate_;
        std::unique_ptr<cdaudio::SectorReader> real_;
    };

    ReadGate()
        : watchdog_([this] {
              std::unique_lock lock(mutex_);
              if (changed_.wait_for(lock, 2 * kPatience, [this] { return ending_; }))
                  return;
              for (auto& [lsn, hold] : holds_)
                  hold = Hold::Released;
              changed_.notify_all();
          }) {}

    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::int32_t, Hold> holds_;
    std::int32_t failFrom_ = 0;
    std::int32_t failTo_ = 0;
    int open_ = 0;
    bool ending_ = false;
    std::thread watchdog_; // last: it starts once the rest is made
};

} // namespace kelvane::testing
