// The start-up benchmark's peer: a bare Qt Widgets window as the program's main window is made
// (borderless, no taskbar button, the screen's available area), painted once with one colour. It
// signals its first painted frame through the program's own measuring hook, so both sides signal
// alike. It links Qt Widgets and nothing of the program.
#include "app/first_frame_hook.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

namespace {

class BareWindow : public QWidget {
public:
    BareWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::Tool) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(32, 34, 38));
        if (!painted_) {
            painted_ = true;
            kelvane::app::SignalFirstFrame();
        }
    }

private:
    bool painted_ = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    BareWindow window;
    window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    window.setWindowState(Qt::WindowMaximized);
    window.show();
    return QApplication::exec();
}
