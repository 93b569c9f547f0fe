// The layout's rescaling: design rectangles times the window's scale, rounded half to even.
#include "mainwindow/design_canvas.h"

#include <QWidget>

#include <cmath>

namespace kelvane::mainwindow {

void DesignCanvas::place(QWidget* widget, const QRect& design, int fontPixels) {
    entries_.push_back({widget, design, fontPixels});
    applyOne(entries_.back());
}

// The axes scale separately: a 2044 x 1155 window gives sx 2.0 and sy 1.5.
void DesignCanvas::apply(const QSize& window) {
    sx_ = window.width() / double(kDesignWidth);
    sy_ = window.height() / double(kDesignHeight);
    for (const Entry& e : entries_)
        applyOne(e);
}

// Returns the first entry for the widget, or an empty rectangle if it was never placed.
QRect DesignCanvas::designRect(const QWidget* widget) const {
    for (const Entry& e : entries_) {
        if (e.widget == widget)
            return e.design;
    }
    return {};
}

void DesignCanvas::applyOne(const Entry& e) const {
    // Edges are rounded rather than sizes, so controls that touch in the design still touch after
    // scaling. For example, x 3 and width 5 at sx 1.5 give left 4 (4.5 rounds to even), right 12,
    // and width 8.
    const int left = int(std::nearbyint(e.design.x() * sx_));
    const int top = int(std::nearbyint(e.design.y() * sy_));
    const int right = int(std::nearbyint((e.design.x() + e.design.width()) * sx_));
    const int bottom = int(std::nearbyint((e.design.y() + e.design.height()) * sy_));
    e.widget->setGeometry(left, top, right - left, bottom - top);
    if (e.fontPixels > 0) {
        QFont font = e.widget->font();
        // Fonts follow the vertical scale only and never go below one pixel.
        font.setPixelSize(std::max(1, int(std::nearbyint(e.fontPixels * sy_))));
        e.widget->setFont(font);
    }
}

} // namespace kelvane::mainwindow
