// The message-box service the windows are given. A window asks for a box with a text, its buttons,
// its icon and a title, and gets the button that closed it. An empty title means the application's
// title. A modal box runs a nested event loop while timers keep firing, so a tick may ask for the
// very box that is already open: the same text is never stacked. While a box with that text is
// showing, a second request returns at once with the answer that carries on without acting (see
// DismissAnswer). QtMessageBoxes shows QMessageBox; TestMessageBoxes answers from a queue a test
// fills and records every box.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

class QWidget;

namespace kelvane::forms {

enum class MsgButtons { OK, OKCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class MsgIcon { None, Critical, Question, Exclamation, Information };
enum class MsgResult { Ok, Cancel, Abort, Retry, Ignore, Yes, No };

struct MessageRequest {
    QString text;
    MsgButtons buttons = MsgButtons::OK;
    MsgIcon icon = MsgIcon::None;
    QString title; // as shown: never empty
    friend bool operator==(const MessageRequest&, const MessageRequest&) = default;
};

// The answer given to a request for a box that is already showing: OK for an OK box, otherwise the
// button that acts on nothing (Cancel, No, or Ignore for Abort/Retry/Ignore).
MsgResult DismissAnswer(MsgButtons buttons);

// The title a box shows: the given one, or the application's title when it is empty.
QString BoxTitle(const QString& title);

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;

    // Shows the box and returns the button that closed it.
    MsgResult show(const QString& text, MsgButtons buttons = MsgButtons::OK, MsgIcon icon = MsgIcon::None,
                   const QString& title = {});

    // Whether a box with this text is showing now.
    bool isShowing(const QString& text) const { return showing_.contains(text); }

protected:
    // Shows one box (its title already filled in) and waits for its answer.
    virtual MsgResult ask(const MessageRequest& request) = 0;

private:
    QStringList showing_;
};

// Real boxes, modal to the given parent window (or application-modal without one).
class QtMessageBoxes : public MessageBoxes {
public:
    explicit QtMessageBoxes(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

protected:
    MsgResult ask(const MessageRequest& request) override;

private:
    QWidget* parent_;
};

// Boxes for tests: each box takes the next queued answer, or the box's first button when none is
// queued, and is recorded. While a box is "open" an optional hook runs, standing in for whatever the
// nested event loop would run (a timer tick asking for the same box, for instance).
class TestMessageBoxes : public MessageBoxes {
public:
    void queueAnswer(MsgResult answer) { answers_.push_back(answer); }
    const QList<MessageRequest>& shown() const { return shown_; }
    QStringList shownTexts() const;
    void clearShown() { shown_.clear(); }
    void setWhileOpen(std::function<void(const MessageRequest&)> hook) { whileOpen_ = std::move(hook); }

protected:
    MsgResult ask(const MessageRequest& request) override;

private:
    std::deque<MsgResult> answers_;
    QList<MessageRequest> shown_;
    std::function<void(const MessageRequest&)> whileOpen_;
};

} // namespace kelvane::forms
