// The recording window against a capture control that logs what it is told: the Load steps, what
// "Start Recording" writes and in which order for each format, the bit-rate rule, -1 indexes of
// empty lists, a cancelled folder, the refused folders and starts, the question before a file is
// replaced, the settings handlers and the buttons' states; then the real control recording the
// program's own mix, completed when the window is unloaded mid-recording, and recording from a fed
// device onto a disk that is full or fills.
#include "platform/audiocapture/capture_fakes.h"
#include "recording/form100.h"
#include "support/fake_capture.h"

#include "audio/engine.h"
#include "platform/audiocapture/audio_capture.h"
#include "platform/files/native_path.h"
#include "support/audio_fixtures.h"
#include "support/decoded_file.h"
#include "support/full_disk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelvane::recording {
namespace {

using forms::MsgResult;
using kelvane::testing::FakeCapture;
using kelvane::testing::FakeCaptureSetup;

// Every service lambda reads this fixture's fields when it is called, not when the window is made,
// so a test may change folder, unwritable or colorAnswer after make() and the window's next action
// sees the new value.
class Form100Test : public ::testing::Test {
protected:
    // The default folder is this directory's path, so nothing below is meaningful without it.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Load runs before the log is cleared, so tests that use make() see only what the window tells
    // the control after loading; Load's own calls are checked by the test that builds its window
    // by hand.
    std::unique_ptr<Form100> make() {
        fake.made = 0; // each window's control is "form"
        Form100Services s;
        s.boxes = &boxes;
        s.makeCapture = kelvane::testing::FakeCaptures(fake, false);
        // Records who owned the picker and with what title, then answers with whatever folder
        // holds at that moment.
        s.browseFolder = [this](QWidget* owner, const QString& title) {
            pickerOwner = owner;
            pickerTitles << title;
            return folder;
        };
        s.chooseColor = [this](QWidget*, const QColor& initial) {
            colorInitials << initial;
            return colorAnswer;
        };
        // Refuses folders listed in unwritable and folders that do not exist; "/" exists and is
        // not listed, so any refusal of the root comes from the window itself.
        s.folderWritable = [this](const QString& f) {
            return !unwritable.contains(f) && QDir(f).exists();
        };
        auto form = std::make_unique<Form100>(std::move(s));
        form->Load();
        fake.log.clear();
        return form;
    }
    // What the window told the control from the start's first setting on.
    QStringList startLog() const {
        // Only the first "setCaptureSpeaker 0" counts, and a start with speaker capture on writes
        // no such line, so startLog is then empty.
        const qsizetype from = fake.log.indexOf("form: setCaptureSpeaker 0");
        return from < 0 ? QStringList() : fake.log.mid(from);
    }

    QTemporaryDir dir;
    FakeCaptureSetup fake;
    forms::TestMessageBoxes boxes;
    // dir is declared before folder, so it is built first and its path is ready here.
    QString folder = dir.path();
    QStringList unwritable;
    QWidget* pickerOwner = nullptr;
    QStringList pickerTitles;
    QColor colorAnswer;
    QList<QColor> colorInitials;
};

QStringList Entries(const QComboBox* box) {
    QStringList e;
    for (int i = 0; i < box->count(); ++i)
        e << box->itemText(i);
    return e;
}

// The window is built without a folder picker, colour dialog or writable check; the title is
// checked before Load, so the constructor sets it.
TEST_F(Form100Test, LoadFillsTheListsAndTellsTheControl) {
    Form100Services s;
    s.boxes = &boxes;
    s.makeCapture = kelvane::testing::FakeCaptures(fake, false);
    Form100 form(std::move(s));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Audio Capture Recording Control"));
    form.Load();
    // Load writes the design values first (bit rate, pitch, volume), then fills the profile and
    // device lists, chooses device 0 and asks for that device's pins.
    EXPECT_EQ(fake.log, (QStringList{"form: setMP3BitRate 224", "form: setPitch 0", "form: setVolume 0.3",
                                     "form: WMAProfiles", "form: AudioDevices", "form: ChooseDevice 0",
                                     "form: InputPins"}));
    // Eighteen bit rates; index 13 is the 160 that the 22050 Hz rule below uses as its limit.
    EXPECT_EQ(Entries(form.cbomp3bitrate).size(), 18);
    EXPECT_EQ(form.cbomp3bitrate->itemText(0), QStringLiteral("8 bps"));
    EXPECT_EQ(form.cbomp3bitrate->itemText(13), QStringLiteral("160 bps"));
    EXPECT_EQ(form.cbomp3bitrate->currentText(), QStringLiteral("224 bps"));
    EXPECT_EQ(Entries(form.cboChannel), (QStringList{"Mono", "Stereo"}));
    EXPECT_EQ(form.cboChannel->currentIndex(), 1);
    EXPECT_EQ(form.cbomp3channel->currentIndex(), 1);
    EXPECT_EQ(Entries(form.cbobitpersample), (QStringList{"8 bit", "16 bit"}));
    EXPECT_EQ(form.cbobitpersample->currentIndex(), 1);
    EXPECT_EQ(Entries(form.cbofreq), (QStringList{"8000", "11025", "22050", "44100"}));
    EXPECT_EQ(form.cbofreq->currentText(), QStringLiteral("44100"));
    EXPECT_EQ(Entries(form.cbomp3freq), (QStringList{"22050", "44100"}));
    EXPECT_EQ(form.cbomp3freq->currentText(), QStringLiteral("44100"));
    // The pitch slider runs 0..40 with 20 in the middle, and Load sent setPitch 0: the control
    // gets the value minus 20 (see SettingsHandlers, where 40 gives setPitch 20).
    EXPECT_EQ(form.SliderPitch->maximum(), 40);
    EXPECT_EQ(form.SliderPitch->value(), 20);
    // The volume slider runs 0..10 and is sent divided by ten: 3 gives setVolume 0.3.
    EXPECT_EQ(form.SliderRecordVol->maximum(), 10);
    EXPECT_EQ(form.SliderRecordVol->value(), 3);
    EXPECT_EQ(Entries(form.cbowma), fake.profiles);
    EXPECT_EQ(form.cbowma->currentIndex(), 0);
    EXPECT_EQ(Entries(form.cboaudiodevice), fake.devices);
    EXPECT_EQ(Entries(form.cboinputpin), fake.pins);
    EXPECT_EQ(form.cboinputpin->currentIndex(), 0);
    EXPECT_TRUE(form.optMP3->isChecked());
    EXPECT_TRUE(form.txtfilename->text().isEmpty());
    EXPECT_FALSE(form.txtfilename->isEnabled());
    // The idle window's buttons, and what stays out of sight with its design values.
    EXPECT_TRUE(form.Command1->isEnabled());
    EXPECT_FALSE(form.Command3->isEnabled());
    EXPECT_FALSE(form.cmdpause->isEnabled());
    EXPECT_FALSE(form.cmdresume->isEnabled());
    // Command1 and Command3 are hidden but still enabled or disabled, which is why the tests drive
    // them through setCommand1Value and setCommand3Value rather than clicks.
    for (QWidget* hidden :
         std::initializer_list<QWidget*>{form.Command1, form.Command3, form.cbobitpersample, form.waveWindow})
        EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
    EXPECT_TRUE(form.chkshowwaveform->isChecked());
    EXPECT_FALSE(form.chkshowpopup->isChecked());
    EXPECT_EQ(form.Text1->text(), QStringLiteral("My Wave Window"));
    EXPECT_EQ(form.HScrollDivisor->value(), 12);
    EXPECT_EQ(form.HScrollDivisor->maximum(), 12);
    EXPECT_EQ(form.HScrollLeft->value(), 50);
    EXPECT_EQ(form.HScrollRight->maximum(), 1024);
    EXPECT_FALSE(form.chkleftdown->isChecked());
    EXPECT_TRUE(form.chkrightdown->isChecked());
}

// With no devices and no profiles, the combo boxes have no current item and the window passes
// their -1 on unchanged.
TEST_F(Form100Test, EmptyListsGiveTheControlMinusOne) {
    fake.devices.clear();
    fake.profiles.clear();
    auto form = make();
    EXPECT_EQ(form->cboaudiodevice->currentIndex(), -1);
    EXPECT_EQ(form->cboinputpin->count(), 0);
    // WMA is chosen so that the profile index is written at all; MP3 writes no profile.
    form->optwma->click();
    form->setCommand1Value(true);
    const QStringList log = startLog();
    EXPECT_TRUE(log.contains("form: setWMAProfile -1"));
    EXPECT_TRUE(log.contains("form: setAudioDevice -1"));
    EXPECT_TRUE(log.contains("form: setInputPin -1"));
}

// Every step of a start with the design values, in order.
TEST_F(Form100Test, StartWritesEverySettingInOrder) {
    auto form = make();
    // The start shows the "You selected" box and then builds the file name from the folder.
    form->setCommand1Value(true);
    const QString file = folder + "/test.mp3";
    // The waveform window settings come first, then the format's own lines, then volume, pitch,
    // device, pin and file; the channel offsets are written only after StartRecord succeeds.
    EXPECT_EQ(
        startLog(),
        (QStringList{"form: setCaptureSpeaker 0", "form: setWaveformShown 1",
                     "form: SetWaveformCaption My Wave Window", "form: SetParentWindow",
                     "form: SetWaveformPopup 0", "form: SetWaveformPlaceOrigin 1",
                     "form: SetWaveformPlace 418 0 400 300", "form: setOutputFormat 2",
                     "form: setMP3Channels 2", "form: setMP3BitRate 224", "form: setMP3SampleRate 44100",
                     "form: setVolume 0.3", "form: setPitchEnabled 0", "form: setAudioDevice 0",
                     "form: setInputPin 0", "form: setOutputFile " + file, "form: StartRecord",
                     "form: SetChannelOffset 0 -50", "form: SetChannelOffset 1 50"}));
    // SetParentWindow hands the control the window itself.
    EXPECT_EQ(fake.parentWindow, form.get());
    EXPECT_EQ(pickerTitles, QStringList{"Select Folder"});
    // The folder picker is owned by the outputType widget, not by the window.
    EXPECT_EQ(pickerOwner, form->outputType);
    EXPECT_EQ(boxes.shownTexts(), QStringList{"You selected : " + folder});
    EXPECT_EQ(form->txtfilename->text(), file);
    // With chkleftdown unchecked the left scroll value 50 is shown and sent as -50;
    // SettingsHandlers shows that once it is checked, 80 is sent as 80.
    EXPECT_EQ(form->txtleftoffset->text(), QStringLiteral("-50"));
    EXPECT_EQ(form->txtrightoffset->text(), QStringLiteral("50"));
    EXPECT_TRUE(form->Capturing());
}

// One format choice, made on a freshly loaded window, and the lines it must produce.
struct FormatCase {
    const char* what;
    std::function<void(Form100&)> choose;
    QStringList expected; // the format's lines, between the place and the volume
};

// Formats are numbered wave 0, WMA 1, MP3 2; wave writes its format number after its settings, WMA
// and MP3 before theirs.
TEST_F(Form100Test, EachFormatWritesItsOwnSettings) {
    const FormatCase cases[] = {
        {"Wave, design lists",
         [](Form100& f) { f.optwave->click(); },
         {"form: setWAVChannels 2", "form: setWAVSampleSize 2", "form: setWAVSampleRate 44100",
          "form: setOutputFormat 0"}},
        {"Wave, mono 8 bit 8000",
         [](Form100& f) {
             f.optwave->click();
             f.cboChannel->setCurrentIndex(0);
             f.cbobitpersample->setCurrentIndex(0);
             f.cbofreq->setCurrentIndex(0);
         },
         {"form: setWAVChannels 1", "form: setWAVSampleSize 1", "form: setWAVSampleRate 8000",
          "form: setOutputFormat 0"}},
        {"WMA, second profile",
         [](Form100& f) {
             f.optwma->click();
             f.cbowma->setCurrentIndex(1);
         },
         {"form: setOutputFormat 1", "form: setWMAProfile 1"}},
        {"MP3 mono 22050 at 160",
         [](Form100& f) {
             f.cbomp3channel->setCurrentIndex(0);
             f.cbomp3freq->setCurrentIndex(0);
             f.cbomp3bitrate->setCurrentText("160 bps");
         },
         {"form: setOutputFormat 2", "form: setMP3Channels 1", "form: setMP3BitRate 160",
          "form: setMP3SampleRate 22050"}},
        {"MP3 44100 at 320",
         [](Form100& f) { f.cbomp3bitrate->setCurrentText("320 bps"); },
         {"form: setOutputFormat 2", "form: setMP3Channels 2", "form: setMP3BitRate 320",
          "form: setMP3SampleRate 44100"}},
    };
    // A new window per case, so no choice carries over from an earlier case.
    for (const FormatCase& c : cases) {
        auto form = make();
        c.choose(*form);
        // Clears what the choice itself told the control, so the log holds the start alone.
        fake.log.clear();
        form->setCommand1Value(true);
        const QStringList log = startLog();
        // The +1 skips the place line itself; if that line were missing, -1 + 1 would start the
        // slice at the top.
        const qsizetype from = log.indexOf("form: SetWaveformPlace 418 0 400 300") + 1;
        const qsizetype to = log.indexOf("form: setVolume 0.3");
        EXPECT_EQ(log.mid(from, to - from), c.expected) << c.what;
        EXPECT_TRUE(log.contains("form: StartRecord")) << c.what;
    }
}

// At 22050 Hz only rates up to 160 are allowed; the log ends at setMP3Channels, so the check falls
// after the channels are written and before the bit rate is.
TEST_F(Form100Test, At22050AnMp3BitRateAbove160IsRefused) {
    auto form = make();
    form->cbomp3freq->setCurrentIndex(0);
    form->cbomp3bitrate->setCurrentText("192 bps");
    form->setCommand1Value(true);
    EXPECT_EQ(boxes.shownTexts().last(), QStringLiteral("your bitrate must equal or smaller than 160"));
    EXPECT_FALSE(fake.log.contains("form: StartRecord"));
    EXPECT_EQ(fake.log.last(), QStringLiteral("form: setMP3Channels 2"));
    EXPECT_EQ(form->txtfilename->text(), folder + "/test.mp3"); // written before the rule
    EXPECT_FALSE(form->Capturing());
    EXPECT_TRUE(form->Command1->isEnabled());
}

// In each case nothing reaches the control and no file name is shown.
TEST_F(Form100Test, NothingStartsWithoutAFolderThatCanBeWritten) {
    struct Case {
        const char* what;
        QString folder;
        QStringList boxes;
    } cases[] = {
        {"cancelled", "", {}},
        {"the root",
         "/",
         {"You selected : /", "You selected the Root folder which is not allowed on Linux "}},
        {"unwritable",
         dir.path() + "/locked",
         {"You selected : " + dir.path() + "/locked",
          "The folder cannot be written to : " + dir.path() + "/locked"}},
    };
    // The locked folder is made so it exists: its refusal comes only from being listed as
    // unwritable.
    unwritable << dir.path() + "/locked";
    QDir().mkpath(dir.path() + "/locked");
    for (const Case& c : cases) {
        auto form = make();
        // Drops boxes shown by earlier cases, so each case sees only its own.
        boxes.clearShown();
        folder = c.folder;
        // An empty answer from the picker shows no box at all.
        form->setCommand1Value(true);
        EXPECT_EQ(boxes.shownTexts(), c.boxes) << c.what;
        EXPECT_TRUE(fake.log.isEmpty()) << c.what << ": " << fake.log.join(", ").toStdString();
        EXPECT_TRUE(form->txtfilename->text().isEmpty()) << c.what;
    }
}

// Answers are used in queue order: Ok for the "You selected" box, then the answer to the replace
// question.
TEST_F(Form100Test, AnEarlierRecordingIsReplacedOnlyWhenTheUserSaysSo) {
    ASSERT_TRUE(kelvane::testing::writeBytes(folder + "/test.mp3", "earlier"));
    auto form = make();
    boxes.queueAnswer(MsgResult::Ok);
    boxes.queueAnswer(MsgResult::No);
    form->setCommand1Value(true);
    // The question names the full path and offers Yes and No; No ends the start before
    // StartRecord.
    EXPECT_EQ(boxes.shown().last().text, folder + "/test.mp3 already exists. Do you want to replace it?");
    EXPECT_EQ(boxes.shown().last().buttons, forms::MsgButtons::YesNo);
    EXPECT_FALSE(fake.log.contains("form: StartRecord"));
    // A second start asks again, and Yes lets the recording begin over the earlier file.
    boxes.queueAnswer(MsgResult::Ok);
    boxes.queueAnswer(MsgResult::Yes);
    form->setCommand1Value(true);
    EXPECT_TRUE(fake.log.contains("form: StartRecord"));
}

// The control's refusal text is appended to the window's message, and because the offsets follow
// StartRecord, none are written.
TEST_F(Form100Test, ARefusedStartSaysWhyAndLeavesTheWindowIdle) {
    fake.refuse = QStringLiteral("cannot open the capture device: busy");
    auto form = make();
    form->setCommand1Value(true);
    EXPECT_EQ(boxes.shownTexts().last(), "Recording could not start: cannot open the capture device: busy");
    EXPECT_FALSE(fake.log.contains("form: SetChannelOffset 0 -50"));
    EXPECT_TRUE(form->Command1->isEnabled());
    EXPECT_FALSE(form->Command3->isEnabled());
    EXPECT_FALSE(form->cmdpause->isEnabled());
}

TEST_F(Form100Test, ButtonsFollowTheRecording) {
    auto form = make();
    // False on an idle window tells the control nothing.
    form->setCommand1Value(false); // nothing
    EXPECT_TRUE(fake.log.isEmpty());
    // Use Pitch is checked before the start, so the pitch is written with the other settings.
    form->chkusepitch->click();
    form->setCommand1Value(true);
    for (QWidget* off : std::initializer_list<QWidget*>{
             form->Command1, form->cmdwavebgcolor, form->cmdwaveleftcolor, form->cmdwaverightcolor,
             form->chkshowwaveform, form->chkshowpopup, form->chkusepitch, form->cmdresume})
        EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();
    // While recording, the pitch slider and its default button stay usable.
    for (QWidget* on : std::initializer_list<QWidget*>{form->Command3, form->cmdpause, form->SliderPitch,
                                                       form->cmdpitchdefault})
        EXPECT_TRUE(on->isEnabled()) << on->objectName().toStdString();
    EXPECT_TRUE(startLog().contains("form: setPitch 0")); // "Use Pitch": the pitch is written too

    // Pause and Resume each disable themselves and enable the other.
    form->cmdpause->click();
    EXPECT_EQ(fake.log.last(), QStringLiteral("form: PauseRecord"));
    EXPECT_FALSE(form->cmdpause->isEnabled());
    EXPECT_TRUE(form->cmdresume->isEnabled());
    EXPECT_TRUE(form->Paused());
    form->cmdresume->click();
    EXPECT_EQ(fake.log.last(), QStringLiteral("form: ResumeRecord"));
    EXPECT_TRUE(form->cmdpause->isEnabled());
    EXPECT_FALSE(form->cmdresume->isEnabled());

    form->chkusepitch->click(); // clear: the slider goes off, "Stop" brings it back all the same
    form->setCommand3Value(true);
    // Stop re-enables the settings and the start button and disables the three recording buttons.
    EXPECT_EQ(fake.log.last(), QStringLiteral("form: StopRecord"));
    for (QWidget* on : std::initializer_list<QWidget*>{form->Command1, form->chkusepitch, form->SliderPitch,
                                                       form->cmdpitchdefault, form->cmdwavebgcolor,
                                                       form->chkshowwaveform, form->chkshowpopup})
        EXPECT_TRUE(on->isEnabled()) << on->objectName().toStdString();
    for (QWidget* off : std::initializer_list<QWidget*>{form->Command3, form->cmdpause, form->cmdresume})
        EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();
    // The file name stays shown after the stop.
    EXPECT_EQ(form->txtfilename->text(), folder + "/test.mp3");

    form->show();
    // show() first, so the window has a state that minimising can change.
    form->Command2->click(); // "Exit" minimises; the window stays loaded
    EXPECT_TRUE(form->windowState() & Qt::WindowMinimized);
}

TEST_F(Form100Test, SettingsHandlers) {
    auto form = make();
    const auto enabled = [&](std::initializer_list<QWidget*> ws) {
        QList<bool> e;
        for (QWidget* w : ws)
            e << w->isEnabled();
        return e;
    };
    // With MP3 chosen at Load, the wave lists and the WMA profile list are all off.
    EXPECT_EQ(enabled({form->cboChannel, form->cbobitpersample, form->cbofreq, form->cbowma}),
              (QList<bool>{false, false, false, false}));
    form->optwave->click();
    EXPECT_EQ(enabled({form->cboChannel, form->cbobitpersample, form->cbofreq, form->cbowma}),
              (QList<bool>{true, true, true, false}));
    form->optwma->click();
    EXPECT_EQ(enabled({form->cboChannel, form->cbobitpersample, form->cbofreq, form->cbowma}),
              (QList<bool>{false, false, false, true}));
    // The MP3 bit rate list stays enabled whichever format is chosen.
    EXPECT_TRUE(form->cbomp3bitrate->isEnabled());

    // Capturing the speakers turns off the device and pin lists; unchecking turns them back on.
    form->chkcapturespeaker->click();
    EXPECT_FALSE(form->cboaudiodevice->isEnabled());
    EXPECT_FALSE(form->cboinputpin->isEnabled());
    form->chkcapturespeaker->click();
    EXPECT_TRUE(form->cboaudiodevice->isEnabled());

    EXPECT_FALSE(form->SliderPitch->isEnabled());
    form->chkusepitch->click();
    EXPECT_TRUE(form->SliderPitch->isEnabled());
    EXPECT_TRUE(form->cmdpitchdefault->isEnabled());

    fake.log.clear();
    // Pitch 40 gives setPitch 20 and the default button gives 0; volume 10 gives 1 and 0 gives 0.
    form->SliderPitch->setValue(40);
    form->cmdpitchdefault->click();
    form->SliderRecordVol->setValue(10);
    form->SliderRecordVol->setValue(0);
    form->HScrollDivisor->setValue(5);
    // Checking chkleftdown sends nothing by itself; the following scroll sends the left offset as
    // a positive 80.
    form->chkleftdown->setChecked(true);
    form->HScrollLeft->setValue(80);
    // Choosing another device also asks for its pins again.
    form->cboaudiodevice->setCurrentIndex(1);
    EXPECT_EQ(fake.log,
              (QStringList{"form: setPitch 20", "form: setPitch 0", "form: setVolume 1", "form: setVolume 0",
                           "form: SetWaveformDivisor 5", "form: SetChannelOffset 0 80",
                           "form: ChooseDevice 1", "form: InputPins"}));
    EXPECT_EQ(form->txtleftoffset->text(), QStringLiteral("80"));

    // The colour buttons pass the dialog's colour: black before any is chosen, the last one after.
    fake.log.clear();
    // The first dialog answer is a default QColor, which goes out as black 000000.
    form->cmdwavebgcolor->click();
    colorAnswer = QColor(0x10, 0x20, 0x30);
    // QColor(0x10, 0x20, 0x30) goes out as 302010: blue, green, red.
    form->cmdwaveleftcolor->click();
    // An invalid answer leaves the last chosen colour, so the right channel also gets 302010.
    colorAnswer = QColor();
    form->cmdwaverightcolor->click();
    EXPECT_EQ(fake.log, (QStringList{"form: SetWaveformBackColor 000000", "form: SetChannelColor 0 302010",
                                     "form: SetChannelColor 1 302010"}));
    // The first dialog opens with black as its initial colour.
    EXPECT_EQ(colorInitials.first(), QColor(Qt::black));
}

// How long was kept is shown in seconds with one decimal under a minute, as minutes and seconds up
// to an hour, and with hours beyond: 12.54 gives 12.5 seconds, 133.2 gives 2 min 13 s, 3605 gives
// 1 h 0 min 5 s, and 0 gives "Nothing was recorded."
TEST_F(Form100Test, ARecordingThatEndsByItselfIsReportedWithWhatItKept) {
    struct Case {
        double kept;
        QString said;
    } cases[] = {
        {12.54, "What was recorded is kept in " + folder + "/test.mp3 (12.5 seconds)."},
        {133.2, "What was recorded is kept in " + folder + "/test.mp3 (2 min 13 s)."},
        {3605, "What was recorded is kept in " + folder + "/test.mp3 (1 h 0 min 5 s)."},
        {0, "Nothing was recorded."},
    };
    for (const Case& k : cases) {
        auto form = make();
        QSignalSpy ended(form.get(), &Form100::CaptureEnded);
        form->setCommand1Value(true);
        // Set after the start and before the device goes, so the ending reads this value.
        fake.kept = k.kept;
        // The fake made the window's control, so the cast reaches its vanish().
        static_cast<FakeCapture&>(form->AudioCapture1()).vanish();
        EXPECT_EQ(boxes.shownTexts().last(),
                  "The recording stopped: the recording device is gone. " + k.said);
        // The window emits CaptureEnded once and returns to idle.
        EXPECT_EQ(ended.count(), 1);
        EXPECT_TRUE(form->Command1->isEnabled());
        EXPECT_FALSE(form->Command3->isEnabled());
    }
}

// The real check, as a user who may not write: root writes anywhere, so the child that asks drops
// to the unprivileged "nobody" first.
TEST(FolderWritable, AnswersForTheUserItRunsAs) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The open folder is world-writable (0777) and the locked one read-only (0555).
    const QString open = dir.path() + "/open", locked = dir.path() + "/locked";
    ASSERT_TRUE(QDir().mkpath(open) && QDir().mkpath(locked));
    ::chmod(files::NativePath(dir.path()).constData(), 0755);
    ::chmod(files::NativePath(open).constData(), 0777);
    ::chmod(files::NativePath(locked).constData(), 0555);
    const auto ask = [](const QString& f) {
        // A non-root run already is a user that may be refused, so it asks directly.
        if (::geteuid() != 0)
            return FolderWritable(f);
        const pid_t child = ::fork();
        if (child == 0) {
            // The group is dropped before the user, since once the user is unprivileged it may no
            // longer change its group.
            const bool dropped = ::setgid(65534) == 0 && ::setuid(65534) == 0;
            ::_exit(!dropped ? 2 : FolderWritable(f) ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    EXPECT_TRUE(ask(open));
    EXPECT_FALSE(ask(locked));
    // A folder that does not exist is not writable.
    EXPECT_FALSE(ask(dir.path() + "/missing"));
    // Probing the open folder leaves nothing behind in it.
    EXPECT_TRUE(QDir(open).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

// The real control, recording what the speakers play: unloading the window mid-recording leaves a
// complete file.
TEST(Form100Speakers, UnloadingMidRecordingCompletesTheFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString song = dir.filePath("song.wav");
    // Two seconds of 440 Hz sine, longer than the one second rendered, so the song still plays
    // when the window unloads.
    ASSERT_TRUE(kelvane::testing::writeSineWav(song, {.seconds = 2, .frequency = 440, .amplitude = 0.5}));
    // No output device is opened: the test renders the mix itself below.
    audio::Engine engine(audio::Engine::Options{.openDevice = false});
    audio::Voice* voice = engine.createVoice("song");
    ASSERT_TRUE(voice->open(song));
    voice->play();
    forms::TestMessageBoxes boxes;
    Form100Services s;
    s.boxes = &boxes;
    s.makeCapture = [&engine] {
        return std::make_unique<audiocapture::AudioCapture>(engine);
    };
    s.browseFolder = [&dir](QWidget*, const QString&) {
        return dir.path();
    };
    Form100 form(std::move(s));
    form.Load();
    // Records the program's own mix instead of a device; the waveform is turned off.
    form.chkcapturespeaker->click();
    form.chkshowwaveform->setChecked(false);
    form.setCommand1Value(true);
    ASSERT_TRUE(form.Capturing()) << boxes.shownTexts().join(" / ").toStdString();
    // One period of interleaved stereo floats, rendered 172 times by hand.
    std::vector<float> period(2 * audio::kPeriodFrames);
    for (int i = 0; i < 172; ++i) // one second
        engine.render(period);
    // Unloading while recording must stop the capture and finish the file, so it decodes to about
    // the second rendered.
    form.Unload();
    EXPECT_FALSE(form.Capturing());
    const auto file = kelvane::testing::DecodeFile(dir.filePath("test.mp3"));
    ASSERT_TRUE(file.ok);
    EXPECT_EQ(file.sampleRate, 44100);
    EXPECT_NEAR(file.seconds(), 1.0, 0.05);
}

// The real control over a device the test feeds, onto a disk with no room at the start or with
// room for a second of sound; the window says why and how much was kept.
class Form100FullDisk : public ::testing::Test {
protected:
    // Each window gets a real control over the test's fed devices and shared mixers, records wave,
    // and shows no waveform.
    std::unique_ptr<Form100> make() {
        Form100Services s;
        s.boxes = &boxes;
        s.makeCapture = [this] {
            return std::make_unique<audiocapture::AudioCapture>(
                engine, audiocapture::AudioCaptureServices{&devices, &mixers});
        };
        s.browseFolder = [this](QWidget*, const QString&) {
            return dir.path();
        };
        auto form = std::make_unique<Form100>(std::move(s));
        form->Load();
        form->optwave->click();
        form->chkshowwaveform->setChecked(false);
        return form;
    }
    QTemporaryDir dir;
    audio::Engine engine{audio::Engine::Options{.openDevice = false}};
    kelvane::testing::FedDevices devices;
    kelvane::testing::SharedMixers mixers;
    forms::TestMessageBoxes boxes;
};

TEST_F(Form100FullDisk, AStartOnAFullDiskSaysSoAndLeavesNoFile) {
    devices.vanish = false;
    auto form = make();
    {
        // The disk is full only while the start runs.
        kelvane::testing::FullDisk full;
        form->setCommand1Value(true);
    }
    // The start refuses with the folder and the free space it found, leaves the window idle and
    // creates no file.
    EXPECT_EQ(boxes.shownTexts().last(),
              "Recording could not start: the disk holding " + dir.path() + " is full (0 bytes free)");
    EXPECT_FALSE(form->Capturing());
    EXPECT_TRUE(form->Command1->isEnabled());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("test.wav")));
}

TEST_F(Form100FullDisk, ADiskThatFillsEndsTheRecordingAndSaysWhatIsKept) {
    // Ten seconds of 44100 Hz stereo at a constant 1000: 2 * 44100 * 10 = 882000 samples, far more
    // than the disk can take.
    devices.samples.assign(2 * 44100 * 10, 1000);
    devices.vanish = false;
    auto form = make();
    QSignalSpy ended(form.get(), &Form100::CaptureEnded);
    {
        // Room for the header and a second of 44100 Hz 16-bit stereo; the disk says it has more.
        kelvane::testing::FullDisk filling(176400 + 100, kelvane::testing::FullDisk::FreeSpace::Real);
        form->setCommand1Value(true);
        ASSERT_TRUE(form->Capturing()) << boxes.shownTexts().join(" / ").toStdString();
        // The recording must end by itself when the disk fills; up to 60 s is allowed for that.
        ASSERT_TRUE(ended.wait(60000));
    }
    const QString file = dir.filePath("test.wav");
    // What the control reports as kept must be about one second and is shown with one decimal.
    const double kept = form->AudioCapture1().KeptSeconds();
    EXPECT_NEAR(kept, 1.0, 0.05);
    EXPECT_EQ(boxes.shownTexts().last(),
              QStringLiteral("The recording stopped: cannot write %1: No space left on "
                             "device. What was recorded is kept in %1 (%2 seconds).")
                  .arg(file)
                  .arg(kept, 0, 'f', 1));
    EXPECT_FALSE(form->Capturing());
    EXPECT_TRUE(form->Command1->isEnabled());
    const auto decoded = kelvane::testing::DecodeFile(file);
    ASSERT_TRUE(decoded.ok);
    // The decoded file holds exactly what the control reported as kept.
    EXPECT_DOUBLE_EQ(decoded.seconds(), kept);
}

} // namespace
} // namespace kelvane::recording
