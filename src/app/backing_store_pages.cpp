// Touching a window's backing store before its first paint.
#include "app/backing_store_pages.h"

#include <QBackingStore>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QWidget>
#include <QWindow>

#include <unistd.h>

namespace kelvane::app {

BackingStorePages::BackingStorePages(QWidget& window, QSize size) : window_(&window) {
    // Sizing the store allocates its image on these two; elsewhere (Wayland) the image comes at the
    // first paint, and asking for it before would find none.
    const QString platform = QGuiApplication::platformName();
    if (size.isEmpty() || (platform != QLatin1String("xcb") && platform != QLatin1String("offscreen")))
        return;
    static_cast<void>(window.winId()); // makes the native window, and with it the store
    QBackingStore* store = window.backingStore();
    handle_ = window.windowHandle();
    if (!store || !handle_)
        return;
    store->resize(size);
    QPaintDevice* device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return;
    auto* image = static_cast<QImage*>(device);
    uchar* const bits = image->bits(); // the store's own image is not shared: no copy is made
    const qsizetype bytes = image->sizeInBytes();
    if (!bits || bytes <= 0)
        return;
    // Qt paints the window, and resizes or drops its store, only on these objects' events (a repaint,
    // an exposure, the native window's end): those wait here for the pages first, so that nothing
    // writes to the store or frees it while it is touched.
    window.installEventFilter(this);
    handle_->installEventFilter(this);
    touched_ = std::async(std::launch::async, [bits, bytes] {
        // The image's content is undefined until it is painted: any byte will do.
        const auto page = static_cast<qsizetype>(sysconf(_SC_PAGESIZE));
        for (qsizetype offset = 0; offset < bytes; offset += page)
            bits[offset] = 0;
        bits[bytes - 1] = 0; // the last page, where the image does not start on a page's boundary
    });
}

BackingStorePages::~BackingStorePages() {
    finish();
}

void BackingStorePages::finish() {
    if (!touched_.valid())
        return;
    touched_.get();
    if (window_)
        window_->removeEventFilter(this);
    if (handle_)
        handle_->removeEventFilter(this);
}

bool BackingStorePages::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::UpdateRequest: // a repaint, the widget's or the window's: it may resize the store
    case QEvent::Expose:
    case QEvent::Paint:
    case QEvent::PlatformSurface: // the native window going, and its store with it
        finish();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kelvane::app
