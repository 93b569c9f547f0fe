// Logs the paint events widgets receive and the area each repaints, so that a test sees whether a
// change reached the screen and how much of it did. Repaints a widget has asked for are delivered
// at once by Deliver(), never waited for. One log watches one widget, or, built without one, every
// widget of the application (by object name, class name where it has none). OnScreen() reads what the
// screen shows of a widget, so that a test sees that the parts repainted leave no stale pixel.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QMap>
#include <QObject>
#include <QPaintEvent>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QString>
#include <QWidget>

#include <ostream>

// Readable failures for the areas a test compares.
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << "(" << r.x() << ", " << r.y() << ") " << r.width() << " x " << r.height();
}

namespace kelvane::testing {

class PaintLog : public QObject {
public:
    explicit PaintLog(QWidget* widget = nullptr) : widget_(widget) {
        Deliver(); // what was asked for before the log began is not counted
        if (widget_)
            widget_->installEventFilter(this);
        else
            qApp->installEventFilter(this);
    }
    ~PaintLog() override {
        if (!widget_)
            qApp->removeEventFilter(this);
    }
    PaintLog(const PaintLog&) = delete;
    PaintLog& operator=(const PaintLog&) = delete;

    // Delivers every repaint asked for so far (and any other posted event).
    static void Deliver() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // Delivers until a round repaints nothing (a window just shown lays out and repaints over a few
    // rounds of its event loop); gives up after 20 rounds.
    static void Settle() {
        for (int round = 0; round < 20; ++round) {
            PaintLog log;
            Deliver();
            if (log.count() == 0)
                return;
        }
    }

    // What the screen shows of the widget (its window's backing store on the offscreen platform), after
    // delivering what was asked for.
    static QImage OnScreen(QWidget* widget) {
        Deliver();
        QWidget* window = widget->window();
        const QPoint at = widget->mapTo(window, QPoint(0, 0));
        return window->screen()
            ->grabWindow(window->winId(), at.x(), at.y(), widget->width(), widget->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    // After Deliver(): the paint events received since the log began or was last cleared, and the
    // area they covered (the watched widget's coordinates).
    int count() const { return count_; }
    const QRegion& painted() const { return painted_; }
    // For a log of the whole application: paint events by widget.
    const QMap<QString, int>& byWidget() const { return byWidget_; }

    void clear() {
        count_ = 0;
        painted_ = QRegion();
        byWidget_.clear();
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() == QEvent::Paint && receiver->isWidgetType()) {
            ++count_;
            painted_ += static_cast<QPaintEvent*>(event)->region();
            const QString name = receiver->objectName();
            ++byWidget_[name.isEmpty() ? QString::fromLatin1(receiver->metaObject()->className()) : name];
        }
        return false;
    }

private:
    QWidget* widget_;
    int count_ = 0;
    QRegion painted_;
    QMap<QString, int> byWidget_;
};

} // namespace kelvane::testing
