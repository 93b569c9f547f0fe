// The audio-CD panel over a real CD device, reading a cue/bin image into the engine rendering
// offline: the status labels by mode, the control's own buttons (what each can do in each mode,
// and a disabled one drawn grey), playing from the control with the first track's tone reaching
// the engine, and the track step forwards and back.
#include "audio/engine.h"
#include "mainwindow/panels.h"
#include "platform/cdaudio/cd_device.h"
#include "platform/cdaudio/cd_image.h"
#include "platform/cdaudio/cd_render.h"
#include "platform/cdaudio/engine_sink.h"
#include "platform/forms/layout_scaler.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kelvane::mainwindow {
namespace {

using cdaudio::Button;
using kelvane::testing::CdTones;
using kelvane::testing::MakeCdImage;
using kelvane::testing::RenderFromDisc;

constexpr double kTone1 = 440.0, kTone2 = 1000.0;

// The frequency of the left channel, from its rising zero crossings.
double Frequency(const std::vector<float>& stereo) {
    int rising = 0;
    for (std::size_t i = 2; i < stereo.size(); i += 2)
        rising += stereo[i - 2] < 0.0f && stereo[i] >= 0.0f;
    return rising / (static_cast<double>(stereo.size() / 2) / 44100.0);
}

class CdPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.resize(1022, 770);
        // Each track a second of its own tone.
        image = MakeCdImage(dir.path(), "tones", {75, 75}, true, CdTones({kTone1, kTone2}));
        ASSERT_FALSE(image.isEmpty());
    }

    // What the window's probe and OpenCdAudio do: the lists on the drive, the device opened there.
    void openDisc() {
        panel.setDrive3(image);
        panel.Label31->setText("Music CD");
        cd.setDrive(panel.Drive3);
        ASSERT_EQ(cd.setCommand("Open"), 0);
        panel.MMControl1->show();
    }

    // A quarter of a second of what the disc sounds now. A period is mixed first: a step or a
    // play cuts what was queued, and the ring's room comes back only once the engine mixes past
    // the cut (a device's callback does so at once; the offline render only when asked).
    double heardFrequency() {
        std::vector<float> discarded(2 * audio::kPeriodFrames);
        engine.render(discarded);
        const std::vector<float> out = RenderFromDisc(engine, *sink.voice(), cd, 11025);
        EXPECT_EQ(out.size(), 2u * 11025);
        return Frequency(out);
    }

    QStringList enabledButtons() const {
        QStringList on;
        for (Button b : cdaudio::kButtons)
            if (panel.MMControl1->button(b)->isEnabled())
                on << cdaudio::ButtonCommand(b);
        return on;
    }

    QTemporaryDir dir;
    QString image;
    QWidget host;
    forms::LayoutScaler scaler{&host};
    audio::Engine engine{{.openDevice = false}};
    cdaudio::EngineSink sink{engine};
    cdaudio::CdDevice cd{&sink};
    CdPanel panel{&host, scaler, &cd};
};

TEST_F(CdPanelTest, StatusLabelsFollowTheMode) {
    const struct {
        const char* before;
        int mode;
        const char* label31;
        const char* label32;
    } cases[] = {
        {"Music CD", 525, "Stopped", "Track: 3"},
        {"Stopped", 526, "Playing", "Track: 3"},
        {"Playing", 528, "Seeking", "Track: 3"},
        {"Playing", 529, "Playing", "Track: 3"}, // paused: "Playing" stays, the track is refreshed
        {"Playing", 530, "Load CD", "Track: 1"},
        {"Music CD", 524, "Music CD", "Track: 1"}, // any other mode changes nothing
        {"Load CD", 529, "Load CD", "Track: 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        panel.Label31->setText(c.before);
        panel.Label32->setText("Track: 1");
        panel.ShowStatus(c.mode, 3);
        EXPECT_EQ(panel.Label31->text(), c.label31);
        EXPECT_EQ(panel.Label32->text(), c.label32);
    }
}

TEST_F(CdPanelTest, TheControlPlaysTheDiscAndStepsThroughItsTracks) {
    EXPECT_TRUE(enabledButtons().isEmpty());
    openDisc();
    EXPECT_EQ(panel.File2->items(), QStringList({"Track01.cda", "Track02.cda"}));
    EXPECT_EQ(panel.Dir2, image);
    // Opening shows nothing new: the probe's "Music CD" stays until the disc does something.
    EXPECT_EQ(panel.Label31->text(), "Music CD");
    EXPECT_EQ(panel.Label32->text(), "");
    EXPECT_EQ(enabledButtons(), QStringList({"Prev", "Next", "Play"}));

    QSignalSpy playClick(panel.MMControl1, &CdControl::PlayClick);
    panel.MMControl1->button(Button::Play)->click();
    EXPECT_EQ(playClick.count(), 1);
    EXPECT_EQ(cd.Mode(), cdaudio::ModePlaying);
    EXPECT_EQ(panel.Label31->text(), "Playing");
    EXPECT_EQ(panel.Label32->text(), "Track: 1");
    EXPECT_EQ(enabledButtons(), QStringList({"Prev", "Next", "Pause", "Stop"}));
    EXPECT_NEAR(heardFrequency(), kTone1, 8);

    // The track step: to the second track, the same again (it plays on), and back to the first.
    const struct {
        int entry;
        int track;
        double tone;
    } steps[] = {{1, 2, kTone2}, {1, 2, kTone2}, {0, 1, kTone1}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.entry);
        panel.File2->setListIndex(s.entry); // raises File2's Click
        EXPECT_EQ(cd.Track(), s.track);
        EXPECT_EQ(cd.Mode(), cdaudio::ModePlaying);
        EXPECT_EQ(panel.Label32->text(), QString("Track: %1").arg(s.track));
        EXPECT_NEAR(heardFrequency(), s.tone, 8);
    }
    EXPECT_EQ(playClick.count(), 1); // only the control's own play button raises it

    panel.MMControl1->button(Button::Pause)->click();
    EXPECT_EQ(cd.Mode(), cdaudio::ModePaused);
    EXPECT_EQ(panel.Label31->text(), "Playing");
    EXPECT_EQ(enabledButtons(), QStringList({"Prev", "Next", "Play", "Stop"}));
    panel.MMControl1->button(Button::Next)->click();
    EXPECT_EQ(panel.Label32->text(), "Track: 2");
    panel.MMControl1->button(Button::Stop)->click();
    EXPECT_EQ(panel.Label31->text(), "Stopped");
    EXPECT_EQ(panel.Label32->text(), "Track: 2");

    // Closing (the jukebox's PLAY) leaves the labels as they were and every button disabled.
    cd.setCommand("Close");
    EXPECT_EQ(panel.Label31->text(), "Stopped");
    EXPECT_TRUE(enabledButtons().isEmpty());
}

TEST_F(CdPanelTest, ButtonsTheDeviceCannotUseAreDrawnGrey) {
    openDisc();
    host.show();
    const auto centreInk = [this](Button b) {
        QWidget* button = panel.MMControl1->button(b);
        return button->grab().toImage().pixelColor(button->width() / 2, button->height() / 2);
    };
    const QColor bright = decks::look::ButtonInk(true, false);
    const QColor grey = decks::look::ButtonInk(false, false);
    EXPECT_EQ(centreInk(Button::Play), bright);
    EXPECT_EQ(centreInk(Button::Record), grey);
    EXPECT_EQ(centreInk(Button::Stop), grey);
    panel.MMControl1->button(Button::Play)->click();
    EXPECT_EQ(centreInk(Button::Play), grey);
    EXPECT_EQ(centreInk(Button::Stop), bright);
    cd.setCommand("Close");
}

} // namespace
} // namespace kelvane::mainwindow
