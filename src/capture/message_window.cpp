// The handle table maps handles to live windows; a destroyed window leaves it at once.
#include "capture/message_window.h"

#include <QCoreApplication>

#include <map>
#include <unistd.h>

namespace kelvane::capture {
namespace {

// The table lives in a function-local static and holds raw pointers it owns until Destroy; a
// handle that Destroy erased answers as one never made.
std::map<WindowHandle, MessageWindow*>& Windows() {
    static std::map<WindowHandle, MessageWindow*> windows;
    return windows;
}
// Create hands out this value and then advances it by 4, so the first window gets it, the second
// gets it plus 4, and no handle is handed out twice.
WindowHandle g_nextHandle = 0x10010;

// The procedure every new window starts with: it ignores every message and answers 0.
std::intptr_t StaticWindowProc(WindowHandle, std::uint32_t, std::uintptr_t, std::intptr_t) {
    return 0;
}

} // namespace

MessageWindow::MessageWindow(WindowHandle handle, const QString& className, const QString& windowName)
    : handle_(handle), className_(className), processId_(qint64(::getpid())), procedure_(StaticWindowProc) {
    setObjectName(windowName);
}

MessageWindow::~MessageWindow() = default;

WindowHandle MessageWindow::Create(const QString& className, const QString& windowName) {
    // Any class other than STATIC, in any letter case, makes no window and returns 0, a value no
    // created window gets.
    if (className.compare(QLatin1String("STATIC"), Qt::CaseInsensitive) != 0)
        return 0;
    const WindowHandle handle = g_nextHandle;
    g_nextHandle += 4;
    Windows()[handle] = new MessageWindow(handle, className, windowName);
    return handle;
}

bool MessageWindow::IsWindow(WindowHandle window) {
    return Windows().count(window) != 0;
}

MessageWindow* MessageWindow::FromHandle(WindowHandle window) {
    const auto it = Windows().find(window);
    return it == Windows().end() ? nullptr : it->second;
}

bool MessageWindow::Destroy(WindowHandle window) {
    MessageWindow* w = FromHandle(window);
    if (!w)
        return false;
    // The handle leaves the table before the object goes, so IsWindow, FromHandle and SendMessage
    // refuse it at once, and destroyed_ makes dispatch drop events still queued for the object.
    Windows().erase(window);
    w->destroyed_ = true;
    // depth_ is above zero while a procedure runs on this object, and deleting it then would free
    // it under that procedure, so deletion waits for the event loop.
    if (w->depth_ > 0)
        w->deleteLater();
    else
        delete w;
    return true;
}

WindowProc MessageWindow::SetProcedure(WindowProc procedure) {
    // The previous procedure is returned so that a caller can pass messages on to it through
    // CallWindowProc.
    WindowProc previous = std::move(procedure_);
    procedure_ = std::move(procedure);
    return previous;
}

std::intptr_t MessageWindow::CallWindowProc(const WindowProc& proc, WindowHandle window,
                                            std::uint32_t message, std::uintptr_t wParam,
                                            std::intptr_t lParam) {
    return proc ? proc(window, message, wParam, lParam) : 0;
}

std::intptr_t MessageWindow::SendMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                                         std::intptr_t lParam) {
    MessageWindow* w = FromHandle(window);
    // A stale or unknown handle answers 0 without calling any procedure.
    return w ? w->dispatch(message, wParam, lParam) : 0;
}

std::intptr_t MessageWindow::dispatch(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    if (destroyed_)
        return 0;
    // A copy: the procedure may replace itself (end its routing) while it runs.
    const WindowProc procedure = procedure_;
    // depth_ counts nested dispatches, including a SendMessage from inside a running procedure, so
    // Destroy can tell whether one is on the stack.
    ++depth_;
    const std::intptr_t result = CallWindowProc(procedure, handle_, message, wParam, lParam);
    --depth_;
    return result;
}

bool MessageWindow::event(QEvent* event) {
    // Only window message events reach the procedure; the result is dropped because a posted event
    // has no sender waiting for it.
    if (event->type() == wavein::WindowMessageEvent::eventType()) {
        const auto* m = static_cast<wavein::WindowMessageEvent*>(event);
        dispatch(m->message(), m->wParam(), m->lParam());
        return true;
    }
    return QObject::event(event);
}

} // namespace kelvane::capture
