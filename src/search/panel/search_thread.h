// A drive's search on a thread of its own, one at a time, for a window that keeps its event loop
// meanwhile (the sound, the clock and every timer go on) and yet looks and acts as if it were busy:
// the wait cursor shows and the window takes no input until the results come back, in one batch,
// on the UI thread, ready for the result list (each column's order already worked out). Ending the
// thread's owner during a search stops the walk at its next folder.
#pragma once

#include "search/core/music_search.h"
#include "search/core/volumes.h"
#include "search/panel/result_list.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

class QWidget;

namespace kelvane::search {

// Runs one search of a volume's root for a type, on the search's own thread.
using SearchRun =
    std::function<SearchOutcome(const QString& root, const QString& type, const std::atomic<bool>& cancel)>;

// What a search hands back.
struct SearchJob {
    bool driveGone = false;                     // no drive chosen, or its volume has gone
    WalkEnd end = WalkEnd::Done;                // how the walk ended
    std::shared_ptr<const ResultTable> results; // the walk's results, as the result list shows them
    QString recordPath;                         // where a record of the results was written, "" when none was
    QString recordError;                        // why it could not be
};

class SearchThread : public QObject {
public:
    // window: the window that takes no input while a search runs; leave: the CPU RunSearch leaves
    // free when it runs the search.
    explicit SearchThread(QWidget* window, CpuToLeave leave = {}, QObject* parent = nullptr);
    ~SearchThread() override;

    // Runs once the walk has ended and its results are made, still on the search's thread (writing a
    // record of the results).
    using AfterWalk = std::function<void(SearchJob& job)>;
    // Runs on the UI thread with the search's results, the cursor and the window's input restored.
    using Finished = std::function<void(SearchJob& job)>;

    // Starts a search of drive's root for type (run, or RunSearch when run is empty); false, doing
    // nothing, while one is running.
    bool start(const std::optional<Volume>& drive, const QString& type, const SearchRun& run,
               AfterWalk afterWalk, Finished finished);
    bool running() const { return running_; }

private:
    class InputBlock;
    void finish(const std::shared_ptr<SearchJob>& job, const Finished& finished);

    QWidget* window_;
    const CpuToLeave leave_;
    std::thread worker_;
    std::atomic<bool> cancel_{false};
    std::unique_ptr<InputBlock> inputBlock_;
    bool running_ = false;
};

} // namespace kelvane::search
