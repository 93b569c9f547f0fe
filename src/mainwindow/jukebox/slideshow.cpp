// The song-folder slideshow's timers, its picture list and its picture.
#include "mainwindow/jukebox/slideshow.h"

#include "common/text_helpers.h"
#include "platform/files/file_io.h"
#include "platform/files/native_path.h"
#include "platform/forms/layout_scaler.h"
#include "platform/mediaplayer/media_player.h"

#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <unistd.h>

namespace kelvane::mainwindow {

namespace {
constexpr int kMaxSide = 1024; // pixels: well above the largest the picture is shown at
// Frame6 is the inside of the box the skin draws in the picture strip, so the picture, which the
// frame clips, never covers the box's border. Image4 is as wide as the start-up fit needs to make
// it fill the frame (its width / 1.1 by its width / 1.2).
constexpr QRect kFrame6{6, 6, 151, 138};
constexpr QRect kImage4{0, 0, 166, 138};
} // namespace

std::optional<QStringList> ListPictures(const QString& folder) {
    if (folder.isEmpty())
        return std::nullopt;
    // By the names' own bytes: a picture whose name is not UTF-8 is listed and opened too.
    std::error_code failed;
    std::filesystem::directory_iterator it(files::FsPath(folder), failed);
    if (failed)
        return std::nullopt;
    // Regular files and links to them, hidden ones left out; the pattern matches any case.
    QStringList names;
    for (; !failed && it != std::filesystem::directory_iterator(); it.increment(failed)) {
        const QString name = files::PathFromFs(it->path().filename());
        std::error_code unknown;
        if (!name.startsWith(QLatin1Char('.')) && name.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive) &&
            it->is_regular_file(unknown))
            names << name;
    }
    // By name, as the classic file list showed them: case-insensitive, then by code point.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

Slideshow::Slideshow(mediaplayer::MediaPlayer& media, QWidget* picture14, QWidget* frame3, QLabel* lblVolume,
                     std::function<void()> refreshKeypad, QObject* parent)
    : QObject(parent), Timer60(1000, true, this), Timer18(10000, true, this), Timer17(20000, true, this),
      media_(media), lblVolume_(lblVolume), refreshKeypad_(std::move(refreshKeypad)) {
    Timer60.setObjectName(QStringLiteral("Timer60"));
    Timer18.setObjectName(QStringLiteral("Timer18"));
    Timer17.setObjectName(QStringLiteral("Timer17"));

    Frame6 = new QWidget(picture14);
    Frame6->setObjectName(QStringLiteral("Frame6"));
    Frame6->setGeometry(kFrame6);
    Image4 = new QLabel(Frame6);
    Image4->setObjectName(QStringLiteral("Image4"));
    Image4->setScaledContents(true); // the picture stretched to the control
    image4Design_ = kImage4;
    Image4->setGeometry(image4Design_);

    f = new forms::ListBox(frame3);
    f->setObjectName(QStringLiteral("f"));
    f->setGeometry(276, 27, 50, 21);
    f->hide();

    connect(&Timer60, &forms::Timer::Tick, this, &Slideshow::Timer60_Timer);
    connect(&Timer18, &forms::Timer::Tick, this, &Slideshow::Timer18_Timer);
    connect(&Timer17, &forms::Timer::Tick, this, &Slideshow::Timer17_Timer);
    connect(f, &forms::ListBox::Click, this, &Slideshow::f_Click);
}

void Slideshow::RegisterLayout(forms::LayoutScaler& scaler) {
    scaler_ = &scaler;
    scaler.add(Frame6, kFrame6);
    scaler.add(Image4, image4Design_);
    scaler.add(f, QRect(276, 27, 50, 21));
}

void Slideshow::ShowSongFolder() {
    Text20 = GetDirectory(media_.URL());
}

void Slideshow::FitImage4() {
    const double w = image4Design_.width();
    image4Design_ =
        QRect(0, 0, static_cast<int>(std::nearbyint(w / 1.1)), static_cast<int>(std::nearbyint(w / 1.2)));
    if (scaler_)
        scaler_->add(Image4, image4Design_);
    else
        Image4->setGeometry(image4Design_);
}

void Slideshow::Timer60_Timer() {
    const QString folder = GetDirectory(media_.URL());
    Text20 = folder;
    ShowSongFolder();
    f->hide();
    if (const auto names = ListPictures(folder)) {
        // The same folder listed again keeps the picture it was on, so the show can advance; a new
        // folder starts from its first picture.
        const bool sameFolder = folder == listedFolder_;
        if (!sameFolder || *names != f->items()) {
            const QString selected = sameFolder ? f->List(f->ListIndex()) : QString();
            f->Clear();
            for (const QString& name : *names)
                f->AddItem(name);
            if (const auto at = names->indexOf(selected); !selected.isEmpty() && at >= 0)
                f->setSelected(static_cast<int>(at), true);
        }
        listedFolder_ = folder;
        PictureCount = f->ListCount();
        Text21 = QString::number(PictureCount);
    }
    if (refreshKeypad_)
        refreshKeypad_();
    if (lblVolume_)
        lblVolume_->setText(QString::number(media_.settings.volume()) + QStringLiteral(" %"));
}

void Slideshow::Timer18_Timer() {
    const int count = f->ListCount();
    if (count == 0)
        return;
    const int next = f->ListIndex() + 1;
    f->setListIndex(next < count ? next : 0);
}

void Slideshow::Timer17_Timer() {
    if (!Frame6->isHidden())
        Frame6->hide();
}

void Slideshow::f_Click() {
    Frame6->setVisible(PictureCount > 0);
    Command38_Click();
}

void Slideshow::Command38_Click() {
    const QString name = f->List(f->ListIndex());
    if (name.isEmpty())
        return;
    // Opened by its own bytes and without blocking (a FIFO named like a picture would hang).
    const int fd = files::OpenRegularFile(GetDirectory(media_.URL()) + name, nullptr);
    QFile file;
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        return;
    }
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    // A camera's picture is decoded at a size the slideshow can show, not at its own.
    if (const QSize size = reader.size(); size.isValid() && std::max(size.width(), size.height()) > kMaxSide)
        reader.setScaledSize(size.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return; // not a picture: the old one stays
    picture_ = std::move(image);
    Image4->setPixmap(QPixmap::fromImage(picture_));
}

} // namespace kelvane::mainwindow
