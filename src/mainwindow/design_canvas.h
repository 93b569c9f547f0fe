// Keeps every control's place on the 1022 x 770 design canvas and its font size, and rescales
// them all to the window's size, so the layout fills the screen whatever its size.
#pragma once

#include <QRect>
#include <QSize>

#include <vector>

class QWidget;

namespace kelvane::mainwindow {

inline constexpr int kDesignWidth = 1022; // 15330 twips
inline constexpr int kDesignHeight = 770; // 11550 twips

class DesignCanvas {
public:
    // Places a control at its design rectangle (in its parent's design coordinates), with its
    // font at fontPixels design pixels (0 keeps the font alone).
    void place(QWidget* widget, const QRect& design, int fontPixels = 0);
    // Rescales every placed control for a window of this size.
    void apply(const QSize& window);
    QRect designRect(const QWidget* widget) const;

private:
    struct Entry {
        QWidget* widget;
        QRect design;
        int fontPixels;
    };
    std::vector<Entry> entries_;
    double sx_ = 1.0;
    double sy_ = 1.0;

    void applyOne(const Entry& e) const;
};

} // namespace kelvane::mainwindow
