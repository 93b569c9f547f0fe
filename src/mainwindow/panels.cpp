// The panels' controls, at their design places.
#include "mainwindow/panels.h"

#include "mainwindow/design_canvas.h"

#include "platform/cdaudio/cd_drives.h"

namespace kelvane::mainwindow {

namespace {

QPushButton* MakeButton(QWidget* parent, DesignCanvas& canvas, const char* name, const QString& caption,
                        const QRect& design) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setFocusPolicy(Qt::NoFocus);
    canvas.place(button, design, 13);
    return button;
}

QLabel* MakeLabel(QWidget* parent, DesignCanvas& canvas, const char* name, const QString& caption,
                  const QRect& design, int fontPixels) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    canvas.place(label, design, fontPixels);
    return label;
}

void Panel(QWidget* panel, DesignCanvas& canvas, const char* name, const QRect& design) {
    panel->setObjectName(QLatin1String(name));
    canvas.place(panel, design);
}

void Precise(QTimer& timer, const char* name) {
    timer.setObjectName(QLatin1String(name));
    timer.setTimerType(Qt::PreciseTimer);
}

} // namespace

ClockArea::ClockArea(QWidget* parent, DesignCanvas& canvas) : QWidget(parent) {
    Panel(this, canvas, "ClockArea", design::kClockArea);
    // Each row: day, year, hour and minute beside the month label the skin leaves room for.
    const int xs[4] = {124, 206, 374, 466};
    const int ws[4] = {70, 140, 70, 70};
    const int rowTop[3] = {30, 110, 190};
    const int numbers[3][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 11, 12, 13}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            auto* slot = new QWidget(this);
            const int n = numbers[r][c];
            slot->setObjectName(QStringLiteral("MorphDisplay%1").arg(n));
            canvas.place(slot, QRect(xs[c], rowTop[r], ws[c], 44));
            slot->hide();
            displays_[static_cast<std::size_t>(n - 1)] = slot;
        }
    }
    auto* speedometer = new QWidget(this);
    speedometer->setObjectName(QStringLiteral("MorphDisplay10"));
    canvas.place(speedometer, QRect(556, 110, 72, 44));
    speedometer->hide();
    displays_[9] = speedometer;
    Precise(Timer1, "Timer1");
    Precise(Timer2, "Timer2");
    Precise(Timer3, "Timer3");
}

PlaylistFrame::PlaylistFrame(QWidget* parent, DesignCanvas& canvas) : QWidget(parent) {
    Panel(this, canvas, "Frame2", design::kFrame2);
    Playlist = new QListWidget(this);
    Playlist->setObjectName(QStringLiteral("Playlist"));
    canvas.place(Playlist, QRect(10, 28, 314, 212), 12);
    Playlist->hide();
    hide();
}

QStringList PlaylistFrame::entries() const {
    QStringList list;
    for (int i = 0; i < Playlist->count(); ++i)
        list << Playlist->item(i)->text();
    return list;
}

JukeboxButtonRow::JukeboxButtonRow(QWidget* parent, DesignCanvas& canvas) : QWidget(parent) {
    Panel(this, canvas, "Frame3", design::kFrame3);
    Command32 = MakeButton(this, canvas, "Command32", QStringLiteral("EXIT"), QRect(254, 10, 70, 32));
    hide();
}

TrackDisplayStrip::TrackDisplayStrip(QWidget* parent, DesignCanvas& canvas) : QWidget(parent) {
    Panel(this, canvas, "Picture10", design::kPicture10);
    Precise(Timer11, "Timer11");
    Timer11.setInterval(25);
    Precise(Timer16, "Timer16");
    Timer16.setInterval(800);
    hide();
}

PictureStrip::PictureStrip(QWidget* parent, DesignCanvas& canvas) : QWidget(parent) {
    Panel(this, canvas, "Picture14", design::kPicture14);
    Image4 = new QLabel(this);
    Image4->setObjectName(QStringLiteral("Image4"));
    canvas.place(Image4, QRect(8, 8, 200, 134));
    f = new QListWidget(this);
    f->setObjectName(QStringLiteral("f"));
    canvas.place(f, QRect(216, 8, 110, 134), 10);
    f->hide();
    hide();
}

CdPanel::CdPanel(QWidget* parent, DesignCanvas& canvas) : QWidget(parent) {
    Panel(this, canvas, "Frame8", design::kFrame8);
    Label31 = MakeLabel(this, canvas, "Label31", QStringLiteral("Load CD"), QRect(12, 30, 150, 26), 16);
    Label32 = MakeLabel(this, canvas, "Label32", QString(), QRect(12, 62, 150, 26), 16);
    MMControl1 = new QWidget(this);
    MMControl1->setObjectName(QStringLiteral("MMControl1"));
    canvas.place(MMControl1, QRect(172, 30, 150, 58));
    MMControl1->hide();
}

void CdPanel::setDrive3(const QString& drive) {
    Drive3 = drive;
    // The folder list follows the drive, the file list the folder: the disc's track files.
    Dir2 = drive;
    File2 = cdaudio::TrackFileNames(drive);
}

DjPanel::DjPanel(QWidget* parent, DesignCanvas& canvas) : QWidget(parent) {
    Panel(this, canvas, "Frame9", design::kFrame9);
    Command44 = MakeButton(this, canvas, "Command44", QStringLiteral("Exit"), QRect(560, 356, 70, 32));
}

LowerStrip::LowerStrip(QWidget* parent, DesignCanvas& canvas) : QWidget(parent) {
    Panel(this, canvas, "Picture8", design::kPicture8);
    Command35 = MakeButton(this, canvas, "Command35", QStringLiteral("VOL-"), QRect(672, 10, 70, 32));
    Command17 = MakeButton(this, canvas, "Command17", QStringLiteral("VOL+"), QRect(750, 10, 70, 32));
    Command4 = MakeButton(this, canvas, "Command4", QStringLiteral("EXIT"), QRect(926, 10, 80, 32));
    Command13 = MakeButton(this, canvas, "Command13", QString(), QRect(0, 0, 1, 1));
    Command35->hide();
    Command17->hide();
    Command13->hide();
}

} // namespace kelvane::mainwindow
