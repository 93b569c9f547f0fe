// The capture control's rules and its recording path over devices the test feeds: LAME's bit-rate
// rule, the settings it refuses, every WMA profile and output kind encoded and decoded back, a
// device that vanishes mid-recording, input pins from the device's mixer, starts that fail, and
// the waveform window's place and traces.
#include "capture_fakes.h"
#include "platform/audiocapture/audio_capture.h"
#include "platform/audiocapture/file_encoder.h"
#include "platform/audiocapture/waveform_window.h"
#include "support/decoded_file.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace kelvane;
using namespace kelvane::audiocapture;

namespace {

// Returns interleaved samples with the same sine on every channel, for floor(seconds * rate)
// frames; 1.0 s at 44100 Hz in stereo is 88200 floats.
std::vector<float> Tone(int rate, int channels, double seconds, double hz, double amplitude) {
    std::vector<float> out(std::size_t(seconds * rate) * std::size_t(channels));
    for (std::size_t f = 0; f < out.size() / std::size_t(channels); ++f)
        for (int c = 0; c < channels; ++c)
            out[f * std::size_t(channels) + std::size_t(c)] =
                float(amplitude * std::sin(2 * std::numbers::pi * hz * double(f) / rate));
    return out;
}

// Stereo 44100 Hz scaled by 32767 and rounded, so an amplitude of 0.5 peaks near ±16384.
std::vector<std::int16_t> Tone16(double seconds, double hz, double amplitude) {
    const auto f = Tone(44100, 2, seconds, hz, amplitude);
    std::vector<std::int16_t> out(f.size());
    for (std::size_t i = 0; i < f.size(); ++i)
        out[i] = std::int16_t(std::nearbyint(f[i] * 32767.0));
    return out;
}

// At 44100 Hz every rate below 32 becomes 32 and 144 drops to 128. At 22050 Hz 8, 40 and 144 stay
// as given, while 192 and 320 fall to 160.
TEST(CaptureFormats, Mp3BitRatesBecomeTheNearestLameHas) {
    struct Case {
        int kbps, rate, expected;
    } cases[] = {{8, 44100, 32},    {16, 44100, 32},   {24, 44100, 32},   {144, 44100, 128},
                 {320, 44100, 320}, {224, 44100, 224}, {8, 22050, 8},     {144, 22050, 144},
                 {160, 22050, 160}, {192, 22050, 160}, {320, 22050, 160}, {40, 22050, 40}};
    for (const Case& c : cases)
        EXPECT_EQ(NearestMp3BitRate(c.kbps, c.rate), c.expected) << c.kbps << " kbps at " << c.rate;
}

// Each case breaks one field and leaves the rest at their defaults. OutputFor must both return
// nothing and give a non-empty reason.
TEST(CaptureFormats, RefusesWhatNoEncoderTakes) {
    struct Case {
        const char* what;
        CaptureSettings settings;
    } cases[] = {
        {"WAV 3 channels", {.format = OutputFormat::WAV, .wavChannels = 3}},
        {"WAV 48000 Hz", {.format = OutputFormat::WAV, .wavSampleRate = 48000}},
        {"WAV 7999 Hz", {.format = OutputFormat::WAV, .wavSampleRate = 7999}},
        {"WAV 3 bytes", {.format = OutputFormat::WAV, .wavSampleSize = 3}},
        {"WMA profile -1", {.format = OutputFormat::WMA, .wmaProfile = -1}},
        {"WMA profile past the list", {.format = OutputFormat::WMA, .wmaProfile = 99}},
        {"MP3 48000 Hz", {.format = OutputFormat::MP3, .mp3SampleRate = 48000}},
        {"MP3 0 kbps", {.format = OutputFormat::MP3, .mp3BitRate = 0}},
        {"MP3 3 channels", {.format = OutputFormat::MP3, .mp3Channels = 3}},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(OutputFor(c.settings, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
    // A valid request may pass a null error pointer. The kbps value is snapped, 144 to 128 at
    // 44100 Hz, and stored in bits per second.
    const auto mp3 =
        OutputFor({.format = OutputFormat::MP3, .mp3BitRate = 144, .mp3SampleRate = 44100}, nullptr);
    ASSERT_TRUE(mp3);
    EXPECT_EQ(mp3->bitRate, 128000);
}

// Every output kind the control offers, written by the encoder and read back: its codec, rate,
// channels, bit rate, length and level.
TEST(FileEncoder, EveryOutputDecodesAsWritten) {
    QTemporaryDir dir;
    // The WAV entries carry bit rate 0, so the bit-rate check below is skipped for them. Each WMA
    // profile is added after these four.
    std::vector<std::pair<QString, OutputSpec>> outputs = {
        {"wav8.wav", {OutputFormat::WAV, 8000, 1, 1, 0}},
        {"wav16.wav", {OutputFormat::WAV, 11025, 2, 2, 0}},
        {"mp3a.mp3", {OutputFormat::MP3, 44100, 2, 2, 192000}},
        {"mp3b.mp3", {OutputFormat::MP3, 22050, 1, 2, 8000}},
    };
    int n = 0;
    for (const WmaProfile& p : WmaProfiles())
        outputs.push_back({QStringLiteral("wma%1.wma").arg(n++),
                           {OutputFormat::WMA, p.sampleRate, p.channels, 2, p.bitRate}});
    for (const auto& [name, spec] : outputs) {
        SCOPED_TRACE(name.toStdString());
        const QString path = dir.filePath(name);
        QString error;
        // The input is always 44100 Hz, so outputs at 8000, 11025 or 22050 Hz only pass if the
        // encoder converts the rate.
        auto encoder = FileEncoder::Open(path, spec, 44100, &error);
        ASSERT_TRUE(encoder) << error.toStdString();
        const auto tone = Tone(44100, spec.channels, 1.0, 440, 0.5);
        // Blocks of 1000 frames, with the remainder last: 44100 frames give 44 full blocks and one
        // of 100.
        for (std::size_t at = 0; at < tone.size(); at += std::size_t(1000 * spec.channels)) // uneven blocks
            ASSERT_TRUE(encoder->Write(tone.data() + at,
                                       int(std::min<std::size_t>(1000, (tone.size() - at) / spec.channels)),
                                       &error));
        ASSERT_TRUE(encoder->Finish(&error)) << error.toStdString();
        const auto file = kelvane::testing::DecodeFile(path);
        ASSERT_TRUE(file.ok) << file.error.toStdString();
        EXPECT_EQ(file.sampleRate, spec.sampleRate);
        EXPECT_EQ(file.channels, spec.channels);
        if (spec.bitRate) {
            EXPECT_NEAR(double(file.bitRate), spec.bitRate, 0.05 * spec.bitRate);
        }
        EXPECT_NEAR(file.seconds(), 1.0, 0.05);
        const long long f = file.frames();
        // The RMS of the middle half of channel 0 is compared with a sine's RMS, 0.5 / √2 ≈ 0.354,
        // in dB within ±1 dB, leaving out the file's edges.
        EXPECT_NEAR(20 * std::log10(file.rms(0, f / 4, 3 * f / 4) / (0.5 / std::sqrt(2.0))), 0.0, 1.0);
    }
}

// make() replaces any previous capture with a new one over the fed devices and shared mixers, set
// to WAV, device 0 and volume 1. The engine opens no device of its own.
struct FedCapture : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    AudioCapture& make() {
        capture = std::make_unique<AudioCapture>(engine, AudioCaptureServices{&devices, &mixers});
        capture->setOutputFormat(OutputFormat::WAV);
        capture->setAudioDevice(0);
        capture->setVolume(1.0);
        return *capture;
    }
    QTemporaryDir dir;
    audio::Engine engine{audio::Engine::Options{.openDevice = false}};
    kelvane::testing::FedDevices devices;
    kelvane::testing::SharedMixers mixers;
    std::unique_ptr<AudioCapture> capture;
};

// vanish stays true, so once the 0.75 s are read the stream reports its device lost.
TEST_F(FedCapture, AVanishedDeviceEndsTheRecordingAndKeepsWhatCame) {
    devices.samples = Tone16(0.75, 440, 0.5);
    AudioCapture& c = make();
    c.setOutputFile(path("test.wav"));
    QSignalSpy ended(&c, &AudioCaptureControl::RecordingEnded);
    ASSERT_TRUE(c.StartRecord()) << c.LastError().toStdString();
    ASSERT_TRUE(ended.wait(20000));
    EXPECT_EQ(ended.first().first().toString(), QStringLiteral("the recording device is gone"));
    EXPECT_EQ(c.State(), RecordState::Idle);
    const auto file = kelvane::testing::DecodeFile(path("test.wav"));
    ASSERT_TRUE(file.ok);
    // 0.75 s × 44100 Hz = 33075 frames.
    EXPECT_EQ(file.frames(), 33075); // every frame that came, and nothing after it
    EXPECT_DOUBLE_EQ(c.RecordedSeconds(), 0.75);
    c.StopRecord(); // already idle: nothing happens
    EXPECT_EQ(c.State(), RecordState::Idle);
}

TEST_F(FedCapture, PinsAreTheMixersCaptureSources) {
    mixers.mixer.sources = {{"Mic", kelvane::mixer::kComponentSrcMicrophone, 1, {0}},
                            {"Line", kelvane::mixer::kComponentSrcLine, 2, {0, 0}},
                            {"CD", kelvane::mixer::kComponentSrcCompactDisc, 2, {0, 0}}};
    mixers.mixer.mux = {0, 0, 1}; // the last item is the first line: "Mic" records
    // Device 1 has no mixer, because SharedMixers opens one only for index 0, so its pins fall
    // back to a single default entry.
    devices.names << QStringLiteral("Monitor of Speakers");
    // Without vanishing, the recording runs until StopRecord.
    devices.vanish = false;
    AudioCapture& c = make();
    c.ChooseDevice(0);
    std::vector<QString> names;
    for (const InputPin& p : c.InputPins())
        names.push_back(p.Name);
    EXPECT_EQ(names, (std::vector<QString>{"Mic", "Line", "CD"}));
    c.ChooseDevice(1);
    ASSERT_EQ(c.InputPins().size(), 1u);
    EXPECT_EQ(c.InputPins()[0].Name, QStringLiteral("Default input"));
    c.ChooseDevice(-1);
    EXPECT_TRUE(c.InputPins().empty());

    c.setOutputFile(path("test.wav"));
    c.setInputPin(2); // "CD": the multiplexer's first item
    ASSERT_TRUE(c.StartRecord());
    c.StopRecord();
    // Choosing an item sets it to 1 and clears the others, and the setting stays after the
    // recording stops.
    EXPECT_EQ(mixers.mixer.mux, (std::vector<std::int32_t>{1, 0, 0}));
    c.setInputPin(-1); // no pin chosen: the source stays as it is
    ASSERT_TRUE(c.StartRecord());
    c.StopRecord();
    EXPECT_EQ(mixers.mixer.mux, (std::vector<std::int32_t>{1, 0, 0}));
}

// Each case builds a fresh capture and a clean refusal, so one case's settings cannot leak into
// the next. No case may leave a file behind.
TEST_F(FedCapture, AStartThatCannotRecordSaysWhyAndStaysIdle) {
    struct Case {
        const char* what;
        std::function<void(AudioCapture&)> setUp;
    } cases[] = {
        {"no device",
         [](AudioCapture& c) {
             c.setAudioDevice(-1);
         }},
        {"a device past the list",
         [](AudioCapture& c) {
             c.setAudioDevice(5);
         }},
        {"a device that will not open",
         [this](AudioCapture&) {
             devices.refuse = "the device is busy";
         }},
        {"no output file",
         [](AudioCapture& c) {
             c.setOutputFile({});
         }},
        {"a folder that is not there",
         [this](AudioCapture& c) {
             c.setOutputFile(path("none/test.wav"));
         }},
        {"an MP3 rate LAME lacks",
         [](AudioCapture& c) {
             c.setOutputFormat(OutputFormat::MP3);
             c.setMP3SampleRate(11025);
         }},
        {"no WMA profile",
         [](AudioCapture& c) {
             c.setOutputFormat(OutputFormat::WMA);
             c.setWMAProfile(-1);
         }},
    };
    for (const Case& k : cases) {
        devices.refuse.clear();
        AudioCapture& c = make();
        c.setOutputFile(path("test.wav"));
        k.setUp(c);
        EXPECT_FALSE(c.StartRecord()) << k.what;
        EXPECT_FALSE(c.LastError().isEmpty()) << k.what;
        EXPECT_EQ(c.State(), RecordState::Idle) << k.what;
        EXPECT_FALSE(QFile::exists(path("test.wav"))) << k.what;
    }
}

// Before any start, pause and resume change nothing. While recording, resume is a no-op and pause
// and resume toggle the state.
TEST_F(FedCapture, PauseAndResumeOnlyActWhileRecording) {
    devices.vanish = false;
    AudioCapture& c = make();
    c.PauseRecord();
    c.ResumeRecord();
    EXPECT_EQ(c.State(), RecordState::Idle);
    c.setOutputFile(path("test.wav"));
    ASSERT_TRUE(c.StartRecord());
    EXPECT_FALSE(c.StartRecord()); // one recording at a time
    c.ResumeRecord();
    EXPECT_EQ(c.State(), RecordState::Recording);
    c.PauseRecord();
    EXPECT_EQ(c.State(), RecordState::Paused);
    c.ResumeRecord();
    EXPECT_EQ(c.State(), RecordState::Recording);
    c.StopRecord();
    EXPECT_EQ(c.State(), RecordState::Idle);
    EXPECT_TRUE(kelvane::testing::DecodeFile(path("test.wav")).ok);
}

// The window the recording window asks for: a child at 418, 0, 400 x 300 with the left channel's
// trace 50 pixels above the middle and the right one 50 below, drawn from what was recorded.
TEST_F(FedCapture, TheWaveformWindowShowsTheRecordedTraces) {
    // Left channel a full-scale square wave of 100-frame periods, right channel silent.
    devices.samples.assign(2 * 44100, 0);
    // Left samples switch sign every 50 frames, giving a 100-frame period; the right samples stay
    // 0.
    for (std::size_t f = 0; f < 44100; ++f)
        devices.samples[2 * f] = (f / 50) % 2 ? 32767 : -32767;
    devices.vanish = false;
    QWidget parent;
    parent.resize(830, 400);
    AudioCapture& c = make();
    c.setOutputFile(path("test.wav"));
    c.setWaveformShown(1);
    c.SetWaveformCaption("My Wave Window");
    c.SetParentWindow(&parent);
    c.SetWaveformPopup(false);
    c.SetWaveformPlaceOrigin(1);
    c.SetWaveformPlace(418, 0, 400, 300);
    // Colours are given as 0x00BBGGRR, so 0x00400000 is blue 0x40, the QColor(0, 0, 0x40) counted
    // below.
    c.SetChannelColor(0, 0x0000FF00); // green
    c.SetChannelColor(1, 0x000000FF); // red
    c.SetWaveformBackColor(0x00400000);
    ASSERT_TRUE(c.StartRecord());
    c.SetChannelOffset(0, -50);
    c.SetChannelOffset(1, 50);
    WaveformWindow* w = c.Waveform();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->parentWidget(), &parent);
    EXPECT_FALSE(w->isWindow());
    EXPECT_EQ(w->geometry(), QRect(418, 0, 400, 300));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("My Wave Window"));
    EXPECT_FALSE(w->isHidden());
    // Spins the event loop until half a second is recorded, so the window has had traces to draw.
    while (c.RecordedSeconds() < 0.5)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const QImage image = w->grab().toImage();
    // Counts the pixels in one row that exactly match the colour.
    const auto count = [&](int row, const QColor& color) {
        int n = 0;
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, row) == color;
        return n;
    };
    // The square wave's crests lie a quarter of the height (75 px) either side of row 100, each
    // for about half the columns; the silent right channel is one line along row 200.
    EXPECT_GT(count(25, QColor(0, 255, 0)), 150);
    EXPECT_GT(count(175, QColor(0, 255, 0)), 150);
    EXPECT_EQ(count(200, QColor(255, 0, 0)), 400);
    EXPECT_EQ(count(250, QColor(0, 0, 0x40)), 400);
    c.StopRecord();
    // Stopping hides the embedded window, while Waveform() still returns it.
    EXPECT_TRUE(w->isHidden());

    // With popup set, the next start gives a top-level window instead of a child of the parent.
    c.SetWaveformPopup(true);
    ASSERT_TRUE(c.StartRecord());
    ASSERT_NE(c.Waveform(), nullptr);
    EXPECT_TRUE(c.Waveform()->isWindow());
    c.StopRecord();
}

} // namespace
