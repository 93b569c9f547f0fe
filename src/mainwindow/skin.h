// The skin: the dashboard picture behind every panel, the program's icon and the readout font,
// all from the program's own resources.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace kelvane::mainwindow {

// Makes the resources reachable and registers the readout fonts; returns the readout font's family
// ("" when it could not be registered). Safe to call more than once.
QString RegisterSkinResources();

QIcon ProgramIcon();

// The dashboard drawn at a given size; rendered once per size and kept.
class Skin {
public:
    const QPixmap& dashboard(const QSize& size);

private:
    QPixmap cached_;
};

} // namespace kelvane::mainwindow
