// The notification-area icon over QSystemTrayIcon.
#include "mainwindow/notification_icon.h"

#include <QSystemTrayIcon>

#include <cstdio>

namespace kelvane::mainwindow {

void NotificationIcon::add() {
    if (!tray_) {
        tray_ = new QSystemTrayIcon(icon_, owner_);
        tray_->setObjectName(QStringLiteral("TrayIcon"));
    }
    // The window does not react to the icon; it only shows the program is running.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        if (!tray_->isVisible())
            tray_->show();
        return;
    }
    // Said once: the jukebox's STOP and the search preview ask again and again.
    if (!unavailableReported_) {
        unavailableReported_ = true;
        std::fprintf(stderr,
                     "kelvane: the desktop has no notification area; the program's icon is not shown\n");
        std::fflush(stderr);
    }
}

} // namespace kelvane::mainwindow
