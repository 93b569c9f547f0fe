// Message routing for the recorder's hidden window: a routed window's procedure is replaced by a
// routing procedure that hands chosen messages to a handler before and/or after the window's own
// procedure. Each routed window has a routing record with its two message tables (up to 32
// messages each, or all messages), its handler and a user value; a registry keyed "h<handle>"
// finds the records. A record is released only when the outermost routing call for its window has
// returned, so a handler may end the routing, or destroy the window, from inside a message.
#pragma once

#include "capture/message_window.h"
#include "capture/warning_box.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace kelvane::capture {

inline constexpr int kMessageEntries = 32;
inline constexpr std::uint32_t kAllMessages = 0xFFFFFFFF; // -1 as a message: all of them

// A table of messages: count 0 routes none, -1 routes all, 1 to 32 looks at that many entries
// (an entry of 0 is a free place).
struct MessageTable {
    std::int32_t count = 0;
    std::array<std::uint32_t, kMessageEntries> entries{};
    bool Routes(std::uint32_t message) const;
};

// before, handled (false on entry), result (0 before, the own procedure's result after), window,
// message, wParam, lParam, user value.
using RoutingHandler = std::function<void(bool, bool&, std::intptr_t&, WindowHandle, std::uint32_t,
                                          std::uintptr_t, std::intptr_t, std::intptr_t&)>;

struct RoutingRecord {
    int inProgress = 0; // routing calls under way (nested messages)
    bool detachRequested = false;
    bool released = false; // routing ended; the record only waits for its last holder
    WindowHandle window = 0;
    RoutingHandler handler;
    WindowProc previous;
    MessageTable before;
    MessageTable after;
    std::intptr_t userValue = 0;
};

enum class Table { Before, After };

class WindowRouter {
public:
    // owner names the reports ("WaveInRecorder"); reports go to the service.
    WindowRouter(QString owner, ErrorReportService& reports);
    ~WindowRouter();
    WindowRouter(const WindowRouter&) = delete;
    WindowRouter& operator=(const WindowRouter&) = delete;

    bool sc_Subclass(WindowHandle window, std::intptr_t userValue, RoutingHandler handler);
    void sc_UnSubclass(WindowHandle window);
    // when: bit 1 the before table, bit 2 the after table.
    void WatchWindowMessage(WindowHandle window, std::uint32_t message, int when);
    void UnwatchWindowMessage(WindowHandle window, std::uint32_t message, int when);
    void zAddMsg(std::uint32_t message, Table table);
    void zDelMsg(std::uint32_t message, Table table);
    // The window's record, made current; nullptr (with a report) when there is none.
    RoutingRecord* zMap_hWnd(WindowHandle window);
    std::intptr_t CallOriginalWindowProc(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                                         std::intptr_t lParam);
    std::intptr_t SubclassUserParam(WindowHandle window);
    void SetSubclassUserParam(WindowHandle window, std::intptr_t value);
    void ReleaseAllSubclasses();
    void ReportSubclassError(const QString& routine, const QString& message);

    bool started() const { return registry_ != nullptr; }

private:
    using Registry = std::map<QString, std::shared_ptr<RoutingRecord>>;
    static QString Key(WindowHandle window) { return QStringLiteral("h%1").arg(window); }
    static std::intptr_t Route(const std::shared_ptr<RoutingRecord>& record, WindowHandle window,
                               std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
    static void Release(RoutingRecord& record);
    RoutingRecord* Current();
    MessageTable* CurrentTable(Table table);

    QString owner_;
    ErrorReportService& reports_;
    std::unique_ptr<Registry> registry_;
    std::vector<QString> order_; // keys in the order they were registered
    std::weak_ptr<RoutingRecord> current_;
};

} // namespace kelvane::capture
