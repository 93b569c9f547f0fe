// Renders the skin's SVG with QtSvg into a picture the window paints from.
#include "mainwindow/skin.h"

#include <QFontDatabase>
#include <QPainter>
#include <QSvgRenderer>

static void InitSkinResource() {
    Q_INIT_RESOURCE(skin);
}

namespace kelvane::mainwindow {

namespace {

// On any thread: QtSvg draws into an image, with the system fonts of the labels.
QImage RenderDashboard(const QSize& size) {
    QSvgRenderer renderer(QStringLiteral(":/kelvane/skin/dashboard.svg"));
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image;
}

} // namespace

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

Skin::~Skin() {
    if (prepared_.valid())
        prepared_.wait();
}

void Skin::prepare(const QSize& size) {
    if (size.isEmpty() || size == cached_.size() || (prepared_.valid() && size == preparedSize_))
        return;
    if (prepared_.valid())
        prepared_.wait();
    RegisterSkinResources(); // on this thread: the resources and fonts are registered here
    preparedSize_ = size;
    prepared_ = std::async(std::launch::async, RenderDashboard, size);
}

const QPixmap& Skin::dashboard(const QSize& size) {
    if (cached_.size() != size && !size.isEmpty()) {
        RegisterSkinResources();
        QImage image;
        if (prepared_.valid() && preparedSize_ == size)
            image = prepared_.get();
        else
            image = RenderDashboard(size);
        cached_ = QPixmap::fromImage(std::move(image));
    }
    return cached_;
}

} // namespace kelvane::mainwindow
