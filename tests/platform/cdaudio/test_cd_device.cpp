// The CD device on cue/bin images: the audio-disc test, the table of contents, track stepping,
// the reader delivering a track's exact samples, the buttons it can act on in each mode, and the
// shut-down command strings.
#include "platform/cdaudio/cd_device.h"
#include "platform/cdaudio/cd_drives.h"
#include "platform/cdaudio/cd_image.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>

namespace kelvane::cdaudio {
namespace {

using kelvane::testing::CdSample;
using kelvane::testing::MakeCdImage;

// Collects what the reader delivers; optionally takes only a few samples per call, to exercise the
// reader's retry when the sink is full.
class CollectingSink : public PcmSink {
public:
    explicit CollectingSink(std::size_t perCall = 0) : perCall_(perCall) {}
    std::size_t write(std::span<const std::int16_t> samples) override {
        std::lock_guard lock(mutex_);
        const std::size_t n = perCall_ ? std::min(perCall_, samples.size()) : samples.size();
        data_.insert(data_.end(), samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(n));
        return n;
    }
    void reset() override {
        std::lock_guard lock(mutex_);
        ++resets_;
    }
    std::vector<std::int16_t> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(data_, {});
    }

private:
    std::mutex mutex_;
    std::size_t perCall_;
    std::vector<std::int16_t> data_;
    int resets_ = 0;
};

class CdDeviceTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
};

TEST_F(CdDeviceTest, TellsAudioDiscsFromDataDiscsAndMissingSources) {
    const QString audio = MakeCdImage(dir.path(), "audio", {75, 75});
    const QString data = MakeCdImage(dir.path(), "data", {75}, false);
    ASSERT_FALSE(audio.isEmpty());
    ASSERT_FALSE(data.isEmpty());
    EXPECT_TRUE(HoldsAudioDisc(audio));
    EXPECT_FALSE(HoldsAudioDisc(data));
    EXPECT_FALSE(HoldsAudioDisc(dir.path() + "/missing.cue"));
    EXPECT_FALSE(HoldsAudioDisc(QString()));
    EXPECT_EQ(TrackFileNames(audio), QStringList({"Track01.cda", "Track02.cda"}));
    EXPECT_TRUE(TrackFileNames(data).isEmpty());
}

TEST_F(CdDeviceTest, OpenReadsTheTracksAndStepsBetweenThem) {
    CdDevice cd;
    EXPECT_EQ(cd.Mode(), ModeNotReady);
    EXPECT_EQ(cd.Track(), 0);
    cd.setDrive(MakeCdImage(dir.path(), "three", {75, 30, 40}));
    ASSERT_EQ(cd.setCommand("Open"), 0);
    EXPECT_EQ(cd.Mode(), ModeStopped);
    EXPECT_EQ(cd.Tracks(), 3);
    EXPECT_EQ(cd.Track(), 1);

    // Next and Prev move one track at a time and stay put at either end of the disc.
    const struct {
        const char* command;
        int track;
    } steps[] = {{"Next", 2}, {"Next", 3}, {"Next", 3}, {"Prev", 2}, {"Prev", 1}, {"Prev", 1}};
    for (const auto& s : steps) {
        EXPECT_EQ(cd.setCommand(s.command), 0) << s.command;
        EXPECT_EQ(cd.Track(), s.track) << s.command;
        EXPECT_EQ(cd.Mode(), ModeStopped);
    }
    EXPECT_NE(cd.setCommand("Rewind"), 0);
    EXPECT_NE(cd.Error(), 0);

    cd.setCommand("Close");
    EXPECT_EQ(cd.Mode(), ModeNotReady);
    EXPECT_EQ(cd.Track(), 0);
    EXPECT_NE(cd.setCommand("Play"), 0);
}

TEST_F(CdDeviceTest, OpeningWithoutAnAudioDiscIsNotReady) {
    CdDevice cd;
    cd.setDrive(dir.path() + "/nothing.cue");
    EXPECT_NE(cd.setCommand("Open"), 0);
    EXPECT_FALSE(cd.isOpen());
    EXPECT_EQ(cd.Mode(), ModeNotReady);

    cd.setDrive(MakeCdImage(dir.path(), "data", {20}, false));
    EXPECT_NE(cd.setCommand("Open"), 0);
    EXPECT_EQ(cd.Mode(), ModeNotReady);
    EXPECT_NE(cd.setCommand("Play"), 0);
}

TEST_F(CdDeviceTest, PlayDeliversTheDiscFromTheCurrentTrackToTheEnd) {
    // A sink that takes little at a time makes the reader wait for room, as a real voice would.
    CollectingSink sink(1000);
    CdDevice cd(&sink);
    QSignalSpy status(&cd, &CdDevice::statusUpdate);
    cd.setDrive(MakeCdImage(dir.path(), "disc", {20, 10, 15}));
    ASSERT_EQ(cd.setCommand("Open"), 0);
    ASSERT_EQ(cd.setCommand("Next"), 0);
    ASSERT_EQ(cd.setCommand("Play"), 0);
    EXPECT_EQ(cd.Mode(), ModePlaying);
    ASSERT_TRUE(cd.waitForReader(20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(cd.Mode(), ModeStopped);
    EXPECT_EQ(cd.Track(), 1);     // back at the start once the disc has ended
    EXPECT_GE(status.count(), 3); // playing, the step to track 3, stopped

    const std::vector<std::int16_t> got = sink.take();
    const std::size_t perSector = 2352 / 2;
    ASSERT_EQ(got.size(), (10 + 15) * perSector);
    for (std::size_t i = 0; i < got.size(); ++i) {
        const bool second = i < 10 * perSector;
        const std::int64_t index =
            second ? static_cast<std::int64_t>(i) : static_cast<std::int64_t>(i - 10 * perSector);
        ASSERT_EQ(got[i], CdSample(second ? 2 : 3, index)) << "sample " << i;
    }
}

TEST_F(CdDeviceTest, ButtonsFollowTheModeAndAnImageDoesNotEject) {
    CollectingSink sink(1); // so slow that the reader is surely still running
    CdDevice cd(&sink);
    const auto enabled = [&cd] {
        QStringList on;
        for (Button b : kButtons)
            if (cd.ButtonEnabled(b))
                on << ButtonCommand(b);
        return on;
    };
    EXPECT_TRUE(enabled().isEmpty()); // nothing open
    cd.setDrive(MakeCdImage(dir.path(), "disc", {30, 30}));
    const struct {
        const char* command;
        QStringList enabled;
    } steps[] = {
        {"Open", {"Prev", "Next", "Play"}},          {"Play", {"Prev", "Next", "Pause", "Stop"}},
        {"Pause", {"Prev", "Next", "Play", "Stop"}}, {"Play", {"Prev", "Next", "Pause", "Stop"}},
        {"Stop", {"Prev", "Next", "Play"}},
    };
    for (const auto& s : steps) {
        ASSERT_EQ(cd.setCommand(s.command), 0) << s.command;
        EXPECT_EQ(enabled(), s.enabled) << s.command;
    }
    // An audio CD neither steps by frames nor records; an image file has no tray to eject (and
    // libcdio's image driver, if asked, frees the disc's state under the open handle).
    for (const char* refused : {"Back", "Step", "Record", "Eject"})
        EXPECT_NE(cd.setCommand(refused), 0) << refused;
    EXPECT_FALSE(cd.canEject());
    EXPECT_TRUE(cd.isOpen());
    EXPECT_EQ(cd.Mode(), ModeStopped);
    EXPECT_EQ(cd.Tracks(), 2);
    cd.setCommand("Close");
    EXPECT_TRUE(enabled().isEmpty());
}

TEST_F(CdDeviceTest, ShutDownStringsStopAndCloseTheDevice) {
    CollectingSink sink(1); // so slow that the reader is surely still running
    CdDevice cd(&sink);
    EXPECT_NE(cd.sendString("stop cd"), 0); // nothing open yet
    EXPECT_EQ(cd.sendString("close all"), 0);
    cd.setDrive(MakeCdImage(dir.path(), "disc", {75}));
    ASSERT_EQ(cd.setCommand("Open"), 0);
    ASSERT_EQ(cd.setCommand("Play"), 0);
    EXPECT_EQ(cd.sendString("stop cd"), 0);
    EXPECT_EQ(cd.Mode(), ModeStopped);
    EXPECT_NE(cd.sendString("fly cd"), 0);
    EXPECT_EQ(cd.sendString("close all"), 0);
    EXPECT_FALSE(cd.isOpen());
    EXPECT_EQ(cd.Mode(), ModeNotReady);
}

TEST_F(CdDeviceTest, PauseKeepsThePlaceAndPlayGoesOn) {
    CollectingSink sink(1);
    CdDevice cd(&sink);
    cd.setDrive(MakeCdImage(dir.path(), "disc", {30, 30}));
    ASSERT_EQ(cd.setCommand("Open"), 0);
    ASSERT_EQ(cd.setCommand("Play"), 0);
    // Opening the same drive again leaves it playing where it is.
    ASSERT_EQ(cd.setCommand("Open"), 0);
    EXPECT_EQ(cd.Mode(), ModePlaying);
    ASSERT_EQ(cd.setCommand("Pause"), 0);
    EXPECT_EQ(cd.Mode(), ModePaused);
    const std::int32_t held = cd.position();
    EXPECT_EQ(cd.position(), held);
    ASSERT_EQ(cd.setCommand("Play"), 0);
    EXPECT_EQ(cd.Mode(), ModePlaying);
    EXPECT_GE(cd.position(), held);
    cd.setCommand("Close");
}

} // namespace
} // namespace kelvane::cdaudio
