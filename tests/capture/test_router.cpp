// The routing of the recorder's hidden window: the table rules, the before/after order with the
// handled flag and result, nesting with the deferred release, and the report texts.
#include "capture/message_window.h"
#include "capture/window_router.h"
#include "support/fake_reports.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace kelvane::capture;
using kelvane::testing::FakeReports;

namespace {

// Fixture: a router reporting as WaveInRecorder, one hidden window, and a handler that logs phase,
// message and the result it sees, claims the message in the before phase when lParam is 1, and
// adds 7 in the after phase.
struct Routed : ::testing::Test {
    FakeReports reports;
    WindowRouter router{QStringLiteral("WaveInRecorder"), reports};
    WindowHandle window = MessageWindow::Create(QStringLiteral("STATIC"), QStringLiteral("WAVE_IN_WINDOW"));
    QStringList calls;
    RoutingHandler handler = [this](bool before, bool& handled, std::intptr_t& result, WindowHandle,
                                    std::uint32_t message, std::uintptr_t, std::intptr_t lParam,
                                    std::intptr_t&) {
        calls << QStringLiteral("%1 %2 r%3").arg(before ? "before" : "after").arg(message).arg(result);
        if (before && lParam == 1) {
            handled = true;
            result = 42;
        }
        if (!before)
            result += 7;
    };
    // Destroying the window posts a deferred delete; flushing it here frees the window object
    // before the next test.
    ~Routed() override {
        MessageWindow::Destroy(window);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Gives the window's before or after table; the window must already be subclassed.
    MessageTable& table(Table t) {
        RoutingRecord* r = router.zMap_hWnd(window);
        return t == Table::Before ? r->before : r->after;
    }
};

} // namespace

TEST_F(Routed, BeforeAndAfterOrderHandledFlagAndResult) {
    ASSERT_TRUE(router.sc_Subclass(window, 0, handler));
    // The last argument picks the tables: 1 is before, 2 after, 3 both, going by the calls logged
    // below.
    router.WatchWindowMessage(window, 0x3C0, 2);
    router.WatchWindowMessage(window, 5, 3);

    // Traced: only the after table has 0x3C0, so the window's own procedure returns 0 and the
    // after phase makes it 0 + 7 = 7.
    EXPECT_EQ(MessageWindow::SendMessage(window, 0x3C0, 0, 0), 7); // own procedure 0, after adds 7
    EXPECT_EQ(MessageWindow::SendMessage(window, 9, 0, 0), 0);     // not routed
    EXPECT_EQ(MessageWindow::SendMessage(window, 5, 0, 0), 7);
    // Handled before: the own procedure and the after table are skipped, the result stands.
    EXPECT_EQ(MessageWindow::SendMessage(window, 5, 0, 1), 42);
    // The handler prints messages in decimal, so 0x3C0 shows as 960.
    EXPECT_EQ(calls, (QStringList{"after 960 r0", "before 5 r0", "after 5 r0", "before 5 r0"}));

    // Posted as the capture device posts them.
    calls.clear();
    // A posted window-message event goes through the same routing as a sent message.
    QCoreApplication::postEvent(MessageWindow::FromHandle(window),
                                new kelvane::wavein::WindowMessageEvent(0x3C0, 0, 0));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(calls, QStringList{"after 960 r0"});
    EXPECT_TRUE(reports.log.isEmpty());
}

TEST_F(Routed, TableRules) {
    ASSERT_TRUE(router.sc_Subclass(window, 0, handler));
    MessageTable& t = table(Table::Before);

    // A message already in the table is not added again, so the count stays 1.
    router.zAddMsg(10, Table::Before);
    router.zAddMsg(10, Table::Before); // twice: one entry
    EXPECT_EQ(t.count, 1);
    // Messages 11 to 41 add 31 more, filling the table to its 32 entries without any report.
    for (std::uint32_t m = 11; m < 11 + 31; ++m)
        router.zAddMsg(m, Table::Before);
    EXPECT_EQ(t.count, 32);
    EXPECT_TRUE(reports.boxes.isEmpty());

    // A 33rd message is not added and raises exactly one message box.
    router.zAddMsg(100, Table::Before); // 33rd
    ASSERT_EQ(reports.boxes.size(), 1);
    EXPECT_FALSE(t.Routes(100));

    // A deletion leaves a free place that the next message takes, even in a full table.
    router.zDelMsg(20, Table::Before);
    EXPECT_FALSE(t.Routes(20));
    router.zAddMsg(100, Table::Before);
    EXPECT_TRUE(t.Routes(100));
    EXPECT_EQ(t.count, 32);
    EXPECT_EQ(reports.boxes.size(), 1);

    // All messages: adding one keeps it routing all; deleting all routes none.
    router.zAddMsg(kAllMessages, Table::After);
    router.zAddMsg(0x3C0, Table::After);
    EXPECT_EQ(table(Table::After).count, -1);
    EXPECT_TRUE(table(Table::After).Routes(12345));
    router.zDelMsg(kAllMessages, Table::After);
    EXPECT_EQ(table(Table::After).count, 0);
    EXPECT_FALSE(table(Table::After).Routes(0x3C0));
}

// The cases run in order on shared state: the fifth subclasses with no report, so the sixth finds
// the window already subclassed and the later ones act on a routed window.
TEST_F(Routed, ReportTexts) {
    const struct {
        std::function<void()> act;
        const char* routine;
        const char* message;
    } cases[] = {
        {[&] { router.zMap_hWnd(window); }, "zMap_hWnd", "Subclassing hasn't been started"},
        {[&] { router.sc_UnSubclass(window); }, "sc_UnSubclass", "Window handle isn't subclassed"},
        {[&] { router.sc_Subclass(0, 0, handler); }, "sc_Subclass", "Invalid window handle"},
        {[&] { router.sc_Subclass(window, 0, nullptr); }, "sc_Subclass", "Callback method not found"},
        {[&] { router.sc_Subclass(window, 0, handler); }, nullptr, nullptr},
        {[&] { router.sc_Subclass(window, 0, handler); }, "sc_Subclass",
         "Window handle is already subclassed"},
        {[&] { router.zMap_hWnd(window + 1); }, "zMap_hWnd", "Window handle isn't subclassed"},
        {[&] { router.UnwatchWindowMessage(window, 960, 2); }, "zDelMsg", "Message &H3C0 not found in table"},
        {[&] {
             // Thirty-three messages into the before table: the last one overflows and gives the
             // only report.
             for (std::uint32_t m = 1; m <= 33; ++m)
                 router.WatchWindowMessage(window, m, 1);
         },
         "zAddMsg",
         "Message table overflow. Either increase the value of Const MSG_ENTRIES or use ALL_MESSAGES instead "
         "of "
         "specific message values"},
    };
    for (const auto& c : cases) {
        reports.clear();
        c.act();
        if (!c.routine) {
            EXPECT_TRUE(reports.log.isEmpty());
            continue;
        }
        // Each failing case logs one line "WaveInRecorder.routine: message" and one box "Error in
        // WaveInRecorder.routine|message.".
        ASSERT_EQ(reports.log.size(), 1) << c.message;
        EXPECT_EQ(reports.log[0], QStringLiteral("WaveInRecorder.%1: %2").arg(c.routine, c.message));
        EXPECT_EQ(reports.boxes[0],
                  QStringLiteral("Error in WaveInRecorder.%1|%2.").arg(c.routine, c.message));
    }
}

TEST_F(Routed, UnsubclassInsideANestedMessageReleasesAfterTheOutermostCall) {
    int depthSeen = 0;
    RoutingHandler nesting = [&](bool, bool&, std::intptr_t& result, WindowHandle w, std::uint32_t message,
                                 std::uintptr_t, std::intptr_t, std::intptr_t&) {
        // Message 1 sends message 2 from inside its own handling, and the handler for 2 ends the
        // routing; the record is released only after the outer call returns, so result 5 still
        // reaches the caller.
        if (message == 1) {
            MessageWindow::SendMessage(w, 2, 0, 0); // nests, and ends the routing inside
            // The record is still held by this outer call: the handler goes on safely.
            result = 5;
        } else if (message == 2) {
            depthSeen = 2;
            router.sc_UnSubclass(w);
        }
    };
    ASSERT_TRUE(router.sc_Subclass(window, 0, nesting));
    // Every message goes to the after table, so the handler's result replaces the own procedure's.
    router.WatchWindowMessage(window, kAllMessages, 2);
    EXPECT_EQ(MessageWindow::SendMessage(window, 1, 0, 0), 5);
    reports.clear();
    // Once the outer call returned, the window has its own procedure back: nothing is routed.
    depthSeen = 0;
    // Now the own procedure alone answers, giving 0, and the handler does not run.
    EXPECT_EQ(MessageWindow::SendMessage(window, 2, 0, 0), 0);
    EXPECT_EQ(depthSeen, 0);
    // And the window can be routed afresh.
    EXPECT_TRUE(router.sc_Subclass(window, 0, handler));
}

TEST_F(Routed, ReleaseAllAndDestroyingTheWindowInsideItsMessage) {
    const WindowHandle second = MessageWindow::Create(QStringLiteral("STATIC"), QStringLiteral("two"));
    // A handler that ends its window's routing and then destroys the window while handling that
    // window's message.
    RoutingHandler destroying = [&](bool, bool&, std::intptr_t&, WindowHandle w, std::uint32_t,
                                    std::uintptr_t, std::intptr_t, std::intptr_t&) {
        router.sc_UnSubclass(w);
        MessageWindow::Destroy(w);
    };
    ASSERT_TRUE(router.sc_Subclass(second, 0, destroying));
    router.WatchWindowMessage(second, 3, 1);
    MessageWindow::SendMessage(second, 3, 0, 0);
    EXPECT_FALSE(MessageWindow::IsWindow(second));
    // Flushes the deferred delete of the destroyed window before the next window is routed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ASSERT_TRUE(router.sc_Subclass(window, 0, handler));
    router.WatchWindowMessage(window, 3, 1);
    // Releasing everything leaves the router not started, and later messages reach only the
    // window's own procedure.
    router.ReleaseAllSubclasses();
    EXPECT_FALSE(router.started());
    calls.clear();
    MessageWindow::SendMessage(window, 3, 0, 0);
    EXPECT_TRUE(calls.isEmpty());
}

// SyslogAndBoxes turns a report into a message box: the message with a final period as text,
// "Error in" plus class and routine as title, an exclamation icon and an OK button.
TEST(RoutingReports, GoThroughTheMessageBoxService) {
    kelvane::forms::TestMessageBoxes boxes;
    SyslogAndBoxes reports(boxes);
    WindowRouter router(QStringLiteral("WaveInRecorder"), reports);
    router.sc_Subclass(0, 0,
                       [](bool, bool&, std::intptr_t&, WindowHandle, std::uint32_t, std::uintptr_t,
                          std::intptr_t, std::intptr_t&) {});
    ASSERT_EQ(boxes.shown().size(), 1);
    const auto& box = boxes.shown().front();
    EXPECT_EQ(box.text, QStringLiteral("Invalid window handle."));
    EXPECT_EQ(box.title, QStringLiteral("Error in WaveInRecorder.sc_Subclass"));
    EXPECT_EQ(box.icon, kelvane::forms::MsgIcon::Exclamation);
    EXPECT_EQ(box.buttons, kelvane::forms::MsgButtons::OK);
}
