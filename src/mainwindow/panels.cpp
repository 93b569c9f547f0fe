// The panels' controls, at their design places.
#include "mainwindow/panels.h"

#include "platform/forms/layout_scaler.h"

#include "meters/meter.h"
#include "platform/cdaudio/cd_drives.h"

namespace kelvane::mainwindow {

namespace {

// Registers a control with its design rectangle and its design font size in pixels.
void Place(forms::LayoutScaler& scaler, QWidget* widget, const QRect& design, int fontPixels) {
    QFont font = widget->font();
    font.setPixelSize(fontPixels);
    widget->setFont(font);
    scaler.add(widget, design, font);
}

QPushButton* MakeButton(QWidget* parent, forms::LayoutScaler& scaler, const char* name,
                        const QString& caption, const QRect& design) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setFocusPolicy(Qt::NoFocus);
    Place(scaler, button, design, 13);
    return button;
}

QLabel* MakeLabel(QWidget* parent, forms::LayoutScaler& scaler, const char* name, const QString& caption,
                  const QRect& design, int fontPixels) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    Place(scaler, label, design, fontPixels);
    return label;
}

void Panel(QWidget* panel, forms::LayoutScaler& scaler, const char* name, const QRect& design) {
    panel->setObjectName(QLatin1String(name));
    scaler.add(panel, design);
}

void Name(forms::Timer& timer, const char* name, int intervalMs) {
    timer.setObjectName(QLatin1String(name));
    timer.setInterval(intervalMs);
}

} // namespace

ClockArea::ClockArea(QWidget* parent, forms::LayoutScaler& scaler) : QWidget(parent) {
    Panel(this, scaler, "ClockArea", design::kClockArea);
    // Each row: day, year, hour and minute beside the month label the skin leaves room for.
    const int xs[4] = {124, 206, 374, 466};
    const int ws[4] = {70, 140, 70, 70};
    const int rowTop[3] = {30, 110, 190};
    // Day, year, hour, minute of the destination, present and last-departed rows.
    const int numbers[3][4] = {{7, 9, 11, 12}, {3, 6, 2, 1}, {13, 5, 4, 8}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            auto* slot = new QWidget(this);
            const int n = numbers[r][c];
            slot->setObjectName(QStringLiteral("MorphDisplay%1").arg(n));
            scaler.add(slot, QRect(xs[c], rowTop[r], ws[c], 44));
            slot->hide();
            displays_[static_cast<std::size_t>(n - 1)] = slot;
        }
    }
    auto* speedometer = new QWidget(this);
    speedometer->setObjectName(QStringLiteral("MorphDisplay10"));
    scaler.add(speedometer, QRect(556, 110, 72, 44));
    speedometer->hide();
    displays_[9] = speedometer;
    Name(Timer1, "Timer1", 1000);
    Name(Timer2, "Timer2", 1000);
    Name(Timer3, "Timer3", 100);
}

PlaylistFrame::PlaylistFrame(QWidget* parent, forms::LayoutScaler& scaler) : QWidget(parent) {
    Panel(this, scaler, "Frame2", design::kFrame2);
    hide();
}

JukeboxButtonRow::JukeboxButtonRow(QWidget* parent, forms::LayoutScaler& scaler) : QWidget(parent) {
    Panel(this, scaler, "Frame3", design::kFrame3);
    Command32 = MakeButton(this, scaler, "Command32", QStringLiteral("EXIT"), QRect(276, 4, 50, 21));
    hide();
}

TrackDisplayStrip::TrackDisplayStrip(QWidget* parent, forms::LayoutScaler& scaler) : QWidget(parent) {
    Panel(this, scaler, "Picture10", design::kPicture10);
    hide();
}

PictureStrip::PictureStrip(QWidget* parent, forms::LayoutScaler& scaler) : QWidget(parent) {
    Panel(this, scaler, "Picture14", design::kPicture14);
    hide();
}

CdPanel::CdPanel(QWidget* parent, forms::LayoutScaler& scaler) : QWidget(parent) {
    Panel(this, scaler, "Frame8", design::kFrame8);
    Label31 = MakeLabel(this, scaler, "Label31", QStringLiteral("Load CD"), QRect(12, 30, 150, 26), 16);
    Label32 = MakeLabel(this, scaler, "Label32", QString(), QRect(12, 62, 150, 26), 16);
    MMControl1 = new QWidget(this);
    MMControl1->setObjectName(QStringLiteral("MMControl1"));
    scaler.add(MMControl1, QRect(172, 30, 150, 58));
    MMControl1->hide();
}

void CdPanel::setDrive3(const QString& drive) {
    Drive3 = drive;
    // The folder list follows the drive, the file list the folder: the disc's track files.
    Dir2 = drive;
    File2 = cdaudio::TrackFileNames(drive);
}

DjPanel::DjPanel(QWidget* parent, forms::LayoutScaler& scaler, capture::WaveInRecorder::Services meterCapture)
    : QWidget(parent) {
    Panel(this, scaler, "Frame9", design::kFrame9);
    Meter = new meters::Meter(this, std::move(meterCapture));
    Meter->setObjectName(QStringLiteral("Meter"));
    Meter->InitProperties();
    // The meter sizes itself from its style; it sits in the skin's meter well.
    scaler.add(Meter, QRect(QPoint(18, 248), Meter->size()));
    Command44 = MakeButton(this, scaler, "Command44", QStringLiteral("Exit"), QRect(560, 356, 70, 32));
}

LowerStrip::LowerStrip(QWidget* parent, forms::LayoutScaler& scaler) : QWidget(parent) {
    Panel(this, scaler, "Picture8", design::kPicture8);
    Command4 = MakeButton(this, scaler, "Command4", QStringLiteral("EXIT"), QRect(926, 10, 80, 32));
    Command13 = MakeButton(this, scaler, "Command13", QString(), QRect(0, 0, 1, 1));
    Command13->hide();
}

} // namespace kelvane::mainwindow
