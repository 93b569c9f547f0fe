// The skin: the dashboard picture behind every panel, the program's icon and the readout font,
// all from the program's own resources.
#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <cstddef>
#include <future>
#include <thread>

namespace kelvane::mainwindow {

// Makes the resources reachable and registers the readout fonts; returns the readout font's family
// ("" when it could not be registered). Safe to call more than once.
QString RegisterSkinResources();

QIcon ProgramIcon();

// The dashboard drawn at a given size; rendered once per size and kept. With a cache folder, each
// size drawn is also kept there across runs (a raw raster, named by its size, keyed by what changes
// the picture: the SVG, the label font, Qt), and a later start reads it instead of drawing; an entry
// that does not fit, or a folder that cannot be read or written, only means drawing again.
class Skin {
public:
    explicit Skin(QString cacheFolder = {});
    Skin(const Skin&) = delete;
    Skin& operator=(const Skin&) = delete;
    ~Skin(); // after a drawing still under way, and its cache entry written

    // Starts drawing (or reading) the dashboard at `size` on a thread of its own (the skin's vector
    // picture takes a while at a screen's size), so that the window's first paint at that size finds
    // it drawn. Call from the UI thread.
    void prepare(const QSize& size);
    const QPixmap& dashboard(const QSize& size);

    // The memory a drawing at `size` takes (prepare() takes it on the calling thread).
    static std::size_t PictureBytes(const QSize& size);
    // The cache entry's file for `size` in `cacheFolder`.
    static QString CacheFile(const QString& cacheFolder, const QSize& size);

private:
    QString cacheFolder_;
    QPixmap cached_;
    QSize preparedSize_;
    std::future<QImage> prepared_;
    std::thread worker_; // draws, hands the picture over, then writes its cache entry
};

} // namespace kelvane::mainwindow
