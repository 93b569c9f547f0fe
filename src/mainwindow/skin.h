// The skin: the dashboard picture behind every panel, the program's icon and the readout font,
// all from the program's own resources.
#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <future>

namespace kelvane::mainwindow {

// Makes the resources reachable and registers the readout fonts; returns the readout font's family
// ("" when it could not be registered). Safe to call more than once.
QString RegisterSkinResources();

QIcon ProgramIcon();

// The dashboard drawn at a given size; rendered once per size and kept.
class Skin {
public:
    Skin() = default;
    Skin(const Skin&) = delete;
    Skin& operator=(const Skin&) = delete;
    ~Skin(); // after a drawing still under way

    // Starts drawing the dashboard at `size` on a thread of its own (the skin's vector picture
    // takes a while at a screen's size), so that the window's first paint at that size finds it
    // drawn. Call from the UI thread.
    void prepare(const QSize& size);
    const QPixmap& dashboard(const QSize& size);

private:
    QPixmap cached_;
    QSize preparedSize_;
    std::future<QImage> prepared_;
};

} // namespace kelvane::mainwindow
