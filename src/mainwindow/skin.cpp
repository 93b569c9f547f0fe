// Renders the skin's SVG with QtSvg into a pixmap the window paints from.
#include "mainwindow/skin.h"

#include <QFontDatabase>
#include <QPainter>
#include <QSvgRenderer>

static void InitSkinResource() {
    Q_INIT_RESOURCE(skin);
}

namespace kelvane::mainwindow {

QString RegisterSkinResources() {
    static const QString family = [] {
        InitSkinResource();
        QString name;
        for (const char* file :
             {":/kelvane/fonts/DSEG7Classic-Italic.ttf", ":/kelvane/fonts/DSEG7Classic-BoldItalic.ttf"}) {
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
            if (id >= 0 && name.isEmpty())
                name = QFontDatabase::applicationFontFamilies(id).value(0);
        }
        return name;
    }();
    return family;
}

QIcon ProgramIcon() {
    RegisterSkinResources();
    return QIcon(QStringLiteral(":/kelvane/skin/kelvane.svg"));
}

const QPixmap& Skin::dashboard(const QSize& size) {
    if (cached_.size() != size && !size.isEmpty()) {
        RegisterSkinResources();
        QSvgRenderer renderer(QStringLiteral(":/kelvane/skin/dashboard.svg"));
        QPixmap pixmap(size);
        pixmap.fill(Qt::black);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
        painter.end();
        cached_ = pixmap;
    }
    return cached_;
}

} // namespace kelvane::mainwindow
