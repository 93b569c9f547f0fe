// The recording window Form100 ("Audio Capture Recording Control"): the capture settings and the
// capture control AudioCapture1 that records. The main window's "Record " and "Stop " press its
// hidden "Start Recording" (Command1) and "Stop" (Command3) buttons; "Recording Properties" shows
// it. The main window's poll loads it hidden half a second after start-up, and the main window's
// exit unloads it. Nothing it holds is kept between runs.
//
// "Start Recording" asks for a folder and records into "test.wav", "test.wma" or "test.mp3"
// there. Before anything starts it refuses the file system's root and any folder it cannot write
// to, and asks before it replaces an earlier recording; a start the capture control refuses is
// reported with the control's reason and leaves the window idle. A recording that ends by itself
// (the device went, the disk filled or failed) is reported with how much its file keeps, or that
// nothing was recorded.
//
// The "Wave Window" frame (waveform place, caption, divisor, offsets, colours) keeps its design
// values out of sight; the speaker box is shown, so that the program's own mix can be recorded.
#pragma once

#include "platform/audiocapture/audio_capture.h"
#include "platform/forms/message_boxes.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QWidget>

#include <functional>
#include <memory>

class QCloseEvent;

namespace kelvane::recording {

struct Form100Services {
    forms::MessageBoxes* boxes = nullptr; // required
    // Makes the capture control of each load of the window (and the main window's own).
    std::function<std::unique_ptr<audiocapture::AudioCaptureControl>()> makeCapture; // required
    // The folder picker: the chosen folder, or "" when cancelled. Empty: Qt's own folder dialog.
    std::function<QString(QWidget* owner, const QString& title)> browseFolder;
    // The colour dialog: the chosen colour, or an invalid one when cancelled. Empty: Qt's own.
    std::function<QColor(QWidget* owner, const QColor& initial)> chooseColor;
    // Whether a new file can be made in a folder. Empty: FolderWritable.
    std::function<bool(const QString& folder)> folderWritable;
};

// Whether a file can be created in folder: one is made there and removed again (so it answers for
// the user the program runs as, root included, and for read-only mounts).
bool FolderWritable(const QString& folder);

class Form100 : public QWidget {
    Q_OBJECT
public:
    explicit Form100(Form100Services services, QWidget* parent = nullptr);
    ~Form100() override;

    // The Load steps: the lists filled and selected, the sliders set, the profiles and devices
    // listed and the first device chosen.
    void Load();
    // Ends a recording (its file completed) and hides the window; Unloaded follows.
    void Unload();

    // The folder picker, owned by the "Output Type" frame: the folder, or "" when cancelled.
    QString OpenDirectoryTV(const QString& odtvTitle);

    // Pressing the hidden buttons from the main window: true runs the click handling, false nothing.
    void setCommand1Value(bool value);
    void setCommand3Value(bool value);

    // Whether AudioCapture1 records (or holds a paused recording), and whether it is paused.
    bool Capturing() const;
    bool Paused() const;
    audiocapture::AudioCaptureControl& AudioCapture1() { return *capture_; }

    QComboBox* cboaudiodevice;
    QComboBox* cboinputpin;
    QGroupBox* outputType;
    QRadioButton* optMP3;
    QRadioButton* optwma;
    QRadioButton* optwave;
    QComboBox* cbomp3channel;
    QComboBox* cbomp3freq;
    QComboBox* cbomp3bitrate;
    QComboBox* cbowma;
    QComboBox* cboChannel;
    QComboBox* cbofreq;
    QCheckBox* chkusepitch;
    QSlider* SliderPitch;
    QPushButton* cmdpitchdefault;
    QSlider* SliderRecordVol;
    QPushButton* cmdpause;
    QPushButton* cmdresume;
    QPushButton* Command2; // "Exit"
    QLineEdit* txtfilename;
    QCheckBox* chkcapturespeaker;

    // Hidden.
    QPushButton* Command1; // "Start Recording"
    QPushButton* Command3; // "Stop"
    QComboBox* cbobitpersample;
    QGroupBox* waveWindow;
    QCheckBox* chkshowwaveform;
    QLineEdit* txtleft;
    QLineEdit* txttop;
    QLineEdit* txtwidth;
    QLineEdit* txtheight;
    QCheckBox* chkshowpopup;
    QLineEdit* Text1;
    QScrollBar* HScrollDivisor;
    QScrollBar* HScrollLeft;
    QScrollBar* HScrollRight;
    QCheckBox* chkleftdown;
    QCheckBox* chkrightdown;
    QLineEdit* txtleftoffset;
    QLineEdit* txtrightoffset;
    QPushButton* cmdwavebgcolor;
    QPushButton* cmdwaveleftcolor;
    QPushButton* cmdwaverightcolor;

signals:
    void Unloaded();
    // A recording ended by itself; the window has said why and is idle again.
    void CaptureEnded();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Command1_Click();
    void Command3_Click();
    void cmdpause_Click();
    void cmdresume_Click();
    void cboaudiodevice_Click();
    void optwave_Click();
    void optwma_Click();
    void optMP3_Click();
    void chkcapturespeaker_Click();
    void chkusepitch_Click();
    void SliderPitch_Change();
    void SliderRecordVol_Change();
    void HScrollDivisor_Change();
    void HScrollLeft_Change();
    void HScrollRight_Change();
    void pickColor(int which); // -1 background, 0 left, 1 right
    void captureEnded(const QString& reason);
    QString keptText() const;
    void say(const QString& text);

    Form100Services services_;
    std::unique_ptr<audiocapture::AudioCaptureControl> capture_;
    QColor dialogColor_ = Qt::black; // the colour dialog's last choice
    bool unloaded_ = false;
};

} // namespace kelvane::recording
