// Hidden message windows built on Qt events: a receiver object with a numeric handle and a window
// procedure that can be replaced, so that the recorder can route the messages its capture device
// posts (window message events) through a procedure of its own. Handles are never reused, so a
// stale handle never names a newer window. Everything here lives on the UI thread.
#pragma once

#include "platform/wavein/wavein.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

namespace kelvane::capture {

using WindowHandle = std::intptr_t;
using WindowProc = std::function<std::intptr_t(WindowHandle, std::uint32_t, std::uintptr_t, std::intptr_t)>;

class MessageWindow final : public QObject {
    Q_OBJECT
public:
    // A new hidden window of the given class ("STATIC": its own procedure handles nothing and
    // answers 0) and name, or 0 when the class is unknown.
    static WindowHandle Create(const QString& className, const QString& windowName);
    static bool IsWindow(WindowHandle window);
    static MessageWindow* FromHandle(WindowHandle window);
    // Destroys a window. Inside one of its own messages the object goes at the next turn of the
    // event loop; the handle is invalid at once and later messages are dropped.
    static bool Destroy(WindowHandle window);
    // Delivers a message at once, as a nested call when the window is already handling one.
    static std::intptr_t SendMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                                     std::intptr_t lParam);
    static std::intptr_t CallWindowProc(const WindowProc& proc, WindowHandle window, std::uint32_t message,
                                        std::uintptr_t wParam, std::intptr_t lParam);

    WindowHandle handle() const { return handle_; }
    QString className() const { return className_; }
    // The process that made the window (always ours: windows are not shared between processes).
    qint64 processId() const { return processId_; }
    // Installs a new procedure and returns the previous one.
    WindowProc SetProcedure(WindowProc procedure);

protected:
    bool event(QEvent* event) override;

private:
    MessageWindow(WindowHandle handle, const QString& className, const QString& windowName);
    ~MessageWindow() override;
    std::intptr_t dispatch(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);

    WindowHandle handle_;
    QString className_;
    qint64 processId_;
    WindowProc procedure_;
    int depth_ = 0;
    bool destroyed_ = false;
};

} // namespace kelvane::capture
