// The CD sounding through the audio engine: a cue/bin image read by the CD device into the engine's
// stream voice comes out of the offline render sample for sample, pausing or stopping the disc
// silences it at once, and sectors that cannot be read sound as silence while the disc plays on.
#include "audio/engine.h"
#include "platform/cdaudio/cd_device.h"
#include "platform/cdaudio/cd_image.h"
#include "platform/cdaudio/cd_render.h"
#include "platform/cdaudio/engine_sink.h"
#include "platform/cdaudio/read_gate.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kelvane::cdaudio {
namespace {

using kelvane::testing::CdSample;
using kelvane::testing::CdTones;
using kelvane::testing::kCdSectorBytes;
using kelvane::testing::MakeCdImage;
using kelvane::testing::ReadGate;
using kelvane::testing::RenderFromDisc;

constexpr int kFramesPerSector = 588;

float asFloat(std::int16_t s) {
    return static_cast<float>(s) / 32768.0f;
}

class CdEngineTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    audio::Engine engine{{.openDevice = false}};
    EngineSink sink{engine};
    CdDevice cd{&sink};
};

TEST_F(CdEngineTest, PlayingTheDiscRendersItsSamples) {
    ASSERT_NE(sink.voice(), nullptr);
    EXPECT_EQ(sink.voice()->state(), audio::VoiceState::Playing);
    // Two tracks, the first longer than the voice's ring, so the reader waits for room.
    cd.setDrive(MakeCdImage(dir.path(), "disc", {40, 5}));
    ASSERT_EQ(cd.setCommand("Open"), 0);
    ASSERT_EQ(cd.setCommand("Play"), 0);
    const std::size_t total = 45 * kFramesPerSector;
    const std::vector<float> out = RenderFromDisc(engine, *sink.voice(), cd, total + 1);
    ASSERT_EQ(out.size(), 2 * total);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const bool first = i < 2 * 40 * kFramesPerSector;
        const std::int64_t index = static_cast<std::int64_t>(first ? i : i - 2 * 40 * kFramesPerSector);
        ASSERT_EQ(out[i], asFloat(CdSample(first ? 1 : 2, index))) << "sample " << i;
    }
    ASSERT_TRUE(cd.waitForReader(20000));
    EXPECT_EQ(cd.Mode(), ModeStopped);
    EXPECT_EQ(engine.underruns(), 0u);
}

TEST_F(CdEngineTest, PauseSilencesAtOnceAndPlayGoesOnWhereTheListenerWas) {
    cd.setDrive(MakeCdImage(dir.path(), "disc", {60, 60}));
    ASSERT_EQ(cd.setCommand("Open"), 0);
    const std::int32_t discStart = cd.position();
    ASSERT_EQ(cd.setCommand("Play"), 0);
    const std::size_t heard = 20000; // frames, 34 sectors and a bit; the reader is further on
    ASSERT_EQ(RenderFromDisc(engine, *sink.voice(), cd, heard).size(), 2 * heard);

    ASSERT_EQ(cd.setCommand("Pause"), 0);
    EXPECT_EQ(sink.voice()->queuedFrames(), 0u);
    std::vector<float> after(2 * audio::kPeriodFrames, 1.0f);
    engine.render(after);
    for (float s : after)
        ASSERT_EQ(s, 0.0f);
    // The disc waits at the sector being heard, or the one before: nothing heard is skipped.
    const std::int32_t sector = cd.position() - discStart;
    EXPECT_LE(std::size_t(sector) * kFramesPerSector, heard);
    EXPECT_GT(std::size_t(sector + 2) * kFramesPerSector, heard);

    ASSERT_EQ(cd.setCommand("Play"), 0);
    const std::vector<float> resumed = RenderFromDisc(engine, *sink.voice(), cd, 10);
    ASSERT_EQ(resumed.size(), 20u);
    for (std::size_t i = 0; i < resumed.size(); ++i)
        ASSERT_EQ(resumed[i],
                  asFloat(CdSample(1, std::int64_t(sector) * 2 * kFramesPerSector + std::int64_t(i))));

    // Stop silences too; the next Play starts on a clean queue.
    ASSERT_EQ(cd.setCommand("Stop"), 0);
    EXPECT_EQ(sink.voice()->queuedFrames(), 0u);
    engine.render(after);
    for (float s : after)
        ASSERT_EQ(s, 0.0f);
    cd.setCommand("Close");
}

// Sectors that cannot be read: a few in the middle of the first track (the reader fails them), or
// the whole end of the disc (the .bin cut short once the disc is open, so libcdio's reads fail).
// The render holds silence exactly where they are and each tone exactly elsewhere, the disc plays
// to its end, and the device stops there.
TEST_F(CdEngineTest, UnreadableSectorsSoundAsSilenceAndTheDiscPlaysOn) {
    const testing::CdContent tones = CdTones({441, 882});
    const struct {
        const char* name;
        std::int32_t badFrom; // sectors
        std::int32_t badTo;
        bool cutBin; // the .bin cut at badFrom; else the reader fails badFrom..badTo-1
    } cases[] = {{"failing", 10, 15, false}, {"cut", 20, 40, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto gate = ReadGate::Make();
        if (!c.cutBin)
            gate->fail(c.badFrom, c.badTo);
        cd.setSectorReaders(gate->readers());
        cd.setDrive(MakeCdImage(dir.path(), c.name, {30, 10}, true, tones));
        ASSERT_EQ(cd.setCommand("Open"), 0);
        if (c.cutBin) {
            ASSERT_TRUE(QFile::resize(dir.path() + "/" + c.name + ".bin", c.badFrom * kCdSectorBytes));
        }
        ASSERT_EQ(cd.setCommand("Play"), 0);
        const std::size_t total = 40 * kFramesPerSector;
        const std::vector<float> out = RenderFromDisc(engine, *sink.voice(), cd, total + 1);
        ASSERT_EQ(out.size(), 2 * total);
        for (std::size_t i = 0; i < out.size(); ++i) {
            const auto sector = static_cast<std::int32_t>(i / (2 * kFramesPerSector));
            const int track = sector < 30 ? 1 : 2;
            const std::int64_t index =
                static_cast<std::int64_t>(i) - (track == 1 ? 0 : 2 * 30 * kFramesPerSector);
            const float want = sector >= c.badFrom && sector < c.badTo ? 0.0f : asFloat(tones(track, index));
            ASSERT_EQ(out[i], want) << "sample " << i << " (sector " << sector << ")";
        }
        ASSERT_TRUE(cd.waitForReader(20000));
        EXPECT_EQ(cd.Mode(), ModeStopped);
        EXPECT_EQ(cd.Track(), 1);
        cd.setCommand("Close");
    }
}

// An image whose .bin holds the cue's text and a zero byte before its sectors (once seen to hold
// the reader in the reading library's retries for minutes): the disc plays what the file holds, every sector
// of it, to the end.
TEST_F(CdEngineTest, AnImageWithItsSectorsOffTheirPlacePlaysWhatItHolds) {
    const QString cue = MakeCdImage(dir.path(), "shifted", {20, 10}, true, CdSample, true);
    QFile bin(dir.path() + "/shifted.bin");
    ASSERT_TRUE(bin.open(QIODevice::ReadOnly));
    const QByteArray bytes = bin.readAll();
    cd.setDrive(cue);
    ASSERT_EQ(cd.setCommand("Open"), 0);
    ASSERT_EQ(cd.setCommand("Play"), 0);
    const std::size_t total = 30 * kFramesPerSector; // the cue's few bytes make no whole sector more
    const std::vector<float> out = RenderFromDisc(engine, *sink.voice(), cd, total + 1);
    ASSERT_EQ(out.size(), 2 * total);
    const auto* held = reinterpret_cast<const std::int16_t*>(bytes.constData());
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], asFloat(held[i])) << "sample " << i;
    ASSERT_TRUE(cd.waitForReader(20000));
    EXPECT_EQ(cd.Mode(), ModeStopped);
}

} // namespace
} // namespace kelvane::cdaudio
