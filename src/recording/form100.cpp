// The recording window; see form100.h. Places are in pixels of the window's design (830 x 406):
// the settings in the left-hand column, the waveform window's default place to their right.
#include "recording/form100.h"

#include "platform/files/native_path.h"
#include "platform/forms/dialog_look.h"

#include <QCloseEvent>
#include <QDir>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace kelvane::recording {

namespace {

using audiocapture::OutputFormat;

// Builds the recording window by hand at its design size and passes each choice the user makes to
// the capture control that the services create. Load fills the lists after construction; because
// every list starts with nothing selected, its first selection raises the same change signal a
// click would, so choosing the first device also lists that device's pins. Command1_Click checks
// the chosen folder, sends the source, waveform, format, volume, pitch, device, pin and file to
// the control in that order, and then starts recording. Command3_Click and captureEnded stop the
// recording, reset the buttons and report what the control says went wrong.
template <typename W> W* Make(const char* name, const QRect& place, W* widget) {
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(place);
    return widget;
}

// Captions get no object name and are never looked up again; the parent owns the label, as Qt
// parents own their children.
QLabel* Caption(QWidget* parent, const QString& text, const QRect& place) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(place);
    return label;
}

// The list is created with nothing selected, so the first Fill into it always changes the
// selection and raises its change signal.
QComboBox* List(QWidget* parent, const char* name, const QRect& place, const QStringList& entries = {}) {
    auto* box = Make(name, place, new QComboBox(parent));
    box->addItems(entries);
    // Adding items to an empty combo box selects the first item, so the selection is cleared again
    // here.
    box->setCurrentIndex(-1);
    return box;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, const QRect& place) {
    return Make(name, place, new QPushButton(caption, parent));
}

QCheckBox* Check(QWidget* parent, const char* name, const QString& caption, const QRect& place, bool on) {
    auto* box = Make(name, place, new QCheckBox(caption, parent));
    box->setChecked(on);
    return box;
}

QLineEdit* Text(QWidget* parent, const char* name, const QString& text, const QRect& place) {
    return Make(name, place, new QLineEdit(text, parent));
}

// A horizontal bar with a range of 0..max; the value is set before anything is connected, so it
// raises no change.
QScrollBar* Scroll(QWidget* parent, const char* name, int max, int value, const QRect& place) {
    auto* bar = Make(name, place, new QScrollBar(Qt::Horizontal, parent));
    bar->setRange(0, max);
    bar->setValue(value);
    return bar;
}

// A list's entries, then one selected: the selection is made after the fill, so that it raises
// the list's change as the user's choice would (a list starts with none selected).
void Fill(QComboBox* box, const QStringList& entries, int select) {
    {
        // The blocker keeps clear(), addItems() and the reset to -1 from raising change signals,
        // so a handler sees only the final selection.
        const QSignalBlocker quiet(box);
        box->clear();
        box->addItems(entries);
        box->setCurrentIndex(-1);
    }
    // Because the index was just set to -1, a valid select always raises one change. For example,
    // Fill(cboaudiodevice, devices, 0) moves -1 to 0 and runs cboaudiodevice_Click. A select past
    // the end, such as 0 on an empty list, leaves -1 and raises nothing.
    box->setCurrentIndex(select < box->count() ? select : -1);
}

// The number a text begins with ("224 bps" is 224, "" is 0).
double Val(const QString& text) {
    // strtod reads as much of a number as the text starts with and ignores the rest: "44100" gives
    // 44100, "224 bps" gives 224, and text with no leading number gives 0.
    const QByteArray bytes = text.trimmed().toLatin1();
    return std::strtod(bytes.constData(), nullptr);
}

// The colour as the capture control takes it, &H00BBGGRR.
std::uint32_t Bgr(const QColor& c) {
    // Red goes in the low byte, then green, then blue. For example, red 0x12, green 0x34, blue
    // 0x56 gives 0x563412.
    return std::uint32_t(c.red()) | std::uint32_t(c.green()) << 8 | std::uint32_t(c.blue()) << 16;
}

// The output file in folder; a folder given with its trailing "/" gets no second one.
QString OutputPath(const QString& folder, const char* name) {
    // For example, "/home/u/" with "test.wav" gives "/home/u/test.wav", and "/home/u" gives the
    // same path.
    return folder.endsWith(QLatin1Char('/')) ? folder + QLatin1String(name)
                                             : folder + QLatin1Char('/') + QLatin1String(name);
}

// A length of sound as the messages give it: "12.5 seconds", "2 min 13 s", "1 h 0 min 5 s".
QString Duration(double seconds) {
    // The cut is at 59.95 because anything from there up would print as "60.0 seconds". So 59.94
    // gives "59.9 seconds", 59.96 rounds to 60 and gives "1 min 0 s", and 3725.4 rounds to 3725
    // and gives "1 h 2 min 5 s".
    if (seconds < 59.95)
        return QStringLiteral("%1 seconds").arg(seconds, 0, 'f', 1);
    const long long whole = std::llround(seconds);
    const long long hours = whole / 3600, minutes = whole / 60 % 60, rest = whole % 60;
    return hours > 0 ? QStringLiteral("%1 h %2 min %3 s").arg(hours).arg(minutes).arg(rest)
                     : QStringLiteral("%1 min %2 s").arg(minutes).arg(rest);
}

// Eighteen entries; Load selects index 15, "224 bps". Val reads each entry back as a plain number.
const QStringList kBitRates = {"8 bps",   "16 bps",  "24 bps",  "32 bps",  "40 bps",  "48 bps",
                               "56 bps",  "64 bps",  "80 bps",  "96 bps",  "112 bps", "128 bps",
                               "144 bps", "160 bps", "192 bps", "224 bps", "256 bps", "320 bps"};

} // namespace

// Writability is tested by creating a real file rather than checking permission bits. mkstemp
// replaces the XXXXXX in the buffer with a unique name and creates the file, and the file is then
// closed and removed. Any failure to create it, for whatever reason, returns false.
bool FolderWritable(const QString& folder) {
    QByteArray name = files::NativePath(folder);
    // The separator is added only when missing, so a folder given with a trailing "/" does not get
    // a doubled separator.
    if (!name.endsWith('/'))
        name += '/';
    name += ".kelvane-write-check-XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(name.constData());
    return true;
}

// The window has a title and a close button but no minimise or maximise hints of its own. The
// capture control comes from the services' makeCapture and lives as long as the window.
Form100::Form100(Form100Services services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      services_(std::move(services)), capture_(services_.makeCapture()) {
    setObjectName(QStringLiteral("Form100"));
    setWindowTitle(QStringLiteral("Audio Capture Recording Control"));
    // 830 x 406 is the design size that all the rectangles below are measured in.
    resize(830, 406);

    Caption(this, QStringLiteral("Audio Device"), QRect(8, 10, 90, 20));
    cboaudiodevice = List(this, "cboaudiodevice", QRect(100, 8, 300, 24));
    Caption(this, QStringLiteral("Input Pin"), QRect(8, 38, 90, 20));
    cboinputpin = List(this, "cboinputpin", QRect(100, 36, 300, 24));
    chkcapturespeaker =
        Check(this, "chkcapturespeaker", QStringLiteral("Capture From Speaker (what this program plays)"),
              QRect(8, 64, 392, 20), false);

    // The "Output Type" group also serves as the parent of the folder dialog in OpenDirectoryTV.
    outputType = Make("Frame1", QRect(8, 88, 392, 156), new QGroupBox(QStringLiteral("Output Type"), this));
    optMP3 = Make("optMP3", QRect(12, 20, 60, 20), new QRadioButton(QStringLiteral("MP3"), outputType));
    optwma = Make("optwma", QRect(80, 20, 60, 20), new QRadioButton(QStringLiteral("WMA"), outputType));
    optwave = Make("optwave", QRect(148, 20, 60, 20), new QRadioButton(QStringLiteral("Wave"), outputType));
    // MP3 is checked here, and optMP3_Click at the end of the setup sets the lists' enabled state
    // to match.
    optMP3->setChecked(true);
    Caption(outputType, QStringLiteral("Channel"), QRect(12, 48, 50, 20));
    cbomp3channel = List(outputType, "cbomp3channel", QRect(64, 46, 76, 24));
    Caption(outputType, QStringLiteral("Sample Per"), QRect(144, 48, 72, 20));
    cbomp3freq = List(outputType, "cbomp3freq", QRect(218, 46, 76, 24));
    Caption(outputType, QStringLiteral("khz"), QRect(298, 48, 30, 20));
    Caption(outputType, QStringLiteral("Audio Bitrate"), QRect(12, 76, 80, 20));
    cbomp3bitrate = List(outputType, "cbomp3bitrate", QRect(96, 74, 100, 24));
    Caption(outputType, QStringLiteral("Profile"), QRect(12, 104, 50, 20));
    cbowma = List(outputType, "cbowma", QRect(64, 102, 316, 24));
    Caption(outputType, QStringLiteral("Bit Per Sample"), QRect(12, 130, 94, 20));
    cboChannel = List(outputType, "cboChannel", QRect(106, 128, 76, 24));
    Caption(outputType, QStringLiteral("Sample Per"), QRect(188, 130, 72, 20));
    cbofreq = List(outputType, "cbofreq", QRect(260, 128, 76, 24));
    Caption(outputType, QStringLiteral("khz"), QRect(340, 130, 30, 20));

    auto* pitch = Make("Frame2", QRect(8, 250, 260, 86), new QGroupBox(QStringLiteral("Pitch"), this));
    chkusepitch = Check(pitch, "chkusepitch", QStringLiteral("Use Pitch"), QRect(8, 20, 100, 20), false);
    cmdpitchdefault =
        Button(pitch, "cmdpitchdefault", QStringLiteral("Restore Default"), QRect(140, 18, 112, 24));
    SliderPitch = Make("SliderPitch", QRect(8, 44, 244, 20), new QSlider(Qt::Horizontal, pitch));
    Caption(pitch, QStringLiteral("voice to man <-"), QRect(8, 64, 110, 16));
    Caption(pitch, QStringLiteral("-> voice to child"), QRect(142, 64, 110, 16))
        ->setAlignment(Qt::AlignRight);

    auto* volume =
        Make("Frame3", QRect(276, 250, 124, 86), new QGroupBox(QStringLiteral("Record Volume"), this));
    Caption(volume, QStringLiteral("Min"), QRect(6, 40, 26, 20));
    SliderRecordVol = Make("SliderRecordVol", QRect(32, 40, 60, 20), new QSlider(Qt::Horizontal, volume));
    Caption(volume, QStringLiteral("Max"), QRect(94, 40, 28, 20));

    cmdpause = Button(this, "cmdpause", QStringLiteral("Pause"), QRect(8, 344, 80, 26));
    cmdresume = Button(this, "cmdresume", QStringLiteral("Resume"), QRect(96, 344, 80, 26));
    Command2 = Button(this, "Command2", QStringLiteral("Exit"), QRect(184, 344, 80, 26));
    txtfilename = Text(this, "txtfilename", QString(), QRect(8, 376, 392, 24));
    txtfilename->setEnabled(false);

    // Out of sight: the buttons the main window presses, the WAV sample size, the waveform's frame.
    Command1 = Button(this, "Command1", QStringLiteral("Start Recording"), QRect(272, 344, 60, 26));
    Command3 = Button(this, "Command3", QStringLiteral("Stop"), QRect(340, 344, 60, 26));
    Command3->setEnabled(false);
    cbobitpersample = List(this, "cbobitpersample", QRect(272, 8, 80, 24));
    waveWindow = Make("Frame4", QRect(418, 0, 404, 400), new QGroupBox(QStringLiteral("Wave Window"), this));
    chkshowwaveform =
        Check(waveWindow, "chkshowwaveform", QStringLiteral("Show Wave Form"), QRect(8, 20, 140, 20), true);
    Caption(waveWindow, QStringLiteral("Left, Top, Width, Height"), QRect(8, 46, 160, 20));
    txtleft = Text(waveWindow, "txtleft", QStringLiteral("418"), QRect(8, 68, 60, 22));
    txttop = Text(waveWindow, "txttop", QStringLiteral("0"), QRect(72, 68, 60, 22));
    txtwidth = Text(waveWindow, "txtwidth", QStringLiteral("400"), QRect(136, 68, 60, 22));
    txtheight = Text(waveWindow, "txtheight", QStringLiteral("300"), QRect(200, 68, 60, 22));
    chkshowpopup =
        Check(waveWindow, "chkshowpopup", QStringLiteral("Show Popup"), QRect(8, 96, 120, 20), false);
    Text1 = Text(waveWindow, "Text1", QStringLiteral("My Wave Window"), QRect(136, 96, 200, 22));
    // The divisor ranges over 0..12 and starts at 12; each channel offset ranges over 0..1024 and
    // starts at 50.
    HScrollDivisor = Scroll(waveWindow, "HScrollDivisor", 12, 12, QRect(8, 126, 250, 18));
    HScrollLeft = Scroll(waveWindow, "HScrollLeft", 1024, 50, QRect(8, 152, 250, 18));
    chkleftdown =
        Check(waveWindow, "chkleftdown", QStringLiteral("Down Direction"), QRect(264, 152, 130, 20), false);
    txtleftoffset = Text(waveWindow, "txtleftoffset", QString(), QRect(8, 174, 60, 22));
    HScrollRight = Scroll(waveWindow, "HScrollRight", 1024, 50, QRect(8, 202, 250, 18));
    chkrightdown =
        Check(waveWindow, "chkrightdown", QStringLiteral("Down Direction"), QRect(264, 202, 130, 20), true);
    txtrightoffset = Text(waveWindow, "txtrightoffset", QString(), QRect(8, 224, 60, 22));
    auto* colors =
        Make("Frame5", QRect(8, 254, 388, 60), new QGroupBox(QStringLiteral("Wave Form Color"), waveWindow));
    cmdwavebgcolor =
        Button(colors, "cmdwavebgcolor", QStringLiteral("Background Color"), QRect(6, 22, 120, 26));
    cmdwaveleftcolor =
        Button(colors, "cmdwaveleftcolor", QStringLiteral("Left Channel Color"), QRect(132, 22, 124, 26));
    cmdwaverightcolor =
        Button(colors, "cmdwaverightcolor", QStringLiteral("Right Channel Color"), QRect(262, 22, 120, 26));
    for (QWidget* hidden : std::initializer_list<QWidget*>{Command1, Command3, cbobitpersample, waveWindow})
        hidden->hide();

    // This runs before any connect, so it only sets the enabled state and triggers no handler.
    optMP3_Click(); // the start state: MP3 chosen

    // The lists are still empty here; Load's first Fill of the device list is what raises this
    // signal and lists the pins.
    connect(cboaudiodevice, &QComboBox::currentIndexChanged, this, &Form100::cboaudiodevice_Click);
    connect(optwave, &QRadioButton::clicked, this, &Form100::optwave_Click);
    connect(optwma, &QRadioButton::clicked, this, &Form100::optwma_Click);
    connect(optMP3, &QRadioButton::clicked, this, &Form100::optMP3_Click);
    connect(chkcapturespeaker, &QCheckBox::clicked, this, &Form100::chkcapturespeaker_Click);
    connect(chkusepitch, &QCheckBox::clicked, this, &Form100::chkusepitch_Click);
    // 20 is the middle of the 0..40 range set in Load, which SliderPitch_Change sends to the
    // control as a pitch of 0.
    connect(cmdpitchdefault, &QPushButton::clicked, this, [this] { SliderPitch->setValue(20); });
    connect(SliderPitch, &QSlider::valueChanged, this, &Form100::SliderPitch_Change);
    connect(SliderRecordVol, &QSlider::valueChanged, this, &Form100::SliderRecordVol_Change);
    connect(HScrollDivisor, &QScrollBar::valueChanged, this, &Form100::HScrollDivisor_Change);
    connect(HScrollLeft, &QScrollBar::valueChanged, this, &Form100::HScrollLeft_Change);
    connect(HScrollRight, &QScrollBar::valueChanged, this, &Form100::HScrollRight_Change);
    connect(cmdwavebgcolor, &QPushButton::clicked, this, [this] { pickColor(-1); });
    connect(cmdwaveleftcolor, &QPushButton::clicked, this, [this] { pickColor(0); });
    connect(cmdwaverightcolor, &QPushButton::clicked, this, [this] { pickColor(1); });
    connect(Command1, &QPushButton::clicked, this, &Form100::Command1_Click);
    connect(Command3, &QPushButton::clicked, this, &Form100::Command3_Click);
    connect(cmdpause, &QPushButton::clicked, this, &Form100::cmdpause_Click);
    connect(cmdresume, &QPushButton::clicked, this, &Form100::cmdresume_Click);
    // Exit only minimises the window; closing goes through closeEvent and Unload.
    connect(Command2, &QPushButton::clicked, this, &QWidget::showMinimized);
    // The control reports a recording that ended without Stop being pressed; captureEnded says why
    // and resets the buttons.
    connect(capture_.get(), &audiocapture::AudioCaptureControl::RecordingEnded, this, &Form100::captureEnded);
    // Pause and resume only become enabled once a recording starts.
    cmdpause->setEnabled(false);
    cmdresume->setEnabled(false);
    // Makes the pitch slider and its default button follow the unchecked "Use Pitch" box from the
    // start.
    chkusepitch_Click();
}

// The destructor does nothing of its own; it only destroys the members.
Form100::~Form100() = default; // the capture control completes a recording's file as it ends

// Load must run after construction and before the window is used. The bit rate is passed to the
// control directly, because cbomp3bitrate's change signal is not connected. The devices are filled
// last, so the pins they list come after every other list is ready.
void Form100::Load() {
    // 1. The MP3 bit rates, "224 bps" chosen and given to the control.
    Fill(cbomp3bitrate, kBitRates, 15);
    capture_->setMP3BitRate(Val(cbomp3bitrate->currentText()));
    // 2. Channels, sample sizes and rates.
    Fill(cboChannel, {"Mono", "Stereo"}, 1);
    Fill(cbomp3channel, {"Mono", "Stereo"}, 1);
    Fill(cbobitpersample, {"8 bit", "16 bit"}, 1);
    Fill(cbofreq, {"8000", "11025", "22050", "44100"}, 3);
    Fill(cbomp3freq, {"22050", "44100"}, 1);
    // 3. The sliders; their values count as changes.
    {
        // With both sliders' signals blocked, setRange and setValue raise nothing, so each handler
        // below runs exactly once: pitch 20 sends 0, and volume 3 sends 0.3.
        const QSignalBlocker quietPitch(SliderPitch), quietVolume(SliderRecordVol);
        SliderPitch->setRange(0, 40);
        SliderPitch->setValue(20);
        SliderRecordVol->setRange(0, 10);
        SliderRecordVol->setValue(3);
    }
    SliderPitch_Change();
    SliderRecordVol_Change();
    // 4. The WMA profiles; 5. the devices, the first chosen (which lists its pins).
    Fill(cbowma, capture_->WMAProfiles(), 0);
    Fill(cboaudiodevice, capture_->AudioDevices(), 0);
}

void Form100::cboaudiodevice_Click() {
    // The index is -1 when the list has nothing selected. The control is told about the device
    // before it is asked for that device's pins.
    capture_->ChooseDevice(cboaudiodevice->currentIndex());
    QStringList pins;
    for (const audiocapture::InputPin& pin : capture_->InputPins())
        pins << pin.Name;
    Fill(cboinputpin, pins, 0);
}

// cbobitpersample is hidden but still enabled here, because Command1_Click reads it for WAV.
void Form100::optwave_Click() {
    for (QWidget* w : {cboChannel, cbobitpersample, cbofreq})
        w->setEnabled(true);
    cbowma->setEnabled(false);
}

void Form100::optwma_Click() {
    for (QWidget* w : {cboChannel, cbobitpersample, cbofreq})
        w->setEnabled(false);
    cbowma->setEnabled(true);
}

// MP3 uses its own lists only: the WAV and WMA ones are out of use while it is chosen.
void Form100::optMP3_Click() {
    for (QWidget* w : {cboChannel, cbobitpersample, cbofreq, cbowma})
        w->setEnabled(false);
}

void Form100::chkcapturespeaker_Click() {
    // When capturing from the speaker, the device and pin lists are disabled; Command1_Click still
    // sends their indices.
    const bool speaker = chkcapturespeaker->isChecked();
    cboaudiodevice->setEnabled(!speaker);
    cboinputpin->setEnabled(!speaker);
}

void Form100::chkusepitch_Click() {
    SliderPitch->setEnabled(chkusepitch->isChecked());
    cmdpitchdefault->setEnabled(chkusepitch->isChecked());
}

void Form100::SliderPitch_Change() {
    // The slider's 0..40 maps to a pitch of -20..20, so a value of 25 sends 5.
    capture_->setPitch(SliderPitch->value() - 20);
}

void Form100::SliderRecordVol_Change() {
    // Ten steps of 0.1, so a value of 3 sends 0.3 and 10 sends 1.0.
    capture_->setVolume(SliderRecordVol->value() * 0.1);
}

void Form100::HScrollDivisor_Change() {
    capture_->SetWaveformDivisor(HScrollDivisor->value());
}

void Form100::HScrollLeft_Change() {
    // A checked "Down Direction" keeps the value positive and an unchecked one negates it. For
    // example, 50 with chkleftdown unchecked gives -50. Toggling the box alone sends nothing; only
    // a scroll change or a start does.
    const int offset = chkleftdown->isChecked() ? HScrollLeft->value() : -HScrollLeft->value();
    capture_->SetChannelOffset(0, offset);
    txtleftoffset->setText(QString::number(offset));
}

void Form100::HScrollRight_Change() {
    const int offset = chkrightdown->isChecked() ? HScrollRight->value() : -HScrollRight->value();
    capture_->SetChannelOffset(1, offset);
    txtrightoffset->setText(QString::number(offset));
}

void Form100::pickColor(int which) {
    // Uses the services' chooser when one is set, otherwise the standard colour dialog, starting
    // from the last colour chosen.
    const QColor chosen = services_.chooseColor ? services_.chooseColor(this, dialogColor_)
                                                : forms::PickColor(this, dialogColor_);
    // An invalid result leaves dialogColor_ unchanged, and that colour is what gets sent below.
    if (chosen.isValid())
        dialogColor_ = chosen;
    // which is -1 for the background, 0 for the left channel and 1 for the right.
    if (which < 0)
        capture_->SetWaveformBackColor(Bgr(dialogColor_));
    else
        capture_->SetChannelColor(which, Bgr(dialogColor_));
}

// The services' folder browser takes priority; an empty result means the dialog was cancelled,
// which is how Command1_Click reads it.
QString Form100::OpenDirectoryTV(const QString& odtvTitle) {
    if (services_.browseFolder)
        return services_.browseFolder(outputType, odtvTitle);
    return forms::PickFolder(outputType, odtvTitle);
}

// Every message of the window goes through the services' message boxes.
void Form100::say(const QString& text) {
    services_.boxes->show(text);
}

// The numbered comments below follow the steps of a start. Any refusal returns before StartRecord,
// so nothing is recording afterwards.
void Form100::Command1_Click() {
    // 1, 2. The folder; Cancel starts nothing and says nothing.
    const QString folder = OpenDirectoryTV(QStringLiteral("Select Folder"));
    if (folder.isEmpty())
        return;
    say(QStringLiteral("You selected : ") + files::DisplayPath(folder));
    // The file system's root is not for recordings, and a folder that cannot be written to would
    // give a start that records nothing: both are refused before anything starts.
    if (QDir::cleanPath(folder) == QLatin1String("/")) {
        say(QStringLiteral("You selected the Root folder which is not allowed on Linux "));
        return;
    }
    // A test can supply its own check through services_.folderWritable.
    const bool writable =
        services_.folderWritable ? services_.folderWritable(folder) : FolderWritable(folder);
    if (!writable) {
        say(QStringLiteral("The folder cannot be written to : ") + files::DisplayPath(folder));
        return;
    }

    // 3 to 9. The source and the waveform window.
    capture_->setCaptureSpeaker(chkcapturespeaker->isChecked());
    // Placement numbers come from the text fields through Val, so a field with no leading number
    // gives 0.
    capture_->setWaveformShown(chkshowwaveform->isChecked() ? 1 : 0);
    capture_->SetWaveformCaption(Text1->text());
    capture_->SetParentWindow(this);
    capture_->SetWaveformPopup(chkshowpopup->isChecked());
    capture_->SetWaveformPlaceOrigin(1);
    capture_->SetWaveformPlace(int(Val(txtleft->text())), int(Val(txttop->text())),
                               int(Val(txtwidth->text())), int(Val(txtheight->text())));

    // 10 to 12. The format and its file.
    QString output;
    // The radio buttons share a group and exclude one another, so only one of these branches runs
    // and sets output.
    if (optwave->isChecked()) {
        // Index 0 means mono, or 8 bit for the sample size (1 byte); any other index means stereo,
        // or 2 bytes.
        capture_->setWAVChannels(cboChannel->currentIndex() != 0 ? 2 : 1);
        capture_->setWAVSampleSize(cbobitpersample->currentIndex() != 0 ? 2 : 1);
        capture_->setWAVSampleRate(Val(cbofreq->currentText()));
        output = OutputPath(folder, "test.wav");
        txtfilename->setText(output);
        capture_->setOutputFormat(OutputFormat::WAV);
    }
    if (optwma->isChecked()) {
        output = OutputPath(folder, "test.wma");
        txtfilename->setText(output);
        capture_->setOutputFormat(OutputFormat::WMA);
        capture_->setWMAProfile(cbowma->currentIndex());
    }
    if (optMP3->isChecked()) {
        output = OutputPath(folder, "test.mp3");
        txtfilename->setText(output);
        capture_->setOutputFormat(OutputFormat::MP3);
        capture_->setMP3Channels(cbomp3channel->currentIndex() != 0 ? 2 : 1);
        const double bitRate = Val(cbomp3bitrate->currentText());
        // At 22050 Hz (index 0) bit rates above 160 are refused; for example, "192 bps" returns
        // here. By then the file name and output format have already been set.
        if (cbomp3freq->currentIndex() == 0 && bitRate > 160) {
            say(QStringLiteral("your bitrate must equal or smaller than 160"));
            return;
        }
        capture_->setMP3BitRate(bitRate);
        capture_->setMP3SampleRate(Val(cbomp3freq->currentText()));
    }
    // Every recording of a format into one folder has the same name: an earlier one is replaced
    // only when the user says so.
    std::error_code ignored;
    // symlink_status also finds a dangling link, and the error_code overload does not throw. Any
    // result other than not_found, including a failed check, asks the user before replacing the
    // file.
    if (std::filesystem::symlink_status(files::FsPath(output), ignored).type() !=
            std::filesystem::file_type::not_found &&
        services_.boxes->show(files::DisplayPath(output) +
                                  QStringLiteral(" already exists. Do you want to replace it?"),
                              forms::MsgButtons::YesNo, forms::MsgIcon::Question) != forms::MsgResult::Yes)
        return;

    // 13 to 17. Volume, pitch, device, pin and file.
    capture_->setVolume(SliderRecordVol->value() * 0.1);
    capture_->setPitchEnabled(chkusepitch->isChecked() ? 1 : 0);
    if (chkusepitch->isChecked())
        capture_->setPitch(SliderPitch->value() - 20);
    // The device and pin go by their list indices, which are -1 when nothing is selected.
    capture_->setAudioDevice(cboaudiodevice->currentIndex());
    capture_->setInputPin(cboinputpin->currentIndex());
    capture_->setOutputFile(output);

    // 18. Start; a refusal is said and leaves the window idle.
    if (!capture_->StartRecord()) {
        say(QStringLiteral("Recording could not start: ") + capture_->LastError());
        return;
    }
    // 19. The channel offsets on the running waveform window.
    HScrollLeft_Change();
    HScrollRight_Change();
    // 20. The buttons of a running recording.
    for (QWidget* w :
         std::initializer_list<QWidget*>{Command1, cmdwavebgcolor, cmdwaveleftcolor, cmdwaverightcolor,
                                         chkshowwaveform, chkshowpopup, chkusepitch, cmdresume})
        w->setEnabled(false);
    Command3->setEnabled(true);
    cmdpause->setEnabled(true);
    // The pitch controls stay live during a recording when pitch is in use, and SliderPitch_Change
    // sends each move.
    SliderPitch->setEnabled(chkusepitch->isChecked());
    cmdpitchdefault->setEnabled(chkusepitch->isChecked());
}

void Form100::Command3_Click() {
    // This is read before StopRecord, so a Stop with nothing running only resets the buttons and
    // shows no messages.
    const bool wasRecording = Capturing();
    capture_->StopRecord();
    for (QWidget* w :
         std::initializer_list<QWidget*>{Command1, chkusepitch, SliderPitch, cmdpitchdefault, cmdwavebgcolor,
                                         cmdwaveleftcolor, cmdwaverightcolor, chkshowwaveform, chkshowpopup})
        w->setEnabled(true);
    for (QWidget* w : {Command3, cmdpause, cmdresume})
        w->setEnabled(false);
    if (!wasRecording)
        return;
    // Both messages can appear, one after the other: the error first, then the lost time.
    if (!capture_->LastError().isEmpty())
        say(QStringLiteral("The recording could not be completed: %1. %2")
                .arg(capture_->LastError(), keptText()));
    if (capture_->LostSeconds() > 0)
        say(QStringLiteral("%1 seconds of sound were left out of the recording: the disk could not keep up.")
                .arg(capture_->LostSeconds(), 0, 'f', 1));
}

// What the file of a recording that ended badly holds.
QString Form100::keptText() const {
    // Zero or less means the file holds no sound.
    const double kept = capture_->KeptSeconds();
    if (kept <= 0)
        return QStringLiteral("Nothing was recorded.");
    // txtfilename holds the path set by the last start, which is the file of this recording.
    return QStringLiteral("What was recorded is kept in %1 (%2).")
        .arg(files::DisplayPath(txtfilename->text()), Duration(kept));
}

void Form100::captureEnded(const QString& reason) {
    // The reason comes from the control's RecordingEnded signal; then the window is stopped and
    // CaptureEnded is emitted.
    say(QStringLiteral("The recording stopped: %1. %2").arg(reason, keptText()));
    Command3_Click();
    emit CaptureEnded();
}

void Form100::cmdpause_Click() {
    // Pause and Resume alternate, so only one of them is enabled at a time while recording.
    capture_->PauseRecord();
    cmdpause->setEnabled(false);
    cmdresume->setEnabled(true);
}

void Form100::cmdresume_Click() {
    capture_->ResumeRecord();
    cmdpause->setEnabled(true);
    cmdresume->setEnabled(false);
}

void Form100::setCommand1Value(bool value) {
    // Only true presses the hidden button; false is ignored.
    if (value)
        Command1_Click();
}

void Form100::setCommand3Value(bool value) {
    // Only true presses the hidden Stop button; false is ignored.
    if (value)
        Command3_Click();
}

bool Form100::Capturing() const {
    // A paused recording still counts as capturing.
    return capture_->State() != audiocapture::RecordState::Idle;
}

bool Form100::Paused() const {
    return capture_->State() == audiocapture::RecordState::Paused;
}

void Form100::Unload() {
    // unloaded_ makes this run once, however many times Unload or close is called.
    if (unloaded_)
        return;
    unloaded_ = true;
    capture_->StopRecord();
    hide();
    emit Unloaded();
}

void Form100::closeEvent(QCloseEvent* event) {
    // Unload stops and hides the window, and the accepted event lets the close go ahead.
    Unload();
    event->accept();
}

} // namespace kelvane::recording
