// A split walk's visits as they were made, part by part, from every thread, and read back through
// the marks of the parts handed on: in the order of the same walk on one thread. Each visit is kept
// as one line, made by the caller's LineOf (by default "folder: file,file").
#pragma once

#include "search/core/folder_walk.h"

#include <QByteArray>
#include <QByteArrayList>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace kelvane::testing {

class SplitWalkRecording {
public:
    using LineOf = std::function<QByteArray(const QByteArray& folder, const std::vector<QByteArray>& files)>;

    explicit SplitWalkRecording(LineOf line =
                                    [](const QByteArray& folder, const std::vector<QByteArray>& files) {
                                        return folder + ": " +
                                               QByteArrayList(files.begin(), files.end()).join(',');
                                    })
        : line_(std::move(line)) {}

    // The walk's sinks; with a flag, each visit sets it.
    search::SinkMaker maker(std::atomic<bool>* stopAfterFirstVisit = nullptr) {
        stop_ = stopAfterFirstVisit;
        return [this] {
            return std::make_unique<Sink>(*this);
        };
    }

    QByteArrayList inWalkOrder() const {
        QByteArrayList lines;
        std::vector<std::pair<std::size_t, std::size_t>> way{{0, 0}}; // part, next entry
        while (!way.empty()) {
            auto& [part, next] = way.back();
            const auto it = parts_.find(part);
            if (it == parts_.end() || next == it->second.size()) {
                way.pop_back();
                continue;
            }
            const auto& [mark, line] = it->second[next++];
            if (mark)
                way.push_back({*mark, 0});
            else
                lines.append(line);
        }
        return lines;
    }
    std::size_t handedOn() const { return marks_; }
    std::size_t visits() const { return visits_; }
    // Called with each visit's folder as it is made, on the thread that makes it.
    void onEachVisit(std::function<void(const QByteArray& folder)> hook) { hook_ = std::move(hook); }

private:
    using Entry = std::pair<std::optional<std::size_t>, QByteArray>; // a part's mark, or a visit's line

    class Sink : public search::WalkSink {
    public:
        explicit Sink(SplitWalkRecording& all) : all_(all) {}
        void startPart(std::size_t part) override { part_ = part; }
        void visit(const QByteArray& folder, int, const std::vector<QByteArray>& files) override {
            add({std::nullopt, all_.line_(folder, files)});
            if (all_.hook_)
                all_.hook_(folder);
            if (all_.stop_)
                all_.stop_->store(true);
        }
        void partHere(std::size_t part) override { add({part, {}}); }

    private:
        void add(Entry&& entry) {
            const std::lock_guard lock(all_.mutex_);
            ++(entry.first ? all_.marks_ : all_.visits_);
            all_.parts_[part_].push_back(std::move(entry));
        }
        SplitWalkRecording& all_;
        std::size_t part_ = 0;
    };

    const LineOf line_;
    std::atomic<bool>* stop_ = nullptr;
    std::function<void(const QByteArray& folder)> hook_;
    mutable std::mutex mutex_;
    std::map<std::size_t, std::vector<Entry>> parts_;
    std::size_t visits_ = 0, marks_ = 0;
};

} // namespace kelvane::testing
