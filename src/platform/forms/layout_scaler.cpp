/*
 * Keeps controls placed for the host window's size. The constructor takes the factors and filters
 * the host's events; add stores an Entry and places it at once; each host resize runs rescale,
 * which recomputes the factors, drops entries whose control is gone, places the rest and emits
 * Rescaled.
 */
#include "platform/forms/layout_scaler.h"

#include <QEvent>

#include <algorithm>
#include <cmath>

namespace kelvane::forms {

namespace {

int scaledEdge(int edge, double factor) {
    return static_cast<int>(std::nearbyint(edge * factor));
}

} // namespace

LayoutScaler::LayoutScaler(QWidget* host, QSize design) : QObject(host), host_(host), design_(design) {
    // A zero or negative design size would divide by zero below, so the default canvas is used
    // instead.
    if (design_.width() <= 0 || design_.height() <= 0)
        design_ = QSize(1022, 770);
    if (host_) {
        host_->installEventFilter(this);
        sx_ = double(host_->width()) / design_.width();
        sy_ = double(host_->height()) / design_.height();
    }
}

LayoutScaler::~LayoutScaler() {
    if (host_)
        host_->removeEventFilter(this);
}

void LayoutScaler::add(QWidget* control, const QRect& designRect) {
    add(control, designRect, control->font());
}

void LayoutScaler::add(QWidget* control, const QRect& designRect, const QFont& designFont) {
    if (control == nullptr)
        return;
    remove(control);
    entries_.push_back(Entry{control, designRect, designFont});
    place(entries_.back());
}

void LayoutScaler::remove(QWidget* control) {
    std::erase_if(entries_, [control](const Entry& e) { return e.control.isNull() || e.control == control; });
}

QRect LayoutScaler::scaled(const QRect& d) const {
    const int left = scaledEdge(d.x(), sx_), top = scaledEdge(d.y(), sy_);
    const int right = scaledEdge(d.x() + d.width(), sx_), bottom = scaledEdge(d.y() + d.height(), sy_);
    // A control ending where the next begins still meets it: at sx 0.5, x 3 width 3 gives left 2,
    // right 3, width 1.
    return QRect(left, top, right - left, bottom - top);
}

void LayoutScaler::place(const Entry& entry) const {
    if (entry.control.isNull())
        return;
    entry.control->setGeometry(scaled(entry.design));
    QFont font = entry.font;
    const double factor = fontScale();
    // A point size wins over a pixel size; with factors 1.2 and 0.8 a 9 pt font becomes 7.2 pt,
    // and never goes under 1.
    if (entry.font.pointSizeF() > 0) {
        font.setPointSizeF(std::max(1.0, entry.font.pointSizeF() * factor));
    } else if (entry.font.pixelSize() > 0) {
        font.setPixelSize(std::max(1, scaledEdge(entry.font.pixelSize(), factor)));
    }
    entry.control->setFont(font);
}

void LayoutScaler::rescale() {
    if (host_) {
        sx_ = double(host_->width()) / design_.width();
        sy_ = double(host_->height()) / design_.height();
    }
    std::erase_if(entries_, [](const Entry& e) { return e.control.isNull(); });
    for (const Entry& entry : entries_)
        place(entry);
    emit Rescaled(sx_, sy_);
}

bool LayoutScaler::eventFilter(QObject* watched, QEvent* event) {
    if (watched == host_ && event->type() == QEvent::Resize)
        rescale();
    // The event is passed on, so the host still handles its own resize.
    return QObject::eventFilter(watched, event);
}

} // namespace kelvane::forms
