// The notification-area icon over QSystemTrayIcon.
#include "mainwindow/notification_icon.h"

#include <QSystemTrayIcon>

namespace kelvane::mainwindow {

void NotificationIcon::add() {
    if (!tray_) {
        tray_ = new QSystemTrayIcon(icon_, owner_);
        tray_->setObjectName(QStringLiteral("TrayIcon"));
    }
    // The window does not react to the icon; it only shows the program is running.
    if (QSystemTrayIcon::isSystemTrayAvailable() && !tray_->isVisible())
        tray_->show();
}

} // namespace kelvane::mainwindow
