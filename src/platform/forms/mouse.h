// The mouse as the forms report it: button and shift states as small integer codes, and whether the
// pointer is over a given widget (the window under the cursor, asked of the window system).
#pragma once

#include <Qt>

class QWidget;

namespace kelvane::forms {

// The button of a press or release: 1 left, 2 right, 4 middle, 0 any other.
int ButtonCode(Qt::MouseButton button);
// The buttons held during a move, as a sum of the codes above.
int ButtonsCode(Qt::MouseButtons buttons);
// The shift state: 1 Shift, 2 Ctrl, 4 Alt, summed.
int ShiftCode(Qt::KeyboardModifiers modifiers);

// Whether the widget under the cursor is this one (a child of it does not count).
bool PointerIsOver(const QWidget& widget);

} // namespace kelvane::forms
