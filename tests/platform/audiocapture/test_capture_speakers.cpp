// "Record what the speakers play": the engine renders a mix offline while the control records its
// master listener's copy; the file holds that mix sample for sample (16-bit WAV at the engine's
// rate, volume 1), from the first period after the start to the last before the stop.
#include "audio/engine.h"
#include "platform/audiocapture/audio_capture.h"
#include "support/audio_fixtures.h"
#include "support/decoded_file.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace kelvane;
using namespace kelvane::audiocapture;

namespace {

TEST(SpeakerCapture, TheFileHoldsTheMixSampleForSample) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Two voices, so that the file is the mix and not one of them: a tone, and noise panned left.
    const QString a = dir.filePath("a.wav"), b = dir.filePath("b.wav");
    ASSERT_TRUE(kelvane::testing::writeSineWav(a, {.seconds = 3, .frequency = 523, .amplitude = 0.4}));
    ASSERT_TRUE(kelvane::testing::writeWav(
        b, 3, [](long long f, int) { return 0.3 * std::sin(double(f) * double(f) * 1e-7); }));
    audio::Engine engine(audio::Engine::Options{.openDevice = false});
    audio::Voice* va = engine.createVoice("a");
    audio::Voice* vb = engine.createVoice("b");
    ASSERT_TRUE(va->open(a));
    ASSERT_TRUE(vb->open(b));
    vb->setPan(-0.5);
    va->play();
    vb->play();
    std::vector<float> period(2 * audio::kPeriodFrames);
    for (int i = 0; i < 20; ++i)
        engine.render(period); // before the start: not recorded

    AudioCapture capture(engine);
    capture.setCaptureSpeaker(true);
    capture.setAudioDevice(-1); // no device is needed for the speakers
    capture.setOutputFormat(OutputFormat::WAV);
    capture.setWAVSampleRate(44100);
    capture.setWAVChannels(2);
    capture.setWAVSampleSize(2);
    capture.setVolume(1.0);
    capture.setOutputFile(dir.filePath("test.wav"));
    ASSERT_TRUE(capture.StartRecord()) << capture.LastError().toStdString();
    std::vector<float> mix;
    for (int i = 0; i < 200; ++i) { // 1.16 s, within the feed's four seconds
        engine.render(period);
        mix.insert(mix.end(), period.begin(), period.end());
    }
    capture.StopRecord();
    engine.render(period); // after the stop: not recorded

    const auto file = kelvane::testing::DecodeFile(dir.filePath("test.wav"));
    ASSERT_TRUE(file.ok);
    ASSERT_EQ(file.sampleRate, 44100);
    ASSERT_EQ(file.channels, 2);
    ASSERT_EQ(file.samples.size(), mix.size());
    // 16-bit samples are the mix's float samples times 32768, rounded to the nearest and clipped.
    std::size_t differ = 0;
    for (std::size_t i = 0; i < mix.size(); ++i) {
        const long expected = std::clamp(std::lrint(mix[i] * 32768.0f), -32768L, 32767L);
        differ += std::lrint(file.samples[i] * 32768.0f) != expected;
    }
    EXPECT_EQ(differ, 0u);
    EXPECT_GT(file.rms(1, 0, file.frames()), 0.1); // a mix, not silence
    EXPECT_EQ(capture.LostSeconds(), 0.0);
}

} // namespace
