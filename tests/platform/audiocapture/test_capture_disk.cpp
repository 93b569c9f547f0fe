// Recording from a real capture device: SDL's "disk" driver, which reads its input from a raw file
// the test writes, through the engine's capture stream into the control. Each output is decoded
// back: its rate and channels, the tone's length and level. Pausing leaves its span out, and the
// pitch shift moves a tone up by its semitones.
#include "audio/engine.h"
#include "platform/audiocapture/audio_capture.h"
#include "support/decoded_file.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

using namespace kelvane;
using namespace kelvane::audiocapture;

namespace {

constexpr double kToneSeconds = 1.5;
constexpr double kAmplitude = 0.5;

class DiskCapture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The driver is chosen when SDL's audio starts, which each capture device's opening does.
        qputenv("SDL_AUDIODRIVER", "disk");
        qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(dir.filePath("out.raw")));
        // 1024 frames each 12 ms, about twice real time: the control's four-second ring then holds two
        // seconds of a busy machine keeping the encoder thread from its core.
        qputenv("SDL_DISKAUDIODELAY", "12");
    }
    void TearDown() override { qputenv("SDL_AUDIODRIVER", "dummy"); }

    // The raw input: 44100 Hz, signed 16-bit stereo; the driver gives silence after its end.
    void writeInput(const std::vector<std::int16_t>& samples) {
        const QString input = dir.filePath("in.raw");
        QFile file(input);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(samples.data()), qint64(samples.size() * 2));
        file.close();
        qputenv("SDL_DISKAUDIOFILEIN", QFile::encodeName(input));
    }
    static std::vector<std::int16_t> tone(double seconds, double hz) {
        std::vector<std::int16_t> s(2 * std::size_t(seconds * 44100));
        for (std::size_t f = 0; f < s.size() / 2; ++f)
            s[2 * f] = s[2 * f + 1] = std::int16_t(
                std::nearbyint(32767 * kAmplitude * std::sin(2 * std::numbers::pi * hz * double(f) / 44100)));
        return s;
    }
    std::unique_ptr<AudioCapture> make() {
        auto c = std::make_unique<AudioCapture>(engine);
        EXPECT_EQ(c->AudioDevices().size(), 1);
        c->setAudioDevice(0);
        c->setOutputFile(dir.filePath("test"));
        return c;
    }
    // Lets the device deliver until the control has written `seconds` of sound.
    static void recordUntil(AudioCapture& c, double seconds) {
        const QDeadlineTimer deadline(60000);
        while (c.RecordedSeconds() < seconds && !deadline.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_GE(c.RecordedSeconds(), seconds);
    }

    QTemporaryDir dir;
    audio::Engine engine{audio::Engine::Options{.openDevice = false}};
};

struct Output {
    const char* what;
    std::function<void(AudioCapture&)> set;
    int rate, channels;
    double volume;
};

TEST_F(DiskCapture, EachOutputHoldsTheInputAtItsRateAndLevel) {
    writeInput(tone(kToneSeconds, 441));
    const Output outputs[] = {
        {"WAV 8 bit mono 8000 Hz",
         [](AudioCapture& c) {
             c.setOutputFormat(OutputFormat::WAV);
             c.setWAVChannels(1);
             c.setWAVSampleSize(1);
             c.setWAVSampleRate(8000);
         },
         8000, 1, 1.0},
        {"WAV 16 bit stereo 44100 Hz",
         [](AudioCapture& c) {
             c.setOutputFormat(OutputFormat::WAV);
             c.setWAVChannels(2);
             c.setWAVSampleSize(2);
             c.setWAVSampleRate(44100);
         },
         44100, 2, 0.3},
        {"WMA 128 kbps, 44 kHz, stereo",
         [](AudioCapture& c) {
             c.setOutputFormat(OutputFormat::WMA);
             c.setWMAProfile(int(c.WMAProfiles().indexOf("WMA 128 kbps, 44 kHz, stereo")));
         },
         44100, 2, 0.7},
        {"WMA 24 kbps, 22 kHz, mono",
         [](AudioCapture& c) {
             c.setOutputFormat(OutputFormat::WMA);
             c.setWMAProfile(int(c.WMAProfiles().indexOf("WMA 24 kbps, 22 kHz, mono")));
         },
         22050, 1, 1.0},
        {"MP3 192 kbps stereo 44100 Hz",
         [](AudioCapture& c) {
             c.setOutputFormat(OutputFormat::MP3);
             c.setMP3BitRate(192);
             c.setMP3SampleRate(44100);
             c.setMP3Channels(2);
         },
         44100, 2, 0.5},
        {"MP3 32 kbps mono 22050 Hz",
         [](AudioCapture& c) {
             c.setOutputFormat(OutputFormat::MP3);
             c.setMP3BitRate(32);
             c.setMP3SampleRate(22050);
             c.setMP3Channels(1);
         },
         22050, 1, 1.0},
    };
    for (const Output& o : outputs) {
        SCOPED_TRACE(o.what);
        auto c = make();
        o.set(*c);
        c->setVolume(o.volume);
        ASSERT_TRUE(c->StartRecord()) << c->LastError().toStdString();
        recordUntil(*c, kToneSeconds + 0.5);
        c->StopRecord();
        EXPECT_EQ(c->LostSeconds(), 0.0);
        const auto file = kelvane::testing::DecodeFile(dir.filePath("test"));
        ASSERT_TRUE(file.ok) << file.error.toStdString();
        EXPECT_EQ(file.sampleRate, o.rate);
        EXPECT_EQ(file.channels, o.channels);
        EXPECT_NEAR(file.seconds(), c->RecordedSeconds(), 0.05);
        const double expected = kAmplitude * o.volume / std::sqrt(2.0);
        const auto [from, to] = file.loudSpan(0, expected / 2);
        ASSERT_GE(from, 0);
        EXPECT_NEAR(double(to - from) / o.rate, kToneSeconds, 0.05);
        const long long margin = o.rate / 5;
        EXPECT_NEAR(20 * std::log10(file.rms(0, from + margin, to - margin) / expected), 0.0, 1.0);
        if (o.channels == 2) {
            EXPECT_NEAR(20 * std::log10(file.rms(1, from + margin, to - margin) / expected), 0.0, 1.0);
        }
    }
}

// The input numbers its frames (the left sample the low 15 bits, the right one the rest), so the
// file shows exactly which frames it holds: a first run from frame 0, then, after the pause, a
// second run that carries on where the device had got to.
TEST_F(DiskCapture, PauseLeavesItsSpanOut) {
    std::vector<std::int16_t> numbered(2 * 441000);
    for (std::size_t f = 0; f < numbered.size() / 2; ++f) {
        numbered[2 * f] = std::int16_t(f & 0x7fff);
        numbered[2 * f + 1] = std::int16_t(f >> 15);
    }
    writeInput(numbered);
    auto c = make();
    c->setOutputFormat(OutputFormat::WAV);
    c->setWAVSampleRate(44100);
    c->setVolume(1.0);
    ASSERT_TRUE(c->StartRecord());
    recordUntil(*c, 0.5);
    c->PauseRecord();
    const double before = c->RecordedSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // at least 0.2 s of input goes by
    EXPECT_LT(c->RecordedSeconds() - before, 0.03);              // what was on its way when the pause came
    c->ResumeRecord();
    recordUntil(*c, 1.0);
    c->StopRecord();

    const auto file = kelvane::testing::DecodeFile(dir.filePath("test"));
    ASSERT_TRUE(file.ok);
    std::vector<long long> index(std::size_t(file.frames()));
    for (std::size_t f = 0; f < index.size(); ++f)
        index[f] =
            std::lround(file.samples[2 * f] * 32768) + (std::lround(file.samples[2 * f + 1] * 32768) << 15);
    ASSERT_FALSE(index.empty());
    EXPECT_EQ(index[0], 0);
    std::vector<std::pair<std::size_t, long long>> jumps;
    for (std::size_t f = 1; f < index.size(); ++f)
        if (index[f] != index[f - 1] + 1)
            jumps.push_back({f, index[f] - index[f - 1] - 1});
    ASSERT_EQ(jumps.size(), 1u);
    EXPECT_GE(double(jumps[0].first) / 44100, 0.5);
    EXPECT_GE(double(jumps[0].second) / 44100, 0.2); // the span left out
}

TEST_F(DiskCapture, PitchUpTwelveSemitonesDoublesATone) {
    writeInput(tone(3.0, 440));
    auto c = make();
    c->setOutputFormat(OutputFormat::WAV);
    c->setWAVChannels(1);
    c->setVolume(1.0);
    c->setPitchEnabled(1);
    c->setPitch(12);
    ASSERT_TRUE(c->StartRecord());
    recordUntil(*c, 2.5);
    c->StopRecord();
    const auto file = kelvane::testing::DecodeFile(dir.filePath("test"));
    ASSERT_TRUE(file.ok);
    ASSERT_GT(file.frames(), 2 * 44100);
    EXPECT_NEAR(file.peakFrequency(0, 44100, 2 * 44100, 200, 2000, 5), 880, 10);
}

} // namespace
