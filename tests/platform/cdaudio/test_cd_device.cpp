// The CD device on cue/bin images: the audio-disc test, the table of contents, track stepping,
// the reader delivering a track's exact samples, the buttons it can act on in each mode, the
// shut-down command strings, commands while the reader is stuck in a read, and the sources that
// could block whoever opens them.
#include "platform/cdaudio/cd_device.h"
#include "platform/cdaudio/cd_drives.h"
#include "platform/cdaudio/cd_image.h"
#include "platform/cdaudio/read_gate.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <mutex>

namespace kelvane::cdaudio {
namespace {

using kelvane::testing::CdSample;
using kelvane::testing::MakeCdImage;
using kelvane::testing::ReadGate;

// Collects what the reader delivers, and drops it at a reset as the engine's voice does;
// optionally takes only a few samples per call, to exercise the reader's retry when the sink is
// full.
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
        data_.clear();
    }
    std::vector<std::int16_t> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(data_, {});
    }

private:
    std::mutex mutex_;
    std::size_t perCall_;
    std::vector<std::int16_t> data_;
};

constexpr std::size_t kSectorSamples = 2352 / 2;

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

// Every command while the reader is stuck inside a read (a drive in its retries): each returns
// before the held read is let go, and the mode and track follow the command, not the reader.
TEST_F(CdDeviceTest, CommandsReturnWhileTheReaderIsStuckInARead) {
    auto gate = ReadGate::Make();
    gate->hold(0);
    CollectingSink sink(1); // so slow that the readers started after the held one stay playing
    CdDevice cd(&sink);
    cd.setSectorReaders(gate->readers());
    cd.setDrive(MakeCdImage(dir.path(), "disc", {20, 20}));
    ASSERT_EQ(cd.setCommand("Open"), 0);
    ASSERT_EQ(cd.setCommand("Play"), 0);
    ASSERT_TRUE(gate->waitUntilHeld(0));

    const struct {
        const char* command;
        bool done;
        int mode;
        int track;
    } steps[] = {
        {"Next", true, ModePlaying, 2},   {"Prev", true, ModePlaying, 1}, {"Pause", true, ModePaused, 1},
        {"Play", true, ModePlaying, 1},   {"Stop", true, ModeStopped, 1}, {"Play", true, ModePlaying, 1},
        {"Eject", false, ModePlaying, 1}, // an image has no tray: refused at once
        {"Close", true, ModeNotReady, 0}, {"Open", true, ModeStopped, 1}, {"Play", true, ModePlaying, 1},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(cd.setCommand(s.command) == 0, s.done) << s.command;
        EXPECT_FALSE(gate->released(0)) << s.command << " returned only once the read was let go";
        EXPECT_EQ(cd.Mode(), s.mode) << s.command;
        EXPECT_EQ(cd.Track(), s.track) << s.command;
    }
    EXPECT_EQ(cd.sendString("stop cd"), 0);
    EXPECT_EQ(cd.sendString("close all"), 0);
    EXPECT_FALSE(gate->released(0));
    EXPECT_EQ(cd.Mode(), ModeNotReady);

    // Once its read returns, the stuck reader ends without a word.
    gate->release(0);
    ASSERT_TRUE(cd.waitForReader(20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(cd.Mode(), ModeNotReady);
    EXPECT_TRUE(gate->waitUntilClosed());
}

// A reader told to stop while inside a read delivers nothing once the read returns, and changes
// neither the mode nor the position: the sink holds only what the next reader gave.
TEST_F(CdDeviceTest, AStoppedReaderDeliversNothingAndChangesNothing) {
    auto gate = ReadGate::Make();
    gate->hold(8);
    gate->hold(30);
    CollectingSink sink;
    CdDevice cd(&sink);
    cd.setSectorReaders(gate->readers());
    cd.setDrive(MakeCdImage(dir.path(), "disc", {20, 20}));
    ASSERT_EQ(cd.setCommand("Open"), 0);
    ASSERT_EQ(cd.setCommand("Play"), 0);
    ASSERT_TRUE(gate->waitUntilHeld(8));
    EXPECT_EQ(cd.position(), 8); // just past what it handed over
    ASSERT_EQ(cd.setCommand("Stop"), 0);
    ASSERT_EQ(cd.setCommand("Next"), 0);
    ASSERT_EQ(cd.setCommand("Play"), 0); // a new reader, while the old one is still in its read
    ASSERT_TRUE(gate->waitUntilHeld(30));

    QSignalSpy status(&cd, &CdDevice::statusUpdate);
    gate->release(8);
    ASSERT_TRUE(gate->waitUntilClosed(1)); // the old reader has ended
    QCoreApplication::processEvents();
    EXPECT_EQ(status.count(), 0);
    EXPECT_EQ(cd.Mode(), ModePlaying);
    EXPECT_EQ(cd.position(), 30);

    gate->release(30);
    ASSERT_TRUE(cd.waitForReader(20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(cd.Mode(), ModeStopped);
    const std::vector<std::int16_t> got = sink.take();
    ASSERT_EQ(got.size(), 20 * kSectorSamples);
    for (std::size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], CdSample(2, static_cast<std::int64_t>(i))) << "sample " << i;
}

// The device goes (the program ends) while its reader is stuck in a read: it does not wait for the
// read, and the reader, once out of it, ends without reaching the sink.
TEST_F(CdDeviceTest, GoingAwayLeavesAStuckReaderToEndByItself) {
    auto gate = ReadGate::Make();
    gate->hold(3);
    CollectingSink sink;
    {
        CdDevice cd(&sink);
        cd.setSectorReaders(gate->readers());
        cd.setDrive(MakeCdImage(dir.path(), "disc", {10}));
        ASSERT_EQ(cd.setCommand("Open"), 0);
        ASSERT_EQ(cd.setCommand("Play"), 0);
        ASSERT_TRUE(gate->waitUntilHeld(3));
    }
    EXPECT_FALSE(gate->released(3));
    EXPECT_TRUE(sink.take().empty()); // dropped when the device closed
    gate->release(3);
    ASSERT_TRUE(gate->waitUntilClosed());
    EXPECT_TRUE(sink.take().empty());
}

// libcdio opens an image's files with blocking calls: a named pipe as the sheet, as its companion
// .bin or .cue, or named inside a cdrdao sheet, would hang the thread that opens it. Each is
// refused at once; the same image with a regular .bin opens.
TEST_F(CdDeviceTest, SourcesThatCouldBlockAreRefused) {
    const auto fifo = [](const QString& path) {
        QFile::remove(path);
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    };
    const QString withPipeBin = MakeCdImage(dir.path(), "pipebin", {10});
    ASSERT_TRUE(fifo(dir.path() + "/pipebin.bin"));
    const QString pipeSheet = dir.path() + "/pipe.cue";
    ASSERT_TRUE(fifo(pipeSheet));
    MakeCdImage(dir.path(), "pipecue", {10});
    ASSERT_TRUE(fifo(dir.path() + "/pipecue.cue"));
    const QString binBesidePipe = dir.path() + "/pipecue.bin";
    const QString toc = dir.path() + "/disc.toc";
    ASSERT_TRUE(fifo(dir.path() + "/audio.raw"));
    QFile tocFile(toc);
    ASSERT_TRUE(tocFile.open(QIODevice::WriteOnly));
    tocFile.write("CD_DA\nTRACK AUDIO\nFILE \"" + QFile::encodeName(dir.path()) +
                  "/audio.raw\" 0 00:01:00\n");
    tocFile.close();

    for (const QString& source : {withPipeBin, pipeSheet, binBesidePipe, toc}) {
        SCOPED_TRACE(source.toStdString());
        EXPECT_FALSE(HoldsAudioDisc(source));
        EXPECT_TRUE(TrackFileNames(source).isEmpty());
        CdDevice cd;
        cd.setDrive(source);
        EXPECT_NE(cd.setCommand("Open"), 0);
        EXPECT_EQ(cd.Mode(), ModeNotReady);
    }
    EXPECT_TRUE(HoldsAudioDisc(MakeCdImage(dir.path(), "plain", {10})));
}

} // namespace
} // namespace kelvane::cdaudio
