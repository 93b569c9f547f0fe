// libbass.so as the program opens it: loaded with dlopen from the program folder, every call
// resolved, streams played on voices of a stand-in engine that reports exactly what a test sets.
#include "platform/bass/bass_calls.h"
#include "platform/bass/bass_utils.h"
#include "platform/bass/fake_engine_link.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

using namespace kelvane;
using namespace kelvane::bass;

namespace {

// Each test gets a library opened from the program folder with every call resolved, the fake
// engine attached, Init done on the default device, and song.mp3 written in a fresh temporary
// folder.
class BassLibraryTest : public ::testing::Test {
protected:
    // A failed ASSERT ends SetUp there; the engine is attached before Init, which fails with
    // BASS_ERROR_DRIVER without one.
    void SetUp() override {
        QString error;
        library_ = BassLibrary::open(QDir(KELVANE_TEST_PROGRAM_DIR).filePath(kBassLibraryFileName), &error);
        ASSERT_TRUE(library_) << error.toStdString();
        ASSERT_TRUE(library_->resolveAll(&error)) << error.toStdString();
        c_ = library_->calls();
        c_.KelvaneSetEngine(&engine_);
        ASSERT_EQ(c_.Init(-1, 44100, 0, nullptr), 1);
        song_ = dir_.filePath("song.mp3");
        QFile file(song_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not really audio; the stand-in engine only checks that it exists");
    }
    // Skipped when the library never opened; Free runs while the engine is still attached, and the
    // engine is unhooked after.
    void TearDown() override {
        if (library_) {
            c_.Free();
            c_.KelvaneSetEngine(nullptr);
        }
    }
    // A failed load returns 0 and leaves its reason in ErrorGetCode; a nonzero first argument is
    // refused with BASS_ERROR_ILLPARAM.
    HSTREAM load(const QString& path) {
        return c_.StreamCreateFile(0, QFile::encodeName(path).constData(), 0, 0, 0);
    }
    // Voices are numbered in the order the engine made them, so voice(0) belongs to the first
    // loaded stream.
    fakes::FakeVoice& voice(std::size_t i) { return engine_.voices.at(i); }

    std::unique_ptr<BassLibrary> library_;
    BassCalls c_;
    fakes::FakeEngineLink engine_;
    QTemporaryDir dir_;
    QString song_;
};

TEST_F(BassLibraryTest, AnswersVersionOnePointFourAndOneDevice) {
    // Low word 1, high word 4: the value JoinWords(1, 4) gives.
    EXPECT_EQ(c_.GetVersion(), 0x00040001u);
    EXPECT_EQ(BassDeviceName(c_, 0), "Default output");
    EXPECT_EQ(BassDeviceCount(c_), 1);
    EXPECT_EQ(SetEaxPreset(c_, 1), 0); // no reverb in the engine
    EXPECT_EQ(BassErrorText(c_.ErrorGetCode()), "No EAX Support");
    EXPECT_EQ(BassCDID(c_, 0), "");
    EXPECT_EQ(BassMusicName(c_, 1), "");
}

// SetUp already ran Init, so this one fails; after Free no stream loads. Only device 0 exists, and
// a broken output or no engine both give BASS_ERROR_DRIVER.
TEST_F(BassLibraryTest, InitNeedsTheEngineAndItsOutput) {
    EXPECT_EQ(c_.Init(-1, 44100, 0, nullptr), 0);
    EXPECT_EQ(c_.ErrorGetCode(), BASS_ERROR_ALREADY);
    c_.Free();
    EXPECT_EQ(load(song_), 0u);
    EXPECT_EQ(c_.ErrorGetCode(), BASS_ERROR_INIT);
    EXPECT_EQ(c_.Init(5, 44100, 0, nullptr), 0);
    EXPECT_EQ(c_.ErrorGetCode(), BASS_ERROR_DEVICE);
    engine_.outputWorks = false;
    EXPECT_EQ(c_.Init(-1, 44100, 0, nullptr), 0);
    EXPECT_EQ(c_.ErrorGetCode(), BASS_ERROR_DRIVER);
    c_.KelvaneSetEngine(nullptr);
    engine_.outputWorks = true;
    EXPECT_EQ(c_.Init(-1, 44100, 0, nullptr), 0);
    EXPECT_EQ(c_.ErrorGetCode(), BASS_ERROR_DRIVER);
    c_.KelvaneSetEngine(&engine_);
    EXPECT_EQ(c_.Init(0, 44100, 0, nullptr), 1);
}

TEST_F(BassLibraryTest, StreamsPlayPauseLoopAndReuseTheirVoices) {
    const HSTREAM a = load(song_);
    ASSERT_NE(a, 0u);
    EXPECT_EQ(c_.StreamPlay(a, 0, BASS_SAMPLE_LOOP), 1);
    EXPECT_EQ(voice(0).state(), audio::VoiceState::Playing);
    EXPECT_TRUE(voice(0).loop());
    EXPECT_EQ(c_.ChannelPause(a), 1);
    EXPECT_EQ(voice(0).state(), audio::VoiceState::Paused);
    // Pausing a paused channel fails with BASS_ERROR_NOPLAY.
    EXPECT_EQ(c_.ChannelPause(a), 0);
    EXPECT_EQ(c_.ErrorGetCode(), BASS_ERROR_NOPLAY);
    EXPECT_EQ(c_.ChannelResume(a), 1);
    EXPECT_EQ(voice(0).state(), audio::VoiceState::Playing);

    // Stop silences the library's streams; Start brings back the ones it silenced.
    EXPECT_EQ(c_.Stop(), 1);
    EXPECT_EQ(voice(0).state(), audio::VoiceState::Paused);
    EXPECT_EQ(c_.Start(), 1);
    EXPECT_EQ(voice(0).state(), audio::VoiceState::Playing);

    // Freeing closes the voice once and makes the handle unknown to later calls such as
    // StreamPlay.
    c_.StreamFree(a);
    EXPECT_EQ(voice(0).closes, 1);
    EXPECT_EQ(c_.StreamPlay(a, 0, 0), 0);
    EXPECT_EQ(c_.ErrorGetCode(), BASS_ERROR_HANDLE);
    const HSTREAM b = load(song_);
    EXPECT_NE(b, a); // a freed handle is never handed out again
    // b reuses the closed voice: still one voice, now opened twice.
    EXPECT_EQ(engine_.voices.size(), 1u);
    EXPECT_EQ(voice(0).opens, 2);

    // A missing file, an empty file and a nonzero first argument each fail with their own error
    // code.
    EXPECT_EQ(load(dir_.filePath("missing.mp3")), 0u);
    EXPECT_EQ(c_.ErrorGetCode(), BASS_ERROR_FILEOPEN);
    QFile bad(dir_.filePath("x.bad"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.close();
    EXPECT_EQ(load(bad.fileName()), 0u);
    EXPECT_EQ(c_.ErrorGetCode(), BASS_ERROR_FORMAT);
    EXPECT_EQ(c_.StreamCreateFile(1, "x", 0, 0, 0), 0u);
    EXPECT_EQ(c_.ErrorGetCode(), BASS_ERROR_ILLPARAM);
    EXPECT_EQ(engine_.voices.size(), 2u); // the refused loads gave their voice back

    // With two voices allowed, the next load takes the free voice 1 and the one after would need a
    // third, so it fails.
    engine_.maxVoices = 2;
    ASSERT_NE(load(song_), 0u);
    EXPECT_EQ(load(song_), 0u);
    EXPECT_EQ(c_.ErrorGetCode(), BASS_ERROR_NOCHAN);
}

// Volume 0..100 maps to 0..1 (40 gives 0.4) and pan -100..100 to -1..1 (-50 gives -0.5); volume -1
// and pan -101 leave the value as it was.
TEST_F(BassLibraryTest, AttributesMapVolumeAndPanAndLeaveMarkedOnesAlone) {
    const HSTREAM h = load(song_);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(c_.ChannelSetAttributes(h, 0, 40, -101), 1);
    EXPECT_FLOAT_EQ(voice(0).volume(), 0.4f);
    EXPECT_FLOAT_EQ(voice(0).pan(), 0.0f);
    EXPECT_EQ(c_.ChannelSetAttributes(h, -1, -1, -50), 1);
    EXPECT_FLOAT_EQ(voice(0).volume(), 0.4f);
    EXPECT_FLOAT_EQ(voice(0).pan(), -0.5f);
    // Frequency 22050, volume 101 or -2 and pan 101 are each refused, and a refused call leaves
    // the volume at 0.4.
    for (auto [freq, volume, pan] : {std::tuple{22050, 50, 0}, {0, 101, 0}, {0, -2, 0}, {0, 50, 101}}) {
        EXPECT_EQ(c_.ChannelSetAttributes(h, freq, volume, pan), 0);
        EXPECT_EQ(c_.ErrorGetCode(), BASS_ERROR_ILLPARAM);
    }
    EXPECT_FLOAT_EQ(voice(0).volume(), 0.4f);
}

TEST_F(BassLibraryTest, PositionsAreBytesOfSixteenBitStereo) {
    const HSTREAM h = load(song_);
    ASSERT_NE(h, 0u);
    voice(0).lengthSeconds = 180.25;
    EXPECT_EQ(c_.StreamGetLength(h), 180.25 * 44100 * 4);
    EXPECT_FLOAT_EQ(c_.ChannelBytes2Seconds(h, c_.StreamGetLength(h)), 180.25f);
    EXPECT_EQ(c_.ChannelSeconds2Bytes(h, 1.0f), 176400u);
    EXPECT_EQ(c_.ChannelSetPosition(h, 176400 * 90), 1);
    EXPECT_DOUBLE_EQ(voice(0).position(), 90.0);
    EXPECT_EQ(c_.ChannelGetPosition(h), 176400u * 90);
    EXPECT_EQ(c_.ChannelSetPosition(h, 176400 * 200), 1); // past the end: the end
    EXPECT_DOUBLE_EQ(voice(0).position(), 180.25);
    // The error value itself is refused and the position stays at the end.
    EXPECT_EQ(c_.ChannelSetPosition(h, BASS_POSITION_ERROR), 0);
    EXPECT_EQ(c_.ErrorGetCode(), BASS_ERROR_POSITION);
    EXPECT_DOUBLE_EQ(voice(0).position(), 180.25);

    // Handle 0 is no stream: byte results come back as BASS_POSITION_ERROR and seconds as -1, as
    // do conversions of the error value or of negative seconds.
    EXPECT_EQ(c_.ChannelGetPosition(0), BASS_POSITION_ERROR);
    EXPECT_EQ(c_.StreamGetLength(0), BASS_POSITION_ERROR);
    EXPECT_EQ(c_.ChannelBytes2Seconds(0, 0), -1.0f);
    EXPECT_EQ(c_.ChannelBytes2Seconds(h, BASS_POSITION_ERROR), -1.0f);
    EXPECT_EQ(c_.ChannelSeconds2Bytes(h, -1.0f), BASS_POSITION_ERROR);
}

// Too many seconds, infinity and the largest float all clamp to kLargest, while negative numbers
// and NaN are refused.
TEST_F(BassLibraryTest, SecondsOutOfRangeConvertToTheNearestByteCount) {
    const HSTREAM h = load(song_);
    ASSERT_NE(h, 0u);
    constexpr BASS_QWORD kLargest = BASS_POSITION_ERROR - 3; // the last whole frame below the error value
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float seconds;
        BASS_QWORD bytes;
    };
    for (const Case c :
         {Case{1e30f, kLargest}, Case{inf, kLargest}, Case{3.4e38f, kLargest}, Case{0.0f, 0}}) {
        EXPECT_EQ(c_.ChannelSeconds2Bytes(h, c.seconds), c.bytes) << c.seconds;
    }
    for (const float refused : {-1e30f, -inf, nan}) {
        EXPECT_EQ(c_.ChannelSeconds2Bytes(h, refused), BASS_POSITION_ERROR) << refused;
        EXPECT_EQ(c_.ErrorGetCode(), BASS_ERROR_ILLPARAM);
    }
    // A length the engine reports as huge or as no number still converts.
    voice(0).lengthSeconds = 1e300;
    // A length of 1e300 seconds clamps to kLargest bytes and a NaN length reads as 0.
    EXPECT_EQ(c_.StreamGetLength(h), kLargest);
    voice(0).lengthSeconds = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(c_.StreamGetLength(h), 0u);
    // Seeking to the largest place goes to the end.
    voice(0).lengthSeconds = 10.0;
    // kLargest lies far past the 10 second length, so the seek clamps to the end.
    EXPECT_EQ(c_.ChannelSetPosition(h, kLargest), 1);
    EXPECT_DOUBLE_EQ(voice(0).position(), 10.0);
}

// BASS_DATA_FFT512 fills 256 floats and returns 1024, that count times four bytes.
TEST_F(BassLibraryTest, SpectrumOfASineAndOfSilence) {
    const HSTREAM h = load(song_);
    ASSERT_NE(h, 0u);
    std::array<float, 257> spectrum{};
    // Silence: all zeros.
    spectrum.fill(7.0f);
    EXPECT_EQ(c_.ChannelGetData(h, spectrum.data(), BASS_DATA_FFT512), 1024u);
    EXPECT_TRUE(std::all_of(spectrum.begin(), spectrum.begin() + 256, [](float v) { return v == 0.0f; }));
    EXPECT_EQ(spectrum[256], 7.0f); // the read writes 256 floats and nothing more

    // 1 kHz at 44100 Hz lies at bin 11.6 of 512: its peak is in bins 11 and 12.
    voice(0).tap = [](int i) {
        // A 1 kHz sine of amplitude 0.5, so no bin may reach 0.5.
        return 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 1000.0 * i / 44100.0));
    };
    ASSERT_EQ(c_.ChannelGetData(h, spectrum.data(), BASS_DATA_FFT512), 1024u);
    const auto peak = std::max_element(spectrum.begin(), spectrum.begin() + 256) - spectrum.begin();
    EXPECT_TRUE(peak == 11 || peak == 12) << peak;
    // The tone falls between bins 11 and 12, so both carry much of it.
    EXPECT_GT(spectrum[11], 0.15f);
    EXPECT_GT(spectrum[12], 0.15f);
    EXPECT_LT(std::max(spectrum[11], spectrum[12]), 0.5f);
    for (int k = 0; k < 256; ++k) {
        if (k < 9 || k > 14) {
            EXPECT_LT(spectrum[k], 0.01f) << k; // the window keeps the tone out of far bins
        }
    }

    // Failures leave the buffer as it was.
    const auto before = spectrum;
    // Handle 0 and a flags value of 1024 both fail with 0xFFFFFFFF.
    EXPECT_EQ(c_.ChannelGetData(0, spectrum.data(), BASS_DATA_FFT512), 0xFFFFFFFFu);
    EXPECT_EQ(c_.ChannelGetData(h, spectrum.data(), 1024), 0xFFFFFFFFu);
    EXPECT_EQ(spectrum, before);
}

} // namespace
