/*
 * Checks the message-box layer in two forms: TestMessageBoxes, which records each request and
 * answers from a queue, and QtMessageBoxes, which opens real modal boxes. In both, asking for a
 * box whose text is already open opens no second box and answers at once with the dismiss answer
 * for its buttons, while a different text may stack over an open box.
 */
#include "platform/forms/message_boxes.h"
#include "platform/forms/timer.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace kelvane::forms;

// The first request gives no buttons, icon or title, and is recorded with OK, None and the
// application's title "Kelvane".
TEST(MessageBoxes, AnEmptyTitleIsTheApplicationsTitle) {
    TestMessageBoxes boxes;
    boxes.show("Mixer can not open.");
    boxes.show("No file to play", MsgButtons::OK, MsgIcon::Exclamation, "Error");
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown()[0],
              (MessageRequest{"Mixer can not open.", MsgButtons::OK, MsgIcon::None, "Kelvane"}));
    EXPECT_EQ(boxes.shown()[1].title, "Error");
    EXPECT_EQ(boxes.shown()[1].icon, MsgIcon::Exclamation);
}

// The one queued No answers the first box; with the queue empty, later boxes take their first
// button: Yes for YesNo, Retry for RetryCancel.
TEST(MessageBoxes, AnswersComeFromTheQueueThenTheFirstButton) {
    TestMessageBoxes boxes;
    boxes.queueAnswer(MsgResult::No);
    EXPECT_EQ(boxes.show("Do you want to Time Travel ?", MsgButtons::YesNo), MsgResult::No);
    EXPECT_EQ(boxes.show("Do you want to Time Travel ?", MsgButtons::YesNo), MsgResult::Yes);
    EXPECT_EQ(boxes.show("Retry?", MsgButtons::RetryCancel), MsgResult::Retry);
}

TEST(MessageBoxes, TheSameMessageNeverStacks) {
    // A timer keeps ticking while the box is open; its tick asks for the same box, and for another.
    TestMessageBoxes boxes;
    Timer timer(1000, true);
    QList<MsgResult> tickAnswers;
    QObject::connect(&timer, &Timer::Tick, [&] {
        tickAnswers.append(
            boxes.show("Do you want to Time Travel ?", MsgButtons::YesNo, MsgIcon::Exclamation, "Confirm"));
        tickAnswers.append(boxes.show("Do you want to Time Travel ?", MsgButtons::OKCancel));
    });
    // Runs while the outer box is open. Two ticks each ask for the open text twice, and each ask
    // is answered at once with the dismiss answer for its buttons: No for YesNo, Cancel for
    // OKCancel, giving the four answers checked below.
    boxes.setWhileOpen([&](const MessageRequest& request) {
        if (request.text == "Do you want to Time Travel ?") {
            EXPECT_TRUE(boxes.isShowing(request.text));
            timer.fire();
            timer.fire();
        }
    });
    boxes.queueAnswer(MsgResult::Yes);
    EXPECT_EQ(boxes.show("Do you want to Time Travel ?", MsgButtons::YesNo, MsgIcon::Exclamation, "Confirm"),
              MsgResult::Yes);
    // Only the outer box is recorded as shown; the repeated asks never were.
    EXPECT_EQ(boxes.shownTexts(), QStringList{"Do you want to Time Travel ?"});
    EXPECT_EQ(tickAnswers,
              (QList<MsgResult>{MsgResult::No, MsgResult::Cancel, MsgResult::No, MsgResult::Cancel}));
    // Once show returns, the text no longer counts as showing, so it may be shown again.
    EXPECT_FALSE(boxes.isShowing("Do you want to Time Travel ?"));

    // Once closed it shows again; a different text stacks over an open box.
    boxes.setWhileOpen([&](const MessageRequest& request) {
        if (request.text == "first")
            boxes.show("second");
    });
    boxes.show("first");
    EXPECT_EQ(boxes.shownTexts(), (QStringList{"Do you want to Time Travel ?", "first", "second"}));
}

TEST(MessageBoxes, DismissAnswerActsOnNothing) {
    // Each button set maps to the button that acts on nothing: Ok for a lone OK, otherwise Cancel
    // where there is one, else No, else Ignore.
    const std::pair<MsgButtons, MsgResult> cases[] = {
        {MsgButtons::OK, MsgResult::Ok},
        {MsgButtons::OKCancel, MsgResult::Cancel},
        {MsgButtons::YesNo, MsgResult::No},
        {MsgButtons::YesNoCancel, MsgResult::Cancel},
        {MsgButtons::RetryCancel, MsgResult::Cancel},
        {MsgButtons::AbortRetryIgnore, MsgResult::Ignore},
    };
    for (const auto& [buttons, answer] : cases)
        EXPECT_EQ(DismissAnswer(buttons), answer) << int(buttons);
}

namespace {

// Returns the first visible top-level message box, or null when none is open.
QMessageBox* openBox() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    return nullptr;
}

} // namespace

TEST(QtMessageBoxes, ShowsAModalBoxThatIsNotStacked) {
    QtMessageBoxes boxes;
    bool ran = false;
    MsgResult nested = MsgResult::Ok;
    QString title, text;
    int openBoxes = 0;
    // Runs inside the box's own event loop, as a timer tick would.
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            ran = true;
            nested = boxes.show("Do you want to Time Travel ?", MsgButtons::YesNo);
            for (QWidget* widget : QApplication::topLevelWidgets())
                openBoxes += qobject_cast<QMessageBox*>(widget) && widget->isVisible();
            QMessageBox* box = openBox();
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            text = box->text();
            box->button(QMessageBox::Yes)->click();
        },
        Qt::QueuedConnection);
    // Blocks in the box's event loop until the queued call clicks Yes.
    const MsgResult answer =
        boxes.show("Do you want to Time Travel ?", MsgButtons::YesNo, MsgIcon::Exclamation);
    EXPECT_TRUE(ran);
    EXPECT_EQ(answer, MsgResult::Yes);
    // The nested ask with the same text got YesNo's dismiss answer, No, and the count shows only
    // one box was open.
    EXPECT_EQ(nested, MsgResult::No);
    EXPECT_EQ(openBoxes, 1);
    EXPECT_EQ(title, "Kelvane");
    EXPECT_EQ(text, "Do you want to Time Travel ?");
}
