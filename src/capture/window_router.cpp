// Routing records are shared between the registry and the routing procedure installed on the
// window; "released" marks a record whose routing has ended, which no routine uses any more.
#include "capture/window_router.h"

#include <cerrno>
#include <new>
#include <unistd.h>

namespace kelvane::capture {

// count -1 routes every message without looking at the entries. Otherwise the first count entries
// are scanned, and 0 is skipped as a free place, so message 0 is only routed under -1.
bool MessageTable::Routes(std::uint32_t message) const {
    if (count == -1)
        return true;
    // The scan also stops at kMessageEntries, so a count above 32 never reads past the array.
    for (int i = 0; i < count && i < kMessageEntries; ++i)
        if (entries[std::size_t(i)] != 0 && entries[std::size_t(i)] == message)
            return true;
    return false;
}

WindowRouter::WindowRouter(QString owner, ErrorReportService& reports)
    : owner_(std::move(owner)), reports_(reports) {}

// A routing call still under way when the router goes away holds its own copy of the record. With
// the handler and both tables cleared, it calls no further handler. The detach request makes it
// release the record when it unwinds.
WindowRouter::~WindowRouter() {
    // Windows that outlive the router must not call into records nobody owns any more.
    if (registry_)
        for (auto& [key, record] : *registry_)
            if (!record->released) {
                record->handler = nullptr;
                record->before = {};
                record->after = {};
                record->detachRequested = true;
            }
}

// Each error is both logged and shown. For example, owner "WaveInRecorder" and routine "zMap_hWnd"
// log "WaveInRecorder.zMap_hWnd: Window handle isn't subclassed" and show a warning titled "Error
// in WaveInRecorder.zMap_hWnd".
void WindowRouter::ReportSubclassError(const QString& routine, const QString& message) {
    reports_.LogError(owner_ + QLatin1Char('.') + routine + QLatin1String(": ") + message);
    reports_.ShowWarning(QLatin1String("Error in ") + owner_ + QLatin1Char('.') + routine,
                         message + QLatin1Char('.'));
}

// Repeated calls do nothing after the first. The previous procedure is put back only while the
// window still exists.
void WindowRouter::Release(RoutingRecord& record) {
    if (record.released)
        return;
    if (MessageWindow* w = MessageWindow::FromHandle(record.window))
        w->SetProcedure(record.previous);
    record.released = true;
    record.handler = nullptr;
}

// The before handler may set handled and result. Then the window's own procedure and the after
// handler are skipped, and that result is returned. Otherwise the own procedure's result goes to
// the after handler by reference, which may change it.
std::intptr_t WindowRouter::Route(const std::shared_ptr<RoutingRecord>& record, WindowHandle window,
                                  std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    // The local copy keeps the record alive through the call, whatever the handler does.
    const std::shared_ptr<RoutingRecord> rec = record;
    // The count covers nested messages, so only the outermost call, back at 0, may release the
    // record.
    ++rec->inProgress;
    bool handled = false;
    std::intptr_t result = 0;
    if (rec->before.Routes(message) && rec->handler) {
        // The handler is copied so that the function object stays alive while it runs, even if the
        // call clears or replaces rec->handler.
        const RoutingHandler handler = rec->handler;
        handler(true, handled, result, window, message, wParam, lParam, rec->userValue);
    }
    if (!handled) {
        result = MessageWindow::CallWindowProc(rec->previous, window, message, wParam, lParam);
        // The table and handler are read again after the own procedure, which may have cleared
        // them.
        if (rec->after.Routes(message) && rec->handler) {
            const RoutingHandler handler = rec->handler;
            bool afterHandled = false;
            handler(false, afterHandled, result, window, message, wParam, lParam, rec->userValue);
        }
    }
    --rec->inProgress;
    if (rec->inProgress == 0 && rec->detachRequested)
        Release(*rec);
    return result;
}

// The window is checked to exist and to belong to this process, and an empty handler is refused,
// before the registry is created. So started() only becomes true once these checks pass.
bool WindowRouter::sc_Subclass(WindowHandle window, std::intptr_t userValue, RoutingHandler handler) {
    MessageWindow* w = MessageWindow::FromHandle(window);
    if (!w) {
        ReportSubclassError(QStringLiteral("sc_Subclass"), QStringLiteral("Invalid window handle"));
        return false;
    }
    if (w->processId() != qint64(::getpid())) {
        ReportSubclassError(QStringLiteral("sc_Subclass"),
                            QStringLiteral("Window handle belongs to another process"));
        return false;
    }
    if (!handler) {
        ReportSubclassError(QStringLiteral("sc_Subclass"), QStringLiteral("Callback method not found"));
        return false;
    }
    if (!registry_)
        registry_ = std::make_unique<Registry>();

    // Allocation uses nothrow new, so running out of memory is reported and returns false instead
    // of throwing.
    std::shared_ptr<RoutingRecord> record(new (std::nothrow) RoutingRecord);
    if (!record) {
        ReportSubclassError(QStringLiteral("sc_Subclass"),
                            QStringLiteral("VirtualAlloc failed, error: %1").arg(ENOMEM));
        return false;
    }
    const QString key = Key(window);
    // A second subclass of the same window is refused, and the first routing stays as it was.
    if (registry_->count(key)) {
        ReportSubclassError(QStringLiteral("sc_Subclass"),
                            QStringLiteral("Window handle is already subclassed"));
        return false;
    }
    (*registry_)[key] = record;
    // order_ records registration order so that ReleaseAllSubclasses can undo the routings in
    // reverse.
    order_.push_back(key);

    record->window = window;
    record->handler = std::move(handler);
    record->userValue = userValue;
    // The routing procedure keeps only a weak reference. The registry and Route's local copies are
    // what keep the record alive.
    const std::weak_ptr<RoutingRecord> weak = record;
    WindowProc routing = [weak](WindowHandle h, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) {
        // The routing procedure owns its record from here on; once released it is never installed.
        const auto rec = weak.lock();
        return rec ? Route(rec, h, m, wp, lp) : std::intptr_t(0);
    };
    record->previous = w->SetProcedure(std::move(routing));
    // An empty previous procedure means the install failed. The record is marked released, so
    // zMap_hWnd returns nullptr for it.
    if (!record->previous) {
        record->released = true;
        ReportSubclassError(QStringLiteral("sc_Subclass"),
                            QStringLiteral("SetWindowLong failed, error #%1").arg(EINVAL));
        return false;
    }
    return true;
}

void WindowRouter::sc_UnSubclass(WindowHandle window) {
    if (!registry_) {
        ReportSubclassError(QStringLiteral("sc_UnSubclass"),
                            QStringLiteral("Window handle isn't subclassed"));
        return;
    }
    // zMap_hWnd makes the record current, which the two zDelMsg calls act on. Clearing both tables
    // means an outer routing call still inside a message calls no after handler.
    if (RoutingRecord* record = zMap_hWnd(window)) {
        record->detachRequested = true;
        zDelMsg(kAllMessages, Table::Before);
        zDelMsg(kAllMessages, Table::After);
        // Not in a message of its own: nothing would end the routing until the next one, so
        // end it now (the same outcome, sooner).
        if (record->inProgress == 0)
            Release(*record);
    }
    const QString key = Key(window);
    // The key is erased even when the record was already released. A record still inside a message
    // lives on through Route's copy until it unwinds.
    if (registry_->erase(key))
        std::erase(order_, key);
}

RoutingRecord* WindowRouter::zMap_hWnd(WindowHandle window) {
    if (!registry_) {
        ReportSubclassError(QStringLiteral("zMap_hWnd"), QStringLiteral("Subclassing hasn't been started"));
        return nullptr;
    }
    const auto it = registry_->find(Key(window));
    if (it == registry_->end()) {
        ReportSubclassError(QStringLiteral("zMap_hWnd"), QStringLiteral("Window handle isn't subclassed"));
        return nullptr;
    }
    // current_ is set even for a released record. Current() still returns nullptr for it, so
    // zAddMsg and zDelMsg then do nothing.
    current_ = it->second;
    return it->second->released ? nullptr : it->second.get();
}

// current_ is weak, so a record dropped from the registry is not kept alive by being current.
RoutingRecord* WindowRouter::Current() {
    const auto record = current_.lock();
    return record && !record->released ? record.get() : nullptr;
}

MessageTable* WindowRouter::CurrentTable(Table table) {
    RoutingRecord* record = Current();
    if (!record)
        return nullptr;
    return table == Table::Before ? &record->before : &record->after;
}

// This works on the record last made current by zMap_hWnd. For example, entries {5,0,7} with count
// 3: adding 9 fills place 1 and adding 7 changes nothing. With 32 entries and no free place, an
// overflow is reported.
void WindowRouter::zAddMsg(std::uint32_t message, Table table) {
    MessageTable* t = CurrentTable(table);
    if (!t)
        return;
    // The entries are kept, but count -1 makes Routes ignore them.
    if (message == kAllMessages) {
        t->count = -1;
        return;
    }
    if (t->count == -1 || message == 0)
        return; // already routes every message; 0 marks a free place and is never a table entry
    int freePlace = -1;
    for (int i = 0; i < t->count; ++i) {
        const std::uint32_t entry = t->entries[std::size_t(i)];
        if (entry == message)
            return;
        if (entry == 0 && freePlace < 0)
            freePlace = i;
    }
    if (freePlace >= 0) {
        t->entries[std::size_t(freePlace)] = message;
    } else if (t->count < kMessageEntries) {
        t->entries[std::size_t(t->count)] = message;
        ++t->count;
    } else {
        ReportSubclassError(
            QStringLiteral("zAddMsg"),
            QStringLiteral("Message table overflow. Either increase the value of Const "
                           "MSG_ENTRIES or use ALL_MESSAGES instead of specific message values"));
    }
}

// Only the first matching entry is zeroed and count stays, so that place becomes free for zAddMsg.
// Under count -1 the loop does not run, so deleting one message reports it as not found, with
// message 0x3B9 shown as "&H3B9".
void WindowRouter::zDelMsg(std::uint32_t message, Table table) {
    MessageTable* t = CurrentTable(table);
    if (!t)
        return;
    if (message == kAllMessages) {
        t->count = 0;
        t->entries.fill(0);
        return;
    }
    for (int i = 0; i < t->count; ++i)
        if (t->entries[std::size_t(i)] == message && message != 0) {
            t->entries[std::size_t(i)] = 0;
            return;
        }
    ReportSubclassError(
        QStringLiteral("zDelMsg"),
        QStringLiteral("Message &H%1 not found in table").arg(QString::number(message, 16).toUpper()));
}

// The when bits are 1 for before, 2 for after and 3 for both. zMap_hWnd must run first, because
// zAddMsg acts on the current record.
void WindowRouter::WatchWindowMessage(WindowHandle window, std::uint32_t message, int when) {
    if (!zMap_hWnd(window))
        return;
    if (when & 1)
        zAddMsg(message, Table::Before);
    if (when & 2)
        zAddMsg(message, Table::After);
}

void WindowRouter::UnwatchWindowMessage(WindowHandle window, std::uint32_t message, int when) {
    if (!zMap_hWnd(window))
        return;
    if (when & 1)
        zDelMsg(message, Table::Before);
    if (when & 2)
        zDelMsg(message, Table::After);
}

// This calls the procedure that was installed before the routing, bypassing both handlers. It
// returns 0 when the window is not routed.
std::intptr_t WindowRouter::CallOriginalWindowProc(WindowHandle window, std::uint32_t message,
                                                   std::uintptr_t wParam, std::intptr_t lParam) {
    RoutingRecord* record = zMap_hWnd(window);
    return record ? MessageWindow::CallWindowProc(record->previous, window, message, wParam, lParam) : 0;
}

std::intptr_t WindowRouter::SubclassUserParam(WindowHandle window) {
    RoutingRecord* record = zMap_hWnd(window);
    return record ? record->userValue : 0;
}

void WindowRouter::SetSubclassUserParam(WindowHandle window, std::intptr_t value) {
    if (RoutingRecord* record = zMap_hWnd(window))
        record->userValue = value;
}

void WindowRouter::ReleaseAllSubclasses() {
    if (!registry_)
        return;
    // The keys are copied because sc_UnSubclass erases from order_ during the loop. They are
    // undone newest first, and afterwards started() is false.
    const std::vector<QString> keys = order_;
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
        const auto found = registry_->find(*it);
        if (found != registry_->end())
            sc_UnSubclass(found->second->window);
    }
    registry_.reset();
    order_.clear();
}

} // namespace kelvane::capture
