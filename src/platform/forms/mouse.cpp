/*
 * Converts Qt mouse buttons and modifiers to the classic bit codes (left 1, right 2, middle 4;
 * Shift 1, Ctrl 2, Alt 4) and tests whether the pointer is over a widget.
 */
#include "platform/forms/mouse.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

namespace kelvane::forms {

int ButtonCode(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

// Bits add up: left and middle held give 5; other buttons add nothing.
int ButtonsCode(Qt::MouseButtons buttons) {
    int code = 0;
    if (buttons & Qt::LeftButton)
        code |= 1;
    if (buttons & Qt::RightButton)
        code |= 2;
    if (buttons & Qt::MiddleButton)
        code |= 4;
    return code;
}

int ShiftCode(Qt::KeyboardModifiers modifiers) {
    int code = 0;
    if (modifiers & Qt::ShiftModifier)
        code |= 1;
    if (modifiers & Qt::ControlModifier)
        code |= 2;
    if (modifiers & Qt::AltModifier)
        code |= 4;
    return code;
}

bool PointerIsOver(const QWidget& widget) {
    // False when a child of widget is the one under the pointer.
    return QApplication::widgetAt(QCursor::pos()) == &widget;
}

} // namespace kelvane::forms
