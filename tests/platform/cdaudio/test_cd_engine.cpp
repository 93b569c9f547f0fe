// The CD sounding through the audio engine: a cue/bin image read by the CD device into the engine's
// stream voice comes out of the offline render sample for sample, and pausing or stopping the disc
// silences it at once.
#include "audio/engine.h"
#include "platform/cdaudio/cd_device.h"
#include "platform/cdaudio/cd_image.h"
#include "platform/cdaudio/cd_render.h"
#include "platform/cdaudio/engine_sink.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kelvane::cdaudio {
namespace {

using kelvane::testing::CdSample;
using kelvane::testing::MakeCdImage;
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

} // namespace
} // namespace kelvane::cdaudio
