/*
 * Runs one drive search on a worker thread while the UI thread keeps its event loop. start shows
 * the wait cursor, installs an application-wide filter that swallows input aimed at the window,
 * and launches the worker. The worker walks the volume, builds the result table and runs the
 * after-walk hook, then queues finish onto the object's thread. finish joins the worker, lifts the
 * block and the cursor, clears running_ and calls the finished callback. The destructor sets the
 * cancel flag and joins the worker, and a cancelled worker posts nothing.
 */
#include "search/panel/search_thread.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace kelvane::search {

// Keeps every user input from the window and its controls: a modal block that leaves the event
// loop, and so the sound, the timers and the painting, running.
class SearchThread::InputBlock : public QObject {
public:
    // Filtering on the application sees each event before it reaches any object, so input meant
    // for child controls is caught as well as input meant for the window itself.
    explicit InputBlock(QWidget* window) : window_(window) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease: {
            auto* widget = qobject_cast<QWidget*>(watched);
            // Returning true drops the event. Other top-level windows and non-widget objects still
            // get their input. window_ is a QPointer, so once the window is destroyed nothing more
            // is blocked.
            return widget && window_ && (widget == window_ || window_->isAncestorOf(widget));
        }
        default:
            return false;
        }
    }

private:
    QPointer<QWidget> window_;
};

SearchThread::SearchThread(QWidget* window, CpuToLeave leave, QObject* parent)
    : QObject(parent), window_(window), leave_(std::move(leave)) {}

// Setting cancel before the join lets a running walk see the flag. If running_ is still set,
// finish never ran, so the cursor pushed by start is popped here; the input block goes with its
// member.
SearchThread::~SearchThread() {
    cancel_ = true;
    if (worker_.joinable())
        worker_.join();
    if (running_)
        QApplication::restoreOverrideCursor();
}

bool SearchThread::start(const std::optional<Volume>& drive, const QString& type, const SearchRun& run,
                         AfterWalk afterWalk, Finished finished) {
    // A second start while one is running changes nothing: no cursor, no block, no thread.
    if (running_)
        return false;
    running_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    inputBlock_ = std::make_unique<InputBlock>(window_);
    // With an empty run, the default walk is RunSearch with default WalkThreads and a copy of
    // leave_.
    const SearchRun walk = run ? run
                               : SearchRun([leave = leave_](const QString& root, const QString& t,
                                                            const std::atomic<bool>& cancel) {
                                     return RunSearch(root, t, &cancel, WalkThreads(), leave);
                                 });
    cancel_ = false;
    // worker_ is never joinable here: start only gets past the running_ check after finish has
    // joined the previous worker. Assigning over a joinable std::thread would terminate the
    // program.
    worker_ = std::thread(
        [this, drive, type, walk, afterWalk = std::move(afterWalk), finished = std::move(finished)] {
            auto job = std::make_shared<SearchJob>();
            // With no drive or an unavailable volume, no walk runs and afterWalk is not called;
            // only driveGone is set.
            if (!drive || !VolumeAvailable(*drive)) {
                job->driveGone = true;
            } else {
                SearchOutcome outcome = walk(drive->rootPath, type, cancel_);
                job->end = outcome.end;
                // A cancelled walk keeps its end value but gets no results, so afterWalk is
                // skipped as well.
                if (!cancel_) {
                    // Each column's order takes a collation key for every text: kept off the audio
                    // thread's CPU as the walk is.
                    const KeptOffCpu offAudio(leave_);
                    job->results = std::make_shared<const ResultTable>(std::move(outcome));
                }
                if (afterWalk && job->results)
                    afterWalk(*job);
            }
            // The functor is queued with this as its context, so finish runs on the thread that
            // owns this object.
            if (!cancel_)
                QMetaObject::invokeMethod(
                    this, [this, job, finished] { finish(job, finished); }, Qt::QueuedConnection);
        });
    return true;
}

void SearchThread::finish(const std::shared_ptr<SearchJob>& job, const Finished& finished) {
    // The worker has already posted this call and has nothing left to do, so the join returns
    // promptly.
    if (worker_.joinable())
        worker_.join();
    // Input and cursor are restored, and running_ is cleared, before the callback runs, so
    // finished sees a live window and may start the next search.
    inputBlock_.reset();
    QApplication::restoreOverrideCursor();
    running_ = false;
    if (finished)
        finished(*job);
}

} // namespace kelvane::search
