// Renders the skin's SVG with QtSvg into a picture the window paints from, and keeps each size's
// picture in the cache folder: drawing it takes a large part of a start, reading it a few
// milliseconds.
#include "mainwindow/skin.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QIconEngine>
#include <QPainter>
#include <QRawFont>
#include <QSaveFile>
#include <QSet>
#include <QSvgRenderer>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

static void InitSkinResource() {
    Q_INIT_RESOURCE(skin);
}

namespace kelvane::mainwindow {

namespace {

QIcon* programIcon = nullptr; // ProgramIcon's, until the application ends

// The program's icon, drawn from its SVG at each size asked for, when first asked for. An icon made
// from the SVG file would do the same through Qt's SVG icon plugin, loaded for it at the start.
class ProgramIconEngine : public QIconEngine {
public:
    ProgramIconEngine()
        : renderer_(std::make_shared<QSvgRenderer>(QStringLiteral(":/kelvane/skin/kelvane.svg"))) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        QSizeF picture = renderer_->defaultSize();
        picture.scale(rect.size(), Qt::KeepAspectRatio);
        const QPointF corner(rect.x() + (rect.width() - picture.width()) / 2,
                             rect.y() + (rect.height() - picture.height()) / 2);
        renderer_->render(painter, QRectF(corner, picture));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        const auto key = std::make_pair(size.width(), size.height());
        if (const auto drawn = drawings_->find(key); drawn != drawings_->end())
            return drawn->second;
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paint(&painter, image.rect(), mode, state);
        painter.end();
        return drawings_->emplace(key, QPixmap::fromImage(std::move(image))).first->second;
    }

    QIconEngine* clone() const override { return new ProgramIconEngine(*this); }
    QString key() const override { return QStringLiteral("KelvaneProgramIcon"); }

private:
    // Shared by the icon's copies, as QIcon's own engines share what they draw.
    std::shared_ptr<QSvgRenderer> renderer_;
    std::shared_ptr<std::map<std::pair<int, int>, QPixmap>> drawings_ =
        std::make_shared<std::map<std::pair<int, int>, QPixmap>>();
};

constexpr QImage::Format kFormat = QImage::Format_RGB32;

// The cache entry: this header, then the picture's rows as QImage holds them.
struct CacheHeader {
    char magic[8];
    quint32 version;
    quint32 width;
    quint32 height;
    quint32 format;
    quint32 bytesPerLine;
    char key[32]; // SHA-256 of what changes the picture (PictureKey)
};
static_assert(sizeof(CacheHeader) == 60, "no padding: the header is compared and written as bytes");
constexpr char kMagic[8] = {'K', 'V', 'S', 'K', 'I', 'N', 'R', 'S'};
constexpr quint32 kVersion = 1;

QByteArray ReadSvg() {
    QFile file(QStringLiteral(":/kelvane/skin/dashboard.svg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// On any thread: QtSvg draws into the picture, with the system fonts of the labels.
void RenderDashboard(const QByteArray& svg, QImage& image) {
    QSvgRenderer renderer(svg);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(image.size())));
    painter.end();
}

// The font families the SVG's labels name, each once, in order.
QStringList FontFamilies(const QByteArray& svg) {
    constexpr QByteArrayView attribute("font-family=\"");
    QSet<QString> families;
    for (qsizetype at = svg.indexOf(attribute); at >= 0; at = svg.indexOf(attribute, at)) {
        at += attribute.size();
        const qsizetype end = svg.indexOf('"', at);
        if (end < 0)
            break;
        families.insert(QString::fromUtf8(svg.mid(at, end - at)));
        at = end;
    }
    QStringList sorted(families.begin(), families.end());
    sorted.sort();
    return sorted;
}

// What the picture depends on besides its size: the SVG, Qt's drawing, and the system fonts its
// labels resolve to, each named by its file's header table and a sample of its glyphs drawn (which
// also catches the fonts' antialiasing and hinting settings).
QByteArray PictureKey(const QByteArray& svg) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(svg);
    hash.addData(QByteArrayView(qVersion()));
    for (const QString& family : FontFamilies(svg)) {
        for (const bool bold : {false, true}) {
            QFont font(family);
            font.setBold(bold);
            font.setPixelSize(9);
            const QRawFont raw = QRawFont::fromFont(font);
            hash.addData((raw.familyName() + u'/' + raw.styleName()).toUtf8());
            hash.addData(raw.fontTable("head"));
            QImage sample(QSize(96, 16), kFormat);
            sample.fill(Qt::black);
            QPainter painter(&sample);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setFont(font);
            painter.setPen(Qt::white);
            painter.drawText(sample.rect(), Qt::AlignCenter, QStringLiteral("DECK 0:59 Rec"));
            painter.end();
            hash.addData(QByteArrayView(sample.constBits(), sample.sizeInBytes()));
        }
    }
    return hash.result();
}

CacheHeader HeaderFor(const QImage& image, const QByteArray& key) {
    CacheHeader header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    header.version = kVersion;
    header.width = quint32(image.width());
    header.height = quint32(image.height());
    header.format = quint32(image.format());
    header.bytesPerLine = quint32(image.bytesPerLine());
    std::memcpy(header.key, key.constData(), std::min(sizeof header.key, size_t(key.size())));
    return header;
}

// Fills the picture from its size's cache entry when the entry is whole and drawn from the same
// key; false otherwise (the picture then holds anything, to be drawn afresh).
bool ReadCached(const QString& file, QImage& image, const QByteArray& key) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    const CacheHeader expected = HeaderFor(image, key);
    CacheHeader header;
    return in.size() == qint64(sizeof header) + image.sizeInBytes() &&
           in.read(reinterpret_cast<char*>(&header), sizeof header) == qint64(sizeof header) &&
           std::memcmp(&header, &expected, sizeof header) == 0 &&
           in.read(reinterpret_cast<char*>(image.bits()), image.sizeInBytes()) == image.sizeInBytes();
}

// Written whole under another name and renamed, so that a reader never sees half an entry.
void WriteCached(const QString& folder, const QImage& image, const QByteArray& key) {
    if (!QDir().mkpath(folder))
        return;
    QSaveFile out(Skin::CacheFile(folder, image.size()));
    if (!out.open(QIODevice::WriteOnly))
        return;
    const CacheHeader header = HeaderFor(image, key);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    out.write(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    out.commit(); // a failed write leaves the old entry, or none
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
    // One icon for the process: its engine keeps each size it has drawn, so the windows and the
    // notification icon share the drawings instead of each drawing its own.
    if (!programIcon) {
        RegisterSkinResources();
        programIcon = new QIcon(new ProgramIconEngine);
        qAddPostRoutine([] {
            delete programIcon;
            programIcon = nullptr;
        });
    }
    return *programIcon;
}

Skin::Skin(QString cacheFolder) : cacheFolder_(std::move(cacheFolder)) {}

Skin::~Skin() {
    if (worker_.joinable())
        worker_.join();
}

std::size_t Skin::PictureBytes(const QSize& size) {
    // Rows of whole pixels: the picture's 32-bit format needs no padding.
    const auto pixelBytes = std::size_t(QImage::toPixelFormat(kFormat).bitsPerPixel() / 8);
    return size.isEmpty() ? 0 : pixelBytes * std::size_t(size.width()) * std::size_t(size.height());
}

QString Skin::CacheFile(const QString& cacheFolder, const QSize& size) {
    return QDir(cacheFolder)
        .filePath(QStringLiteral("dashboard-%1x%2.raw").arg(size.width()).arg(size.height()));
}

void Skin::prepare(const QSize& size) {
    if (size.isEmpty() || size == cached_.size() || (prepared_.valid() && size == preparedSize_))
        return;
    if (worker_.joinable())
        worker_.join();
    RegisterSkinResources(); // on this thread: the resources and fonts are registered here
    preparedSize_ = size;
    std::promise<QImage> drawn;
    prepared_ = drawn.get_future();
    // The picture's memory is taken here, from this thread's heap, which the program's start-up has
    // mapped beside the window's build (app/start_up_heap.h); in the worker's own heap each of its
    // pages would take a fault of its own (2,000 at 1920 x 1080).
    QImage picture(size, kFormat);
    worker_ =
        std::thread([image = std::move(picture), folder = cacheFolder_, drawn = std::move(drawn)]() mutable {
            const QByteArray svg = ReadSvg();
            if (image.isNull()) { // too large to hold
                drawn.set_value(image);
                return;
            }
            if (folder.isEmpty()) {
                RenderDashboard(svg, image);
                drawn.set_value(std::move(image));
                return;
            }
            const QByteArray key = PictureKey(svg);
            if (ReadCached(CacheFile(folder, image.size()), image, key)) {
                drawn.set_value(std::move(image));
                return;
            }
            RenderDashboard(svg, image);
            drawn.set_value(image); // shared: the window has it while the entry is written
            WriteCached(folder, image, key);
        });
}

const QPixmap& Skin::dashboard(const QSize& size) {
    if (cached_.size() != size && !size.isEmpty()) {
        prepare(size); // nothing when it is under way for this size
        cached_ = QPixmap::fromImage(prepared_.get());
    }
    return cached_;
}

} // namespace kelvane::mainwindow
