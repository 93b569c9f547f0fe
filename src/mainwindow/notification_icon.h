// The program's icon in the notification area. It is made once, with the program's own picture,
// and shown again on each request rather than added a second time. Where the desktop has no
// notification area, the first request says so on stderr and the others do nothing.
#pragma once

#include <QIcon>

class QObject;
class QSystemTrayIcon;

namespace kelvane::mainwindow {

class NotificationIcon {
public:
    NotificationIcon(QObject* owner, QIcon icon) : owner_(owner), icon_(std::move(icon)) {}
    void add();
    QSystemTrayIcon* icon() const { return tray_; }

private:
    QObject* owner_;
    QIcon icon_;
    QSystemTrayIcon* tray_ = nullptr;
    bool unavailableReported_ = false;
};

} // namespace kelvane::mainwindow
