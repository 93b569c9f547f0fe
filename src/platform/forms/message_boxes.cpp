/*
 * Turns a message request into an answer. show refuses a second box whose text is already on
 * screen and gives DismissAnswer's result instead; otherwise it lists the text while ask runs and
 * fills in the title. QtMessageBoxes::ask maps the request to a QMessageBox and its result back,
 * and TestMessageBoxes::ask records the request, runs the hook and takes the next queued answer.
 */
#include "platform/forms/message_boxes.h"

#include "platform/forms/dialog_look.h"

#include <QApplication>
#include <QMessageBox>

namespace kelvane::forms {

MsgResult DismissAnswer(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::OK:
        return MsgResult::Ok;
    case MsgButtons::YesNo:
        return MsgResult::No;
    case MsgButtons::AbortRetryIgnore:
        return MsgResult::Ignore;
    case MsgButtons::OKCancel:
    case MsgButtons::YesNoCancel:
    case MsgButtons::RetryCancel:
        break;
    }
    // Reached by the three sets with a Cancel button, and also by a value outside the enum.
    return MsgResult::Cancel;
}

QString BoxTitle(const QString& title) {
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

MsgResult MessageBoxes::show(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title) {
    // A nested event loop asking again for an open box lands here: a YesNo box gets No at once,
    // without a second box.
    if (showing_.contains(text))
        return DismissAnswer(buttons);
    showing_.append(text);
    // Removed however ask() ends, so a box that failed to show never blocks its text for good.
    struct Showing {
        QStringList& list;
        const QString& text;
        // removeOne drops one copy; show never adds a text while it is already listed, so none is
        // left behind.
        ~Showing() { list.removeOne(text); }
    } showing{showing_, text};
    return ask(MessageRequest{text, buttons, icon, BoxTitle(title)});
}

namespace {

QMessageBox::StandardButtons standardButtons(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::OK:
        return QMessageBox::Ok;
    case MsgButtons::OKCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::AbortRetryIgnore:
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case MsgButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon standardIcon(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::None:
        return QMessageBox::NoIcon;
    case MsgIcon::Critical:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::Exclamation:
        // Exclamation has no Qt name of its own and shows Qt's warning icon.
        return QMessageBox::Warning;
    case MsgIcon::Information:
        return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// The button a box starts on: its first, as the classic boxes do.
QMessageBox::StandardButton firstButton(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::OK:
    case MsgButtons::OKCancel:
        return QMessageBox::Ok;
    case MsgButtons::AbortRetryIgnore:
        return QMessageBox::Abort;
    case MsgButtons::YesNoCancel:
    case MsgButtons::YesNo:
        return QMessageBox::Yes;
    case MsgButtons::RetryCancel:
        return QMessageBox::Retry;
    }
    return QMessageBox::Ok;
}

MsgResult firstAnswer(MsgButtons buttons) {
    // OK and OKCancel reach default and give Ok.
    switch (firstButton(buttons)) {
    case QMessageBox::Abort:
        return MsgResult::Abort;
    case QMessageBox::Yes:
        return MsgResult::Yes;
    case QMessageBox::Retry:
        return MsgResult::Retry;
    default:
        return MsgResult::Ok;
    }
}

} // namespace

MsgResult QtMessageBoxes::ask(const MessageRequest& request) {
    QMessageBox box(standardIcon(request.icon), request.title, request.text,
                    standardButtons(request.buttons));
    // Applied before setDefaultButton and exec, so the box opens in the standard look over
    // parent_'s window, application-modal.
    StandardDialog(box, parent_);
    box.setDefaultButton(firstButton(request.buttons));
    // Escape is left to Qt: Cancel, else No, else the only button, matching DismissAnswer.
    switch (box.exec()) {
    case QMessageBox::Ok:
        return MsgResult::Ok;
    case QMessageBox::Cancel:
        return MsgResult::Cancel;
    case QMessageBox::Abort:
        return MsgResult::Abort;
    case QMessageBox::Retry:
        return MsgResult::Retry;
    case QMessageBox::Ignore:
        return MsgResult::Ignore;
    case QMessageBox::Yes:
        return MsgResult::Yes;
    case QMessageBox::No:
        return MsgResult::No;
    default:
        // Closed without a button (a Yes/No box closed by its window): the answer that acts on nothing.
        return DismissAnswer(request.buttons);
    }
}

QStringList TestMessageBoxes::shownTexts() const {
    QStringList texts;
    for (const MessageRequest& request : shown_)
        texts.append(request.text);
    return texts;
}

MsgResult TestMessageBoxes::ask(const MessageRequest& request) {
    // Recorded before the hook runs, so a hook can see this box in shown() while it is open; a
    // hook calling show with the same text gets DismissAnswer without reaching ask.
    shown_.append(request);
    if (whileOpen_)
        whileOpen_(request);
    // Answers are used first in, first out; with none queued, a YesNoCancel box answers Yes.
    if (answers_.empty())
        return firstAnswer(request.buttons);
    const MsgResult answer = answers_.front();
    answers_.pop_front();
    return answer;
}

} // namespace kelvane::forms
