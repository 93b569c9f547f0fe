// The panels' controls, at their design places.
#include "mainwindow/panels.h"

#include "platform/forms/layout_scaler.h"

#include "meters/meter.h"
#include "platform/cdaudio/cd_device.h"
#include "platform/cdaudio/cd_drives.h"

namespace kelvane::mainwindow {

namespace {

// Registers a control with its design rectangle and its design font size in pixels.
void Place(forms::LayoutScaler& scaler, QWidget* widget, const QRect& design, int fontPixels) {
    // The pixel size is set on the widget first, and that same font goes to the scaler with the
    // design rectangle, so the scaler records the design font size alongside the design place.
    QFont font = widget->font();
    font.setPixelSize(fontPixels);
    widget->setFont(font);
    scaler.add(widget, design, font);
}

QPushButton* MakeButton(QWidget* parent, forms::LayoutScaler& scaler, const char* name,
                        const QString& caption, const QRect& design) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    // Clicking these buttons leaves keyboard focus where it was.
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

// Unlike Place, a panel is registered with its rectangle only and no font.
void Panel(QWidget* panel, forms::LayoutScaler& scaler, const char* name, const QRect& design) {
    panel->setObjectName(QLatin1String(name));
    scaler.add(panel, design);
}

} // namespace

// Rows stand 96 pixels apart (tops 29, 125, 221). Each display is 54 high, above the 48-pixel
// cells. The 148-wide display holds four 28-pixel cells (112), and each 72-wide one holds two
// (56).
timetravel::TimeTravelLayout TimeLayout() {
    timetravel::TimeTravelLayout layout{};
    // Columns of a row: month label, day, year, hour, colon, minute.
    constexpr int kRowTop[3] = {29, 125, 221};
    for (int r = 0; r < 3; ++r) {
        auto& row = layout.rows.at(static_cast<std::size_t>(r));
        const int y = kRowTop[r];
        row.label = QRect(24, y, 74, 54);
        row.labelPixels = 26;
        row.displays = {QRect(102, y, 72, 54), QRect(178, y, 148, 54), QRect(330, y, 72, 54),
                        QRect(414, y, 72, 54)};
        // The colon fits the 12-pixel gap between the third display's right edge (330 + 72 = 402)
        // and the fourth's left edge (414). It is 8 wide at x 404 and starts 12 below the row's
        // top.
        row.colon = QRect(404, y + 12, 8, 30);
    }
    layout.speedometer = QRect(496, 30, 150, 110);
    // The keypad as a telephone's: 1 2 3 / 4 5 6 / 7 8 9, and 0 between the red and black buttons.
    constexpr int kColumn[3] = {500, 548, 596};
    constexpr int kKeyRow[4] = {190, 216, 242, 268};
    // Index i holds digit i + 1 in column i % 3 and row i / 3. For example, i = 4 (digit 5) lands
    // at x 548, y 216.
    for (int i = 0; i < 9; ++i)
        layout.keys.at(static_cast<std::size_t>(i)) = QRect(kColumn[i % 3], kKeyRow[i / 3], 44, 22);
    // The bottom row holds keys[9] in the middle column, travel on the left and load on the right.
    layout.keys[9] = QRect(kColumn[1], kKeyRow[3], 44, 22);
    layout.travel = QRect(kColumn[0], kKeyRow[3], 44, 22);
    layout.load = QRect(kColumn[2], kKeyRow[3], 44, 22);
    layout.keyPixels = 14;
    layout.entry = QRect(498, 160, 116, 24);
    layout.entryPixels = 14;
    layout.lamp = QRect(619, 159, 26, 26);
    layout.plates = false; // the skin draws them
    return layout;
}

PlaylistFrame::PlaylistFrame(QWidget* parent, forms::LayoutScaler& scaler) : QWidget(parent) {
    Panel(this, scaler, "Frame2", design::kFrame2);
    // These panels are built hidden and appear only when something shows them.
    hide();
}

JukeboxButtonRow::JukeboxButtonRow(QWidget* parent, forms::LayoutScaler& scaler) : QWidget(parent) {
    Panel(this, scaler, "Frame3", design::kFrame3);
    // The rectangle is in the row's own coordinates: 276 + 50 = 326, inside the 334-wide frame.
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

CdPanel::CdPanel(QWidget* parent, forms::LayoutScaler& scaler, cdaudio::CdDevice* cd)
    : QWidget(parent), cd_(cd) {
    Panel(this, scaler, "Frame8", design::kFrame8);
    Label31 = MakeLabel(this, scaler, "Label31", QStringLiteral("Load CD"), QRect(12, 30, 150, 26), 16);
    Label32 = MakeLabel(this, scaler, "Label32", QString(), QRect(12, 62, 150, 26), 16);
    // Under the skin's tray slot.
    MMControl1 = new CdControl(this, scaler, QRect(172, 30, 150, 58), cd);
    MMControl1->hide();
    // The control's status signal refreshes both labels through ShowStatus.
    QObject::connect(MMControl1, &CdControl::StatusUpdate, this, [this] { MMControl1_StatusUpdate(); });
    File2 = new forms::ListBox(this);
    File2->setObjectName(QStringLiteral("File2"));
    File2->hide();
    QObject::connect(File2, &forms::ListBox::Click, this, [this] { File2_Click(); });
}

// Dir2 is the drive string itself, the disc's root. File2 is cleared before the refill so that no
// earlier disc's tracks remain.
void CdPanel::setDrive3(const QString& drive) {
    Drive3 = drive;
    // The folder list follows the drive, the file list the folder: the disc's track files.
    Dir2 = drive;
    File2->Clear();
    for (const QString& track : cdaudio::TrackFileNames(Dir2))
        File2->AddItem(track);
}

void CdPanel::MMControl1_StatusUpdate() {
    ShowStatus(MMControl1->Mode(), MMControl1->Track());
}

void CdPanel::ShowStatus(int mode, int track) {
    switch (mode) {
    case cdaudio::ModePlaying:
        Label31->setText(QStringLiteral("Playing"));
        break;
    case cdaudio::ModeSeeking:
        Label31->setText(QStringLiteral("Seeking"));
        break;
    case cdaudio::ModeStopped:
        Label31->setText(QStringLiteral("Stopped"));
        break;
    case cdaudio::ModeReady:
        Label31->setText(QStringLiteral("Load CD"));
        break;
    default:
        break; // paused among them: the label keeps what it said
    }
    // The test reads Label31's text, not the mode. So a mode that falls to default (paused, say)
    // while the label still reads "Playing" still updates the track. After 530 ("Load CD"),
    // Label32 keeps its last "Track: n".
    const QString status = Label31->text();
    if (status == QLatin1String("Playing") || status == QLatin1String("Seeking") ||
        status == QLatin1String("Stopped"))
        Label32->setText(QStringLiteral("Track: ") + QString::number(track));
}

// "Track05.cda" gives mid(5, 2) = "05", so n = 5. A name without the "Track" prefix, or with no
// number there, leaves ok false and does nothing, as does a null device.
void CdPanel::File2_Click() {
    const QString name = File2->List(File2->ListIndex());
    bool ok = false;
    const int n =
        name.startsWith(QLatin1String("Track"), Qt::CaseInsensitive) ? name.mid(5, 2).toInt(&ok) : 0;
    if (!cd_ || !ok)
        return;
    // The device is stepped one track per command. From track 2 to 5 it gets three "Next", then
    // "Play"; from 7 to 5 it gets two "Prev". When already on n, only "Play" is sent.
    int current = cd_->Track();
    for (; current < n; ++current)
        cd_->setCommand(QStringLiteral("Next"));
    for (; current > n; --current)
        cd_->setCommand(QStringLiteral("Prev"));
    cd_->setCommand(QStringLiteral("Play"));
}

DjPanel::DjPanel(QWidget* parent, forms::LayoutScaler& scaler, wavein::WaveInDriver& waveIn,
                 capture::WaveInRecorder::Services meterCapture)
    : QWidget(parent) {
    Panel(this, scaler, "Frame9", design::kFrame9);
    // SetStyle must come before the scaler registration below, because the meter's size, read
    // there, follows from its style.
    Meter = new meters::Meter(waveIn, this, std::move(meterCapture));
    Meter->setObjectName(QStringLiteral("Meter"));
    Meter->InitProperties();
    Meter->SetStyle(1);
    Meter->SetNeedleColor(128);
    // The meter sizes itself from its style; it sits in the skin's meter well, above the decks.
    scaler.add(Meter, QRect(QPoint(16, 16), Meter->size()));
    Command44 = MakeButton(this, scaler, "Command44", QStringLiteral("Exit"), QRect(560, 356, 70, 32));
    // The launchers stand in the mixer column, below the cross-fader.
    cmdmp3burner = new decks::look::GlyphButton(decks::look::Glyph::Disc, this);
    cmdmp3burner->setObjectName(QStringLiteral("cmdmp3burner"));
    cmdmp3burner->setToolTip(QStringLiteral("Burn to CD/DVD"));
    // The glyph button is registered without a font. The mixer button gets ConsoleFont(11, true),
    // and both are 84 x 34, one 42 pixels below the other.
    scaler.add(cmdmp3burner, QRect(278, 254, 84, 34));
    auto* mixer = new decks::look::ConsoleButton(QStringLiteral("Volume Mixer"), this);
    mixer->setObjectName(QStringLiteral("Command60"));
    scaler.add(mixer, QRect(278, 296, 84, 34), decks::look::ConsoleFont(11, true));
    Command60 = mixer;
}

LowerStrip::LowerStrip(QWidget* parent, forms::LayoutScaler& scaler) : QWidget(parent) {
    Panel(this, scaler, "Picture8", design::kPicture8);
    Command4 = MakeButton(this, scaler, "Command4", QStringLiteral("EXIT"), QRect(926, 10, 80, 32));
    // It is registered as a 1 x 1 rectangle at the strip's corner and hidden, so it takes no
    // visible space while existing under its name.
    Command13 = MakeButton(this, scaler, "Command13", QString(), QRect(0, 0, 1, 1));
    Command13->hide();
}

} // namespace kelvane::mainwindow
