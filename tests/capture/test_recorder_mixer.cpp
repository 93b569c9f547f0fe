// The recorder's device and mixer-line members over a mixer the test fills: device names and
// selection, the source lines of the recording destination, its multiplexer and the line volumes.
#include "capture/wavein_recorder.h"
#include "support/fake_mixer.h"
#include "support/fake_reports.h"
#include "support/fake_wavein.h"

#include <gtest/gtest.h>

using namespace kelvane;
using namespace kelvane::mixer;
using kelvane::testing::FakeMixer;
using kelvane::testing::FakeMixers;

namespace {

// Fixture: a fake wave-in driver that lists three devices, and a fake mixer set where only device
// index 1 has a mixer, holding three source lines for the recording destination.
struct RecorderMixer : ::testing::Test {
    kelvane::testing::FakeWaveInDriver driver;
    kelvane::testing::FakeReports reports;
    FakeMixers mixers;
    FakeMixer* mixer = nullptr;
    capture::WaveInRecorder rec{driver, {.mixers = &mixers, .reports = &reports}};
    RecorderMixer() {
        // The first name carries a NUL and trailing bytes, and DeviceName(0) must come back as
        // "Line In", so names end at the first NUL; device 2 has no mixer entry, so it cannot be
        // selected.
        driver.names = {QString("Line In") + QChar(0) + "junk", "USB Audio CODEC with thirty-one",
                        "no mixer here"};
        mixers.mixers[1] = std::make_unique<FakeMixer>();
        mixer = mixers.mixers[1].get();
        // Each source gives a name, a component type, a channel count and one volume per channel;
        // the Line In name has an embedded NUL, which MixerLineName(1) must also cut off.
        mixer->sources = {{"Microphone", kComponentSrcMicrophone, 1, {1000}},
                          {QByteArray("Line In\0xyz", 11), kComponentSrcLine, 2, {2000, 3000}},
                          {"CD Audio", kComponentSrcCompactDisc, 2, {4000, 5000}}};
        mixer->mux = {1, 0, 0}; // item 0: the last line
    }
};

} // namespace

TEST_F(RecorderMixer, DeviceNamesAndSelection) {
    EXPECT_EQ(rec.DeviceCount(), 3);
    EXPECT_EQ(rec.DeviceName(0), QString("Line In"));
    EXPECT_EQ(rec.DeviceName(1), QString("USB Audio CODEC with thirty-one"));
    // An index past the devices gives an empty name rather than failing.
    EXPECT_EQ(rec.DeviceName(5), QString());

    // Nothing selected: the members act on nothing.
    EXPECT_EQ(rec.MixerLineCount(), 0);
    // With no device selected, every mixer-line member gives an empty name, 0 or false, and
    // setting a volume has nothing to act on.
    EXPECT_EQ(rec.MixerLineName(0), QString());
    EXPECT_FALSE(rec.SelectMixerLine(0));
    EXPECT_EQ(rec.SelectedMixerLine(), 0);
    // Index -1 stands for the selected line, as the second test shows when it gets CD Audio's
    // type.
    EXPECT_EQ(rec.MixerLineType(-1), 0);
    EXPECT_EQ(rec.MixerLineVolume(), 0);
    rec.SetMixerLineVolume(5);

    // Indices outside 0..2 and a device with no mixer are refused, and the selection stays at -1.
    EXPECT_FALSE(rec.SelectDevice(-1));
    EXPECT_FALSE(rec.SelectDevice(3));
    EXPECT_FALSE(rec.SelectDevice(2)); // no mixer
    EXPECT_EQ(rec.SelectedDevice(), -1);
    ASSERT_TRUE(rec.SelectDevice(1));
    EXPECT_EQ(rec.SelectedDevice(), 1);

    // The device it opens.
    ASSERT_TRUE(rec.StartRecord(44100, 2));
    // The start opens the selected device rather than the -1 used when nothing is selected.
    EXPECT_EQ(driver.log.openedDevice, 1);
}

TEST_F(RecorderMixer, LinesMultiplexerAndVolumes) {
    ASSERT_TRUE(rec.SelectDevice(1));
    EXPECT_EQ(rec.MixerLineCount(), 3);
    EXPECT_EQ(rec.MixerLineName(1), QString("Line In"));
    EXPECT_EQ(rec.MixerLineName(3), QString());
    EXPECT_EQ(rec.SelectedMixerLine(), 2);
    EXPECT_EQ(rec.MixerLineType(-1), std::int32_t(kComponentSrcCompactDisc));
    EXPECT_EQ(rec.MixerLineType(0), std::int32_t(kComponentSrcMicrophone));

    EXPECT_TRUE(rec.SelectMixerLine(0)); // line 0 is item 2
    EXPECT_EQ(mixer->mux, (std::vector<std::int32_t>{0, 0, 1}));
    EXPECT_EQ(rec.SelectedMixerLine(), 0);
    // Line -1 maps to item 3, which is past the three items, so the call succeeds without touching
    // the mux.
    EXPECT_TRUE(rec.SelectMixerLine(-1)); // item 3: past the items, nothing changes
    EXPECT_EQ(mixer->mux, (std::vector<std::int32_t>{0, 0, 1}));
    EXPECT_FALSE(rec.SelectMixerLine(3)); // item -1: refused
    EXPECT_EQ(mixer->mux, (std::vector<std::int32_t>{0, 0, 1}));

    // Volume records as wide as the line: mono line 0, then the stereo line 1.
    EXPECT_EQ(rec.MixerLineVolume(), 1000);
    // The value goes to every channel of the selected line; setVolumeChannels records how many
    // channels each call wrote: 1 for the mono line, then 2.
    rec.SetMixerLineVolume(32768);
    EXPECT_EQ(mixer->sources[0].volume, (std::vector<std::int32_t>{32768}));
    ASSERT_TRUE(rec.SelectMixerLine(1));
    EXPECT_EQ(rec.MixerLineVolume(), 2000);
    rec.SetMixerLineVolume(32768);
    EXPECT_EQ(mixer->sources[1].volume, (std::vector<std::int32_t>{32768, 32768}));
    EXPECT_EQ(mixer->setVolumeChannels, (std::vector<int>{1, 2}));
}

// GetMixerControl finds the control of a given type on a destination; the fake's mux has ID 1 and
// one item per source, while an unknown destination or a control type the fake lacks fails.
TEST_F(RecorderMixer, FirstControlHelpers) {
    FakeMixer m;
    m.sources = mixer->sources;
    m.mux = {0, 1, 0};
    MixerControl control;
    ASSERT_TRUE(GetMixerControl(m, kComponentDstWaveIn, kControlMux, control));
    EXPECT_EQ(control.dwControlID, 1u);
    EXPECT_EQ(control.cMultipleItems, 3u);
    EXPECT_FALSE(GetMixerControl(m, 4, kControlMux, control));
    EXPECT_FALSE(GetMixerControl(m, kComponentDstWaveIn, kControlVolume, control));

    MixerControl volume;
    // In this fake, control ID 102 reaches the first channel of source 2, as the check below
    // shows.
    volume.dwControlID = 102;
    EXPECT_TRUE(SetMixerControlValue(m, volume, 77));
    EXPECT_EQ(m.sources[2].volume[0], 77);
    // FieldText reads a fixed char field up to its first NUL.
    EXPECT_EQ(FieldText(std::span<const char>("ab\0cd", 5)), QString("ab"));
}
