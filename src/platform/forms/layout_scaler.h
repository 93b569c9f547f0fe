// The layout scaler: keeps each registered control's design geometry (pixels on the design canvas,
// relative to the control's parent, as laid out for a 1022 x 770 window) and design font size, and
// on every resize of the host window places and sizes them for the window's size. Geometry scales by
// the host's width and height factors independently; fonts scale by the smaller of the two, so text
// never outgrows a control squeezed in one direction. Edges are scaled, not sizes, so controls that
// touch on the canvas still touch; results are rounded half to even.
#pragma once

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace kelvane::forms {

class LayoutScaler : public QObject {
    Q_OBJECT
public:
    // host: the window whose size drives the layout; design: its size on the design canvas.
    explicit LayoutScaler(QWidget* host, QSize design = QSize(1022, 770));
    ~LayoutScaler() override;

    // Registers control with its design rectangle and its current font as the design font, and places
    // it for the host's current size at once. Registering a control again replaces its design.
    void add(QWidget* control, const QRect& designRect);
    // The same, with the control's current geometry as its design rectangle.
    void add(QWidget* control) { add(control, control->geometry()); }
    // Registers with a design font other than the control's current one.
    void add(QWidget* control, const QRect& designRect, const QFont& designFont);
    void remove(QWidget* control);

    // The current factors (host size over design size).
    double scaleX() const { return sx_; }
    double scaleY() const { return sy_; }
    double fontScale() const { return std::min(sx_, sy_); }

    // Places every control for the host's current size (done on every resize of the host).
    void rescale();

    // The design rectangle scaled by the current factors.
    QRect scaled(const QRect& designRect) const;

signals:
    // After every rescale, for controls that scale their own contents (pictures painted to size).
    void Rescaled(double scaleX, double scaleY);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QPointer<QWidget> control;
        QRect design;
        QFont font;
    };
    void place(const Entry& entry) const;

    QPointer<QWidget> host_;
    QSize design_;
    double sx_ = 1.0;
    double sy_ = 1.0;
    std::vector<Entry> entries_;
};

} // namespace kelvane::forms
