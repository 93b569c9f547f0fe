// The engine through offline rendering: mixing levels and panning, seeking, looping, the end of a
// stream, exact lengths (VBR mp3 without a header included), MIDI, taps and broken files.
#include "audio/decoder.h"
#include "audio/engine.h"
#include "audio/wakeup.h"
#include "audio_test_helpers.h"
#include "support/audio_fixtures.h"

#include <QFile>
#include <QImage>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <limits>
#include <sched.h>
#include <sys/resource.h>
#include <thread>

extern "C" {
#include <libavformat/avformat.h>
}

using namespace kelvane::audio;
using namespace kelvane::audio::test;
namespace fx = kelvane::testing;

namespace {

Engine::Options offline() {
    Engine::Options o;
    o.openDevice = false;
    return o;
}

// A WAV whose every sample tells its frame number, to check positions to the frame.
fx::Signal ramp() {
    return [](long long frame, int) {
        return static_cast<double>(frame % 1000) / 1000.0;
    };
}
float rampAt(long long frame) {
    return static_cast<float>(std::lrint((frame % 1000) / 1000.0 * 32767) / 32767.0);
}

class EngineTest : public ::testing::Test {
protected:
    QString file(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
    Engine engine{offline()};
};

TEST_F(EngineTest, MixesVoicesAtTheirVolumeAndPan) {
    ASSERT_TRUE(fx::writeSineWav(file("a.wav"), {.seconds = 1.0, .frequency = 440, .amplitude = 0.5}));
    ASSERT_TRUE(fx::writeSineWav(file("b.wav"), {.seconds = 1.0, .frequency = 1000, .amplitude = 0.5}));
    Voice* a = engine.createVoice("a");
    Voice* b = engine.createVoice("b");
    ASSERT_TRUE(a->open(file("a.wav")));
    ASSERT_TRUE(b->open(file("b.wav")));
    const double sineRms = 0.5 / std::sqrt(2.0);

    struct Case {
        float volA, panA, volB, panB;
        double left, right;
    };
    const Case cases[] = {
        {0.5f, -1.0f, 1.0f, 1.0f, 0.5 * sineRms, 1.0 * sineRms}, // one voice per side
        {1.0f, 0.0f, 0.0f, 0.0f, sineRms, sineRms},              // centre: both sides full
        {1.0f, 0.5f, 0.0f, 0.0f, 0.5 * sineRms, sineRms},        // balance right: left at half
        {0.5f, 0.0f, 0.5f, 0.0f, std::hypot(0.5, 0.5) * sineRms,
         std::hypot(0.5, 0.5) * sineRms}, // two tones add
    };
    for (const Case& c : cases) {
        a->setVolume(c.volA);
        a->setPan(c.panA);
        b->setVolume(c.volB);
        b->setPan(c.panB);
        a->seek(0);
        b->seek(0);
        a->play();
        b->play();
        const auto out = renderFrames(engine, 22050);
        EXPECT_NEAR(rms(out, 0), c.left, 0.003) << c.volA << " " << c.panA << " " << c.volB << " " << c.panB;
        EXPECT_NEAR(rms(out, 1), c.right, 0.003) << c.volA << " " << c.panA << " " << c.volB << " " << c.panB;
    }
    EXPECT_EQ(engine.underruns(), 0u);
}

TEST_F(EngineTest, VolumeAndPanAreKeptInRange) {
    Voice* v = engine.createVoice("v");
    v->setVolume(3.0f);
    EXPECT_EQ(v->volume(), 1.0f);
    v->setVolume(-1.0f);
    EXPECT_EQ(v->volume(), 0.0f);
    v->setPan(-7.0f);
    EXPECT_EQ(v->pan(), -1.0f);
    v->setPan(std::nanf(""));
    EXPECT_EQ(v->pan(), 0.0f);
}

TEST_F(EngineTest, SeekLandsOnTheExactFrame) {
    ASSERT_TRUE(fx::writeWav(file("ramp.wav"), 3.0, ramp()));
    Voice* v = engine.createVoice("v");
    ASSERT_TRUE(v->open(file("ramp.wav")));
    v->play();
    renderFrames(engine, 1000);
    for (const double to : {1.5, 0.25, 2.0, 0.0}) {
        v->seek(to);
        EXPECT_DOUBLE_EQ(v->position(), to); // answered at once, before the worker has moved
        const auto out = renderFrames(engine, 300);
        const long long frame = std::llround(to * kSampleRate);
        for (int i = 0; i < 300; i += 37) {
            ASSERT_NEAR(out[2 * i], rampAt(frame + i), 1e-4) << "after seeking to " << to << ", frame " << i;
        }
        EXPECT_EQ(v->positionFrames(), frame + 300);
    }
}

TEST_F(EngineTest, SeekOutOfRangeGoesToTheStartOrTheEnd) {
    ASSERT_TRUE(fx::writeWav(file("ramp.wav"), 1.0, ramp()));
    Voice* v = engine.createVoice("v");
    ASSERT_TRUE(v->open(file("ramp.wav")));
    v->play();
    renderFrames(engine, 1000); // the length is known
    struct Case {
        double to;
        long long frame;
    };
    for (const Case c : {Case{1e300, kSampleRate}, Case{-1e300, 0}, Case{std::nan(""), 0},
                         Case{-std::numeric_limits<double>::infinity(), 0}, Case{1e12, kSampleRate}}) {
        v->seek(c.to);
        EXPECT_EQ(v->positionFrames(), c.frame) << c.to;
    }
}

TEST_F(EngineTest, SeekWhilePausedHoldsThePlaceAndResumesThere) {
    ASSERT_TRUE(fx::writeWav(file("ramp.wav"), 2.0, ramp()));
    Voice* v = engine.createVoice("v");
    ASSERT_TRUE(v->open(file("ramp.wav")));
    v->seek(1.0);
    EXPECT_EQ(v->state(), VoiceState::Paused);
    const auto silent = renderFrames(engine, 512);
    EXPECT_EQ(rms(silent, 0), 0.0);
    EXPECT_EQ(v->positionFrames(), 44100);
    v->play();
    const auto out = renderFrames(engine, 10);
    EXPECT_NEAR(out[2 * 3], rampAt(44103), 1e-4);
}

TEST_F(EngineTest, LoopStartsAgainFromTheBeginning) {
    ASSERT_TRUE(fx::writeWav(file("ramp.wav"), 0.5, ramp()));
    Voice* v = engine.createVoice("v");
    ASSERT_TRUE(v->open(file("ramp.wav")));
    v->setLoop(true);
    v->play();
    const auto out = renderFrames(engine, 50000);
    for (long long f : {22049LL, 22050LL, 22051LL, 44100LL + 17, 49999LL}) {
        EXPECT_NEAR(out[2 * f], rampAt(f % 22050), 1e-4) << "frame " << f;
    }
    EXPECT_EQ(v->state(), VoiceState::Playing);
    EXPECT_EQ(v->positionFrames(), 50000 - 44100);

    // Moved to its very end (a deck's seek to 100 %), it starts again too.
    v->seek(0.5);
    const auto again = renderFrames(engine, 1000);
    EXPECT_EQ(v->state(), VoiceState::Playing);
    EXPECT_NEAR(again[2 * 500], rampAt(500), 1e-4);
    EXPECT_EQ(v->positionFrames(), 1000);
}

TEST_F(EngineTest, EndOfStreamEndsTheVoiceAndFallsSilent) {
    ASSERT_TRUE(fx::writeSineWav(file("s.wav"), {.seconds = 0.5}));
    Voice* v = engine.createVoice("v");
    ASSERT_TRUE(v->open(file("s.wav")));
    v->play();
    const auto out = renderFrames(engine, 44100);
    EXPECT_EQ(v->state(), VoiceState::Ended);
    EXPECT_EQ(v->positionFrames(), 22050);
    EXPECT_EQ(v->durationFrames(), 22050);
    EXPECT_GT(rms(out, 0, 0, 22050), 0.3);
    EXPECT_EQ(rms(out, 0, 22050), 0.0);
    EXPECT_EQ(engine.underruns(), 0u);

    v->play(); // playing an ended voice starts it again
    renderFrames(engine, 1000);
    EXPECT_EQ(v->state(), VoiceState::Playing);
    EXPECT_EQ(v->positionFrames(), 1000);
    v->stop();
    EXPECT_EQ(v->state(), VoiceState::Stopped);
    EXPECT_EQ(v->positionFrames(), 0);
}

// The length that decoding the whole file gives, frame for frame.
long long playedLength(Engine& engine, Voice& v) {
    v.seek(0);
    v.play();
    renderUntilDone(engine, v, 60 * kSampleRate);
    return v.state() == VoiceState::Ended ? v.positionFrames() : -1;
}

double ffmpegEstimate(const QString& path) {
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, QFile::encodeName(path).constData(), nullptr, nullptr) < 0) {
        return -1;
    }
    avformat_find_stream_info(fmt, nullptr);
    const double seconds = fmt->duration == AV_NOPTS_VALUE ? -1 : fmt->duration / double(AV_TIME_BASE);
    avformat_close_input(&fmt);
    return seconds;
}

TEST_F(EngineTest, Mp3LengthIsExactEvenForVbrWithoutHeader) {
    const fx::Tone tone{.seconds = 4.0, .frequency = 440, .amplitude = 0.3, .noiseFrom = 1.0};
    ASSERT_TRUE(fx::encodeMp3(file("vbr.mp3"), tone, fx::Mp3Mode::VbrWithoutXing));
    ASSERT_TRUE(fx::encodeMp3(file("cbr.mp3"), tone, fx::Mp3Mode::Cbr128));
    // The fixture really is the hard case: FFmpeg's own guess from the bit rate is far off.
    EXPECT_GT(std::abs(ffmpegEstimate(file("vbr.mp3")) - 4.0), 0.5);

    for (const QString name : {"vbr.mp3", "cbr.mp3"}) {
        Voice* v = engine.createVoice(name);
        ASSERT_TRUE(v->open(file(name)));
        v->play();
        renderFrames(engine, 256); // the length is known by the time the first frames are
        const long long length = v->durationFrames();
        EXPECT_NEAR(v->duration(), 4.0, 0.06) << name.toStdString();
        EXPECT_EQ(playedLength(engine, *v), length) << name.toStdString();
    }
}

TEST_F(EngineTest, Mp3SeekMatchesPlayingThrough) {
    ASSERT_TRUE(fx::encodeMp3(file("vbr.mp3"), {.seconds = 3.0, .frequency = 300, .noiseFrom = 1.0},
                              fx::Mp3Mode::VbrWithoutXing));
    Voice* v = engine.createVoice("v");
    ASSERT_TRUE(v->open(file("vbr.mp3")));
    v->play();
    const auto through = renderFrames(engine, 3 * kSampleRate - 4096);
    for (const double to : {0.7, 1.9, 0.0}) {
        v->seek(to);
        const auto after = renderFrames(engine, 4096);
        const std::size_t start = static_cast<std::size_t>(std::llround(to * kSampleRate));
        double diff = 0;
        for (std::size_t i = 0; i < 4096; ++i) {
            diff = std::max(diff, double(std::abs(after[2 * i] - through[2 * (start + i)])));
        }
        EXPECT_LT(diff, 0.02) << "seek to " << to;
    }
}

TEST_F(EngineTest, WmaPlays) {
    ASSERT_TRUE(fx::encodeWma(file("t.wma"), {.seconds = 1.0, .frequency = 440, .amplitude = 0.5}));
    Voice* v = engine.createVoice("v");
    ASSERT_TRUE(v->open(file("t.wma")));
    v->play();
    const auto out = renderFrames(engine, 22050);
    EXPECT_NEAR(rms(out, 0, 4096), 0.5 / std::sqrt(2.0), 0.05);
    EXPECT_NEAR(v->duration(), 1.0, 0.1);
    renderUntilDone(engine, *v, 5 * kSampleRate);
    EXPECT_EQ(v->state(), VoiceState::Ended);
}

TEST_F(EngineTest, MidiRendersThroughTheSoundFontForItsExactLength) {
    ASSERT_TRUE(fx::writeMidi(file("two.mid")));
    Voice* v = engine.createVoice("v");
    QString error;
    ASSERT_TRUE(v->open(file("two.mid"), &error)) << error.toStdString();
    // The worker may or may not have counted it yet, but it never reports a wrong length.
    EXPECT_TRUE(v->durationFrames() == 0 || v->durationFrames() == 2 * kSampleRate) << v->durationFrames();
    v->play();
    const auto out = renderFrames(engine, kSampleRate);
    EXPECT_EQ(v->durationFrames(), 2 * kSampleRate);
    EXPECT_GT(rms(out, 0), 0.005);
    const long long rest = renderUntilDone(engine, *v, 10 * kSampleRate);
    EXPECT_EQ(v->state(), VoiceState::Ended);
    EXPECT_EQ(v->positionFrames(), 2 * kSampleRate);
    EXPECT_LE(rest, kSampleRate + kPeriodFrames);
    v->seek(1.0);
    v->play();
    const auto second = renderFrames(engine, 4096);
    EXPECT_EQ(v->positionFrames(), kSampleRate + 4096);
    EXPECT_GT(rms(second, 0), 0.001); // the note sounds again from the middle
}

TEST_F(EngineTest, BadFilesAreRefusedWithAReason) {
    ASSERT_TRUE(fx::writeSineWav(file("good.wav"), {.seconds = 1.0}));
    ASSERT_TRUE(fx::writeZeroBytes(file("empty.mp3")));
    ASSERT_TRUE(fx::writeTruncated(file("good.wav"), file("header-only.wav"), 0.00001));
    ASSERT_TRUE(fx::writeCorruptWav(file("corrupt.wav")));
    ASSERT_TRUE(fx::writeNotAudio(file("list.mp3")));
    ASSERT_TRUE(fx::writeNotAudio(file("list.mid")));
    ASSERT_TRUE(fx::writeBytes(file("cut.mid"), QByteArray("MThd\x00\x00", 6)));
    ASSERT_TRUE(fx::writeWaveWithFormatTag(file("vorbis-in-wave.ogg"), 0x674F));
    ASSERT_TRUE(QImage(16, 16, QImage::Format_RGB32).save(file("picture.mp3"), "PNG"));
    struct Case {
        const char* name;
        const char* reason;
    };
    const Case cases[] = {
        {"missing.mp3", "not found"},
        {"empty.mp3", "empty"},
        {"header-only.wav", ""},
        {"corrupt.wav", ""},
        {"list.mp3", ""},
        {"list.mid", "MIDI"},
        {"cut.mid", "MIDI"},
        // audio FFmpeg has no decoder for, against a file that holds none
        {"vorbis-in-wave.ogg", "the file's audio format cannot be decoded (format tag 0x674F)"},
        {"picture.mp3", "no audio stream in the file"},
    };
    Voice* v = engine.createVoice("v");
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(v->open(file(c.name), &error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << c.name << ": " << error.toStdString();
        EXPECT_EQ(v->state(), VoiceState::Ended) << c.name;
        v->play();
        v->seek(1.0);
        renderFrames(engine, 1024);
        EXPECT_EQ(v->state(), VoiceState::Ended) << c.name;
        EXPECT_EQ(v->duration(), 0.0) << c.name;
        EXPECT_EQ(v->position(), 0.0) << c.name;
    }
    // The voice plays again as soon as it is given a good file.
    ASSERT_TRUE(v->open(file("good.wav")));
    v->play();
    EXPECT_GT(rms(renderFrames(engine, 4096), 0), 0.1);
}

TEST_F(EngineTest, TruncatedFilePlaysWhatItHasThenEnds) {
    ASSERT_TRUE(fx::encodeMp3(file("full.mp3"), {.seconds = 4.0}, fx::Mp3Mode::Cbr128));
    ASSERT_TRUE(fx::writeTruncated(file("full.mp3"), file("half.mp3"), 0.5));
    ASSERT_TRUE(fx::writeSineWav(file("full.wav"), {.seconds = 2.0}));
    ASSERT_TRUE(fx::writeTruncated(file("full.wav"), file("half.wav"), 0.5));
    for (const QString name : {"half.mp3", "half.wav"}) {
        Voice* v = engine.createVoice(name);
        ASSERT_TRUE(v->open(file(name))) << name.toStdString();
        v->play();
        const long long frames = renderUntilDone(engine, *v, 10 * kSampleRate);
        EXPECT_EQ(v->state(), VoiceState::Ended) << name.toStdString();
        EXPECT_NEAR(v->positionFrames(), name.endsWith("mp3") ? 2 * kSampleRate : kSampleRate, 4096)
            << name.toStdString();
        EXPECT_LE(frames, v->positionFrames() + kPeriodFrames);
        EXPECT_EQ(v->durationFrames(), v->positionFrames()) << name.toStdString(); // not the header's claim
    }
}

TEST_F(EngineTest, TapsHoldTheLastFramesMixed) {
    ASSERT_TRUE(fx::writeSineWav(file("s.wav"), {.seconds = 1.0, .frequency = 441, .amplitude = 0.5}));
    Voice* v = engine.createVoice("v");
    ASSERT_TRUE(v->open(file("s.wav")));
    v->setVolume(0.2f);
    v->play();
    std::vector<std::span<const float>::size_type> sizes;
    long long heard = 0;
    int prepared = 0;
    int periods = 0;
    engine.setMasterListener(
        [&](std::span<const float> period) {
            heard += static_cast<long long>(period.size());
            EXPECT_EQ(prepared, ++periods); // each period was announced before it was mixed
        },
        [&] { ++prepared; });
    const auto out = renderFrames(engine, 10000);
    EXPECT_EQ(heard, 2 * 10000);
    EXPECT_GT(periods, 1);

    std::array<float, kSpectrumFrames> tap{};
    v->spectrumTap(tap);
    std::array<float, 2 * kSpectrumFrames> master{};
    engine.masterTap(master);
    const fx::Signal sine = fx::sineSignal({.frequency = 441, .amplitude = 0.5});
    for (int i = 0; i < kSpectrumFrames; i += 31) {
        const long long frame = 10000 - kSpectrumFrames + i;
        EXPECT_NEAR(tap[i], sine(frame, 0), 1e-3) << i;                           // before the volume
        EXPECT_FLOAT_EQ(master[2 * i], out[2 * static_cast<std::size_t>(frame)]); // what was mixed
    }
}

TEST_F(EngineTest, MasterTapFallsSilentAndSoundsAgain) {
    ASSERT_TRUE(fx::writeSineWav(file("s.wav"), {.seconds = 0.1, .frequency = 441, .amplitude = 0.5}));
    Voice* v = engine.createVoice("v");
    ASSERT_TRUE(v->open(file("s.wav")));
    v->play();
    std::array<float, 2 * kSpectrumFrames> master{};
    auto loudest = [&] {
        engine.masterTap(master);
        float peak = 0;
        for (float x : master) {
            peak = std::max(peak, std::abs(x));
        }
        return peak;
    };
    renderFrames(engine, 4000);
    EXPECT_GT(loudest(), 0.4f);
    // Past the end: long enough that the tap holds nothing but silence, then a while longer.
    renderFrames(engine, 4410 + 2 * kSpectrumFrames + 100);
    EXPECT_EQ(v->state(), VoiceState::Ended);
    EXPECT_EQ(loudest(), 0.0f);
    renderFrames(engine, 3 * kPeriodFrames);
    EXPECT_EQ(loudest(), 0.0f);
    v->play();
    const auto again = renderFrames(engine, kPeriodFrames);
    engine.masterTap(master);
    EXPECT_FLOAT_EQ(master[2 * (kSpectrumFrames - 1)], again[2 * (kPeriodFrames - 1)]);
    EXPECT_GT(loudest(), 0.4f);
}

// A worker fills its ring to the top and sleeps until half of it has been played: over a long render
// the process blocks about twice per refill (the worker, and the render waiting for it), not once a
// period per voice. Voluntary context switches only: a busy machine's preemptions are not counted.
TEST_F(EngineTest, WorkersWakeOnlyToRefillTheirRing) {
    const fx::Tone tone{.seconds = 2.0, .frequency = 440, .amplitude = 0.3, .noiseFrom = 0.5};
    ASSERT_TRUE(fx::encodeMp3(file("a.mp3"), tone, fx::Mp3Mode::VbrWithoutXing));
    ASSERT_TRUE(fx::writeSineWav(file("b.wav"), {.seconds = 3.0, .frequency = 660}));
    for (const QString name : {"a.mp3", "b.wav"}) {
        Voice* v = engine.createVoice(name);
        ASSERT_TRUE(v->open(file(name)));
        v->setLoop(true);
        v->play();
    }
    renderFrames(engine, kPeriodFrames); // the rings filled and the lengths known
    auto voluntarySwitches = [] {
        rusage use{};
        getrusage(RUSAGE_SELF, &use);
        return use.ru_nvcsw;
    };
    constexpr long long kSeconds = 20;
    const long before = voluntarySwitches();
    std::vector<float> period(2 * kPeriodFrames);
    for (long long done = 0; done < kSeconds * kSampleRate; done += kPeriodFrames) {
        engine.render(period);
    }
    const long switches = voluntarySwitches() - before;
    const long long periods = kSeconds * kSampleRate / kPeriodFrames;
    const long long refills = 2 * kSeconds * kSampleRate / 8192; // two voices, half a ring each
    EXPECT_LE(switches, 4 * refills + 40) << "over " << periods << " periods";
    EXPECT_EQ(engine.underruns(), 0u);
}

// However the threads are scheduled, a render gives the same samples: two engines rendering the same
// voices in different block sizes agree sample for sample, seeks and loops included.
TEST_F(EngineTest, RendersAreRepeatableSampleForSample) {
    ASSERT_TRUE(fx::encodeMp3(file("v.mp3"), {.seconds = 3.0, .frequency = 300, .noiseFrom = 1.0},
                              fx::Mp3Mode::VbrWithoutXing));
    ASSERT_TRUE(fx::encodeMp3(file("c.mp3"), {.seconds = 1.0, .frequency = 500}, fx::Mp3Mode::Cbr128));
    auto renderWith = [&](std::size_t block) {
        Engine e(offline());
        Voice* a = e.createVoice("a");
        Voice* b = e.createVoice("b");
        EXPECT_TRUE(a->open(file("v.mp3")));
        EXPECT_TRUE(b->open(file("c.mp3")));
        b->setLoop(true);
        b->setPan(-0.5f);
        a->play();
        b->play();
        std::vector<float> out;
        std::vector<float> chunk(2 * block);
        while (out.size() < 2u * 5 * kSampleRate) {
            if (out.size() == 2u * 40960) { // the same frame in both block sizes
                a->seek(1.25);
            }
            e.render(chunk);
            out.insert(out.end(), chunk.begin(), chunk.end());
        }
        out.resize(2u * 5 * kSampleRate);
        return out;
    };
    const auto first = renderWith(256);
    EXPECT_EQ(renderWith(4096), first);
    EXPECT_EQ(renderWith(256), first);
}

// The exact length is learned in steps between reads: the samples read meanwhile and the length are
// those of a decoder that measured everything first, and a seek in the middle of the pass is exact.
TEST_F(EngineTest, LengthLearnedInStepsChangesNothingDecoded) {
    const fx::Tone tone{.seconds = 4.0, .frequency = 440, .amplitude = 0.3, .noiseFrom = 1.0};
    ASSERT_TRUE(fx::encodeMp3(file("vbr.mp3"), tone, fx::Mp3Mode::VbrWithoutXing));
    ASSERT_TRUE(fx::encodeMp3(file("part.mp3"), {.seconds = 1.0, .sampleRate = 22050}, fx::Mp3Mode::Cbr128));
    ASSERT_TRUE(fx::concatenate({file("vbr.mp3"), file("part.mp3")}, file("joined.mp3")));
    ASSERT_TRUE(fx::writeSineWav(file("s.wav"), {.seconds = 1.5}));
    for (const QString name : {"vbr.mp3", "joined.mp3", "s.wav"}) {
        const QString path = file(name);
        auto reference = makeDecoder(path);
        auto stepped = makeDecoder(path);
        QString error;
        ASSERT_TRUE(reference->open(path, &error)) << error.toStdString();
        ASSERT_TRUE(stepped->open(path, &error)) << error.toStdString();
        const std::int64_t length = reference->exactLengthFrames();
        std::vector<float> want(2 * 1024), got(2 * 1024);
        int steps = 0;
        bool known = false;
        for (int chunk = 0; chunk < 40; ++chunk) {
            const int n = reference->read(want.data(), 1024);
            ASSERT_EQ(stepped->read(got.data(), 1024), n) << name.toStdString() << " chunk " << chunk;
            ASSERT_TRUE(std::equal(want.begin(), want.begin() + 2 * n, got.begin())) << name.toStdString();
            if (!known) {
                known = stepped->measureLength(1);
                ++steps;
            }
        }
        EXPECT_EQ(stepped->exactLengthFrames(), length) << name.toStdString();
        EXPECT_GT(length, 0) << name.toStdString();
        if (name.endsWith(QLatin1String(".mp3"))) {
            EXPECT_FALSE(known) << name.toStdString() << ": the pass should take more than 40 steps";
        }

        // Half-way through its pass, a decoder seeks exactly where one that measured first does.
        auto fresh = makeDecoder(path);
        ASSERT_TRUE(fresh->open(path, &error));
        fresh->measureLength(8);
        const std::int64_t target = length * 3 / 5;
        fresh->seek(target);
        reference->seek(target);
        ASSERT_EQ(fresh->read(got.data(), 1024), reference->read(want.data(), 1024)) << name.toStdString();
        EXPECT_EQ(want, got) << name.toStdString();
        EXPECT_EQ(fresh->exactLengthFrames(), length) << name.toStdString();
    }
}

TEST(Wakeup, NoWakeUpIsLostBetweenTwoThreads) {
    // Ping-pong: each side waits for the other's turn; a lost wake-up would hang (the test's timeout).
    Wakeup toWorker, toMain;
    std::atomic<int> turn{0};
    constexpr int kRounds = 20000;
    std::thread worker([&] {
        for (int i = 0; i < kRounds; ++i) {
            while (turn.load() != 2 * i + 1) {
                toWorker.sleep();
            }
            turn.store(2 * i + 2);
            toMain.give();
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        turn.store(2 * i + 1);
        toWorker.give();
        while (turn.load() != 2 * i + 2) {
            toMain.sleep();
        }
    }
    worker.join();
    EXPECT_EQ(turn.load(), 2 * kRounds);
    // One given before the sleep is kept for it.
    toMain.give();
    toMain.sleep();
    // A timed sleep ends without one too, and tells which it was.
    EXPECT_FALSE(toMain.sleepFor(std::chrono::milliseconds(1)));
    toMain.give();
    EXPECT_TRUE(toMain.sleepFor(std::chrono::hours(1)));
}

TEST_F(EngineTest, VoiceSlotsRunOut) {
    Engine small({.openDevice = false, .maxVoices = 2});
    EXPECT_NE(small.createVoice("1"), nullptr);
    EXPECT_NE(small.createVoice("2"), nullptr);
    EXPECT_EQ(small.createVoice("3"), nullptr);
}

TEST(EngineDevice, OpensAndClosesTheDummyOutput) {
    QString error;
    ASSERT_TRUE(Engine::canOpenOutputDevice(&error)) << error.toStdString();
    Engine engine;
    ASSERT_TRUE(engine.start(&error)) << error.toStdString();
    EXPECT_TRUE(engine.deviceOpen());
    // SDL's audio start leaves the termination signals to the program.
    for (const int signal : {SIGTERM, SIGINT}) {
        struct sigaction action {};
        ASSERT_EQ(::sigaction(signal, nullptr, &action), 0);
        EXPECT_EQ(action.sa_handler, SIG_DFL) << signal;
    }
    engine.stopDevice();
    EXPECT_FALSE(engine.deviceOpen());
}

} // namespace

namespace {

// The device callback runs the same mixer: a voice played on SDL's dummy output moves on and ends.
// While the device's thread runs, the engine tells which CPU it mixes on.
TEST(EngineDevice, TheCallbackPlaysVoices) {
    QTemporaryDir dir;
    ASSERT_TRUE(fx::writeSineWav(dir.filePath("s.wav"), {.seconds = 0.2}));
    Engine engine;
    EXPECT_EQ(engine.audioThreadCpu(), -1);
    std::atomic<long long> frames{0};
    std::atomic<int> mixedOn{-2};
    engine.setMasterListener([&](std::span<const float> period) {
        frames.fetch_add(static_cast<long long>(period.size() / 2), std::memory_order_relaxed);
        mixedOn.store(engine.audioThreadCpu(), std::memory_order_relaxed);
    });
    ASSERT_TRUE(engine.start());
    Voice* v = engine.createVoice("v");
    ASSERT_TRUE(v->open(dir.filePath("s.wav")));
    v->play();
    // Waits for the real device thread (not a timer), bounded so a broken callback fails the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (v->state() == VoiceState::Playing && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    EXPECT_EQ(v->state(), VoiceState::Ended);
    EXPECT_EQ(v->positionFrames(), v->durationFrames());
    EXPECT_GE(frames.load(), v->durationFrames());
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    const int cpu = mixedOn.load();
    ASSERT_GE(cpu, 0);
    EXPECT_TRUE(cpu < CPU_SETSIZE && CPU_ISSET(cpu, &allowed)) << cpu;
    engine.stopDevice();
    EXPECT_EQ(engine.audioThreadCpu(), -1);
}

// Waits for the real device thread (not a timer), bounded so a broken engine fails the test.
template <class Done> bool waitForDevice(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// With nothing to play the device stands still and the voices hold their places; a listener starts
// it again, gets every period while it is attached (a recording of the speakers has no holes, silence
// included), and hears the voice go on from the exact frame; the parked time is no underrun. A play
// starts a parked device too, and a parked device closes.
TEST(EngineDevice, ParksWhileNothingCanSoundAndGoesOnWhereItWas) {
    QTemporaryDir dir;
    // Never silent, so the first frame heard is plain to see.
    const auto level = [](long long frame) {
        return 0.1 + double(frame % 1000) / 2000.0;
    };
    ASSERT_TRUE(
        fx::writeWav(dir.filePath("level.wav"), 2.0, [&](long long frame, int) { return level(frame); }));
    Engine engine({.parkAfterMs = 50});
    ASSERT_TRUE(engine.start());
    Voice* v = engine.createVoice("v");
    ASSERT_TRUE(v->open(dir.filePath("level.wav")));
    v->play();
    ASSERT_TRUE(waitForDevice([&] { return v->positionFrames() > kSampleRate / 20; }));
    EXPECT_FALSE(engine.deviceParked());
    v->pause();
    const std::int64_t held = v->positionFrames();
    ASSERT_TRUE(waitForDevice([&] { return engine.deviceParked(); }));
    // Parked for a few device buffers: long enough to count as one underrun on the old clock.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(engine.deviceParked());
    EXPECT_EQ(v->positionFrames(), held);
    const std::uint64_t underruns = engine.deviceUnderruns();

    std::atomic<long long> frames{0};
    std::atomic<bool> heard{false};
    float first = 0.0f; // written by the audio thread before heard
    engine.setMasterListener([&](std::span<const float> period) {
        for (std::size_t i = 0; i < period.size() && !heard.load(std::memory_order_relaxed); i += 2) {
            if (period[i] != 0.0f) {
                first = period[i];
                heard.store(true, std::memory_order_release);
            }
        }
        frames.fetch_add(static_cast<long long>(period.size() / 2), std::memory_order_relaxed);
    });
    EXPECT_FALSE(engine.deviceParked());
    // The first request after parking starts a new clock; one measured on the old clock would have
    // come far too late.
    ASSERT_TRUE(waitForDevice([&] { return frames.load() > 0; }));
    EXPECT_EQ(engine.deviceUnderruns(), underruns) << "the parked time counted as an underrun";
    // Silence for several times the parking delay: still running.
    ASSERT_TRUE(waitForDevice([&] { return frames.load() > 4 * kSampleRate * 50 / 1000; }));
    EXPECT_FALSE(engine.deviceParked());
    EXPECT_FALSE(heard.load());
    v->play();
    ASSERT_TRUE(waitForDevice([&] { return heard.load(std::memory_order_acquire); }));
    EXPECT_NEAR(first, level(held), 1e-4);

    engine.setMasterListener({});
    v->pause();
    const std::int64_t heldAgain = v->positionFrames();
    ASSERT_TRUE(waitForDevice([&] { return engine.deviceParked(); }));
    v->play();
    ASSERT_TRUE(waitForDevice([&] { return v->positionFrames() > heldAgain; }));
    v->stop();
    ASSERT_TRUE(waitForDevice([&] { return engine.deviceParked(); }));
    engine.stopDevice();
    EXPECT_FALSE(engine.deviceOpen());
}

// A seek is heard at once: from the moment it is asked for, nothing decoded for the place the voice
// left plays, not even while the decoder must first learn where the file's frames lie (a file just
// opened, its length still being read) before it can go there.
TEST(EngineDevice, NothingOfThePlaceLeftPlaysAfterASeek) {
    QTemporaryDir dir;
    // Ten minutes: a plain tone for the first 8 s, noise from then on (what sounds tells where it came
    // from). Learning the length of a file this long takes a while, and a seek waits for it.
    const QString start = dir.filePath("start.mp3"), rest = dir.filePath("rest.mp3");
    ASSERT_TRUE(fx::encodeMp3(start, {.seconds = 8}, fx::Mp3Mode::Cbr128));
    ASSERT_TRUE(fx::encodeMp3(rest, {.seconds = 10, .noiseFrom = 0}, fx::Mp3Mode::Cbr128));
    QStringList parts(60, rest);
    parts.prepend(start);
    ASSERT_TRUE(fx::concatenate(parts, dir.filePath("long.mp3")));
    Engine engine;
    constexpr std::size_t kWindow = 441; // 10 ms
    std::vector<float> heard(2 * std::size_t(kSampleRate) * 30);
    std::atomic<std::size_t> recorded{0};
    std::atomic<bool> sought{false};
    std::atomic<std::size_t> soughtFrom{heard.size()}; // the first sample mixed after the seek was asked
    engine.setMasterListener([&](std::span<const float> period) {
        const std::size_t at = recorded.load(std::memory_order_relaxed);
        const std::size_t n = std::min(period.size(), heard.size() - at);
        std::copy_n(period.data(), n, heard.data() + at);
        // This period may have been mixed before the seek; the next one was not.
        if (sought.load(std::memory_order_acquire) &&
            soughtFrom.load(std::memory_order_relaxed) == heard.size())
            soughtFrom.store(at + n, std::memory_order_relaxed);
        recorded.store(at + n, std::memory_order_release);
    });
    ASSERT_TRUE(engine.start());
    Voice* v = engine.createVoice("v");
    ASSERT_TRUE(v->open(dir.filePath("long.mp3")));
    v->play();
    ASSERT_TRUE(waitForDevice([&] { return v->positionFrames() > 0; }));
    v->seek(125);
    sought.store(true, std::memory_order_release);
    ASSERT_TRUE(waitForDevice([&] { return v->position() > 126; }));
    ASSERT_TRUE(waitForDevice([&] { return recorded.load() > soughtFrom.load() + 2 * kSampleRate; }));
    engine.setMasterListener({});
    engine.stopDevice();

    const std::size_t from = soughtFrom.load(), to = recorded.load();
    int tone = 0, noise = 0;
    for (std::size_t w = from; w + 2 * kWindow <= to; w += 2 * kWindow) {
        double level = 0, change = 0;
        for (std::size_t i = w + 2; i < w + 2 * kWindow; i += 2) {
            level += double(heard[i]) * heard[i];
            change += double(heard[i] - heard[i - 2]) * (heard[i] - heard[i - 2]);
        }
        if (level < 1e-6)
            continue;                                // silence while the decoder gets there
        (change / level > 0.05 ? noise : tone) += 1; // the tone changes little from one sample to the next
    }
    EXPECT_EQ(tone, 0) << tone * 10 << " ms of the file's start played after the seek to 2:05";
    EXPECT_GT(noise, 50);
}

// Parked for closeAfterMs more, the device is closed (the engine stays started); a play opens it
// again and the voice goes on from where it stood; a listener set while it is closed is in before the
// first period of the device it opens; stopping a closed device leaves nothing open.
TEST(EngineDevice, AParkedDeviceClosesAfterAWhileAndOpensAgainWhereItWas) {
    QTemporaryDir dir;
    const auto level = [](long long frame) {
        return 0.1 + double(frame % 1000) / 2000.0;
    };
    ASSERT_TRUE(
        fx::writeWav(dir.filePath("level.wav"), 2.0, [&](long long frame, int) { return level(frame); }));
    Engine engine({.parkAfterMs = 50, .closeAfterMs = 100});
    ASSERT_TRUE(engine.start());
    Voice* v = engine.createVoice("v");
    ASSERT_TRUE(v->open(dir.filePath("level.wav")));
    v->play();
    ASSERT_TRUE(waitForDevice([&] { return v->positionFrames() > kSampleRate / 20; }));
    v->pause();
    const std::int64_t held = v->positionFrames();
    ASSERT_TRUE(waitForDevice([&] { return engine.deviceClosedAtRest(); }));
    EXPECT_TRUE(engine.deviceParked());
    EXPECT_TRUE(engine.deviceOpen());
    EXPECT_EQ(engine.audioThreadCpu(), -1);
    EXPECT_GT(engine.deviceFrames(), 0) << "what it asks for again";
    EXPECT_EQ(v->positionFrames(), held);

    std::atomic<long long> periods{0};
    std::atomic<bool> heard{false};
    float first = 0.0f; // written by the audio thread before heard
    engine.setMasterListener([&](std::span<const float> period) {
        periods.fetch_add(1, std::memory_order_relaxed);
        for (std::size_t i = 0; i < period.size() && !heard.load(std::memory_order_relaxed); i += 2) {
            if (period[i] != 0.0f) {
                first = period[i];
                heard.store(true, std::memory_order_release);
            }
        }
    });
    ASSERT_TRUE(waitForDevice([&] { return periods.load() > 0; }));
    EXPECT_FALSE(engine.deviceClosedAtRest());
    v->play();
    ASSERT_TRUE(waitForDevice([&] { return heard.load(std::memory_order_acquire); }));
    EXPECT_NEAR(first, level(held), 1e-4);

    engine.setMasterListener({});
    v->stop();
    ASSERT_TRUE(waitForDevice([&] { return engine.deviceClosedAtRest(); }));
    engine.stopDevice();
    EXPECT_FALSE(engine.deviceOpen());
    EXPECT_FALSE(engine.deviceClosedAtRest());
}

// The CD's voice plays all the time and is fed only while a disc plays: with nothing queued it lets
// the device park, and a push starts it again.
TEST(EngineDevice, APlayingStreamWithNothingQueuedParksAndAPushStartsIt) {
    Engine engine({.parkAfterMs = 50});
    ASSERT_TRUE(engine.start());
    StreamVoice* stream = engine.createStreamVoice("cd");
    stream->play();
    ASSERT_TRUE(waitForDevice([&] { return engine.deviceParked(); }));
    const std::vector<std::int16_t> pcm(2 * 4410, 1000);
    ASSERT_EQ(stream->pushPcm(pcm), pcm.size());
    ASSERT_TRUE(waitForDevice([&] { return stream->positionFrames() == 4410; }));
    ASSERT_TRUE(waitForDevice([&] { return engine.deviceParked(); }));
    engine.stopDevice();
}

} // namespace
