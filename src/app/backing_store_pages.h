// The main window's backing store sized before the window is shown, and its pages touched on a
// thread of its own meanwhile. The first paint writes every page of the store (8 MB at 1920 x 1080,
// memory shared with the X server), each first touch a page fault, and on a virtual machine a fault
// costs 10-15 us: some 15-20 ms of the first paint, spread over Qt's painting threads, which the
// window's thread waits for. The window's start-up leaves time enough to take them beside it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>

#include <future>

class QWidget;
class QWindow;

namespace kelvane::app {

class BackingStorePages : public QObject {
public:
    // Makes `window`'s native window if it has none yet, sizes its backing store for `size` (the size
    // it is about to be shown at) and starts touching the store's pages. Until they are touched,
    // whatever would paint the window or replace its store waits for them. Nothing is done where the
    // store is not an image that sizing allocates (platforms other than X11 and Qt's off-screen one).
    BackingStorePages(QWidget& window, QSize size);
    ~BackingStorePages() override; // the touching ends before the window may go

    bool touching() const { return touched_.valid(); }
    // Waits until every page has been touched.
    void finish();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
    QPointer<QWindow> handle_;
    std::future<void> touched_;
};

} // namespace kelvane::app
