// The engine on the files real collections hold: cut, empty, random, mislabelled, joined files whose
// channel layout or sample rate changes in the middle, a tag that claims 200 MB, lying WAV sizes, a
// MIDI tempo of 0. Each plays to its end at its true length or is refused with a reason.
#include "audio/engine.h"
#include "audio_test_helpers.h"
#include "support/audio_fixtures.h"
#include "support/awkward_inputs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using namespace kelvane::audio;
using namespace kelvane::audio::test;
namespace fx = kelvane::testing;

namespace {

long long frames(double seconds) {
    return std::llround(seconds * kSampleRate);
}

// Frequency of one channel over [from, to) frames, from its rising zero crossings.
double frequency(const std::vector<float>& stereo, int channel, long long from, long long to) {
    int rising = 0;
    for (long long i = from + 1; i < to; ++i) {
        rising += stereo[2 * (i - 1) + channel] < 0 && stereo[2 * i + channel] >= 0;
    }
    return rising * double(kSampleRate) / double(to - from);
}

class AwkwardFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fx::makeAwkwardInputs(dir.path(), inputs)); }
    QTemporaryDir dir;
    std::vector<fx::AwkwardInput> inputs;
    Engine engine{Engine::Options{.openDevice = false}};
};

TEST_F(AwkwardFiles, EachPlaysToItsTrueEndOrIsRefusedWithAReason) {
    Voice* v = engine.createVoice("v");
    for (const auto& in : inputs) {
        SCOPED_TRACE(in.what);
        QString reason;
        const bool opened = v->open(in.path, &reason);
        ASSERT_EQ(opened, in.plays) << reason.toStdString();
        if (!in.plays) {
            EXPECT_FALSE(reason.isEmpty());
            EXPECT_TRUE(reason.contains(QString::fromUtf8(in.reason))) << reason.toStdString();
            v->play();
            renderFrames(engine, 1024);
            EXPECT_EQ(v->state(), VoiceState::Ended);
            EXPECT_EQ(v->durationFrames(), 0);
            continue;
        }
        v->play();
        const auto first = renderFrames(engine, kSampleRate / 2);
        EXPECT_GT(rms(first, 0) + rms(first, 1), 0.01); // it sounds
        const long long length = v->durationFrames();   // the exact-length pass is done by now
        EXPECT_NEAR(double(length) / kSampleRate, in.seconds, in.tolerance);
        renderUntilDone(engine, *v, frames(in.seconds + 5));
        EXPECT_EQ(v->state(), VoiceState::Ended);
        // What played is what the length said (a WAV cut inside a frame counts its half frame).
        EXPECT_NEAR(v->positionFrames(), length, 1);
        EXPECT_EQ(v->durationFrames(), v->positionFrames());

        // The seek index holds to the end: from three quarters in, exactly the rest plays.
        const long long from = length * 3 / 4;
        v->seek(double(from) / kSampleRate);
        v->play();
        const long long rest = renderUntilDone(engine, *v, frames(in.seconds + 5));
        EXPECT_EQ(v->state(), VoiceState::Ended);
        EXPECT_EQ(v->positionFrames(), v->durationFrames());
        EXPECT_NEAR(rest, length - from, kPeriodFrames);
    }
}

// Both halves of a joined file sound, each at its own level and pitch, on both channels; a seek into
// the second half lands in it.
TEST_F(AwkwardFiles, FormatChangeInTheMiddlePlaysBothHalves) {
    struct Case {
        const char* name;
        double firstRms, firstHz, secondRms, secondHz;
    };
    const double sine = 1 / std::sqrt(2.0);
    const Case cases[] = {
        {"stereo+mono.mp3", 0.5 * sine, 440, 0.25 * sine, 880},
        {"mono+stereo.mp3", 0.25 * sine, 880, 0.5 * sine, 440},
        {"44k+22k.mp3", 0.5 * sine, 440, 0.4 * sine, 660},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Voice* v = engine.createVoice(c.name);
        ASSERT_TRUE(v->open(dir.filePath(c.name)));
        v->play();
        const auto out = renderFrames(engine, frames(4.5));
        EXPECT_EQ(v->state(), VoiceState::Ended);
        for (int channel : {0, 1}) {
            EXPECT_NEAR(rms(out, channel, frames(0.2), frames(1.8)), c.firstRms, 0.02) << channel;
            EXPECT_NEAR(frequency(out, channel, frames(0.2), frames(1.8)), c.firstHz, 5) << channel;
            EXPECT_NEAR(rms(out, channel, frames(2.4), frames(3.8)), c.secondRms, 0.02) << channel;
            EXPECT_NEAR(frequency(out, channel, frames(2.4), frames(3.8)), c.secondHz, 5) << channel;
        }
        v->seek(3.0);
        v->play();
        const auto later = renderFrames(engine, frames(0.5));
        EXPECT_NEAR(rms(later, 0, frames(0.1)), c.secondRms, 0.02);
        EXPECT_NEAR(frequency(later, 1, frames(0.1), frames(0.5)), c.secondHz, 5);
        v->stop();
    }
}

} // namespace

// A relative name (a hand-made song list may hold one) that begins like a URL ("Artist: Song") is
// the file of that name in the current folder, not a protocol FFmpeg lacks.
TEST_F(AwkwardFiles, ARelativeNameThatLooksLikeAUrlIsTheFile) {
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    ASSERT_TRUE(QFile::copy("parts-1s.wav", "Artist: Song.wav"));
    Voice* v = engine.createVoice("v");
    QString reason;
    const bool opened = v->open("Artist: Song.wav", &reason);
    v->play();
    const auto first = renderFrames(engine, kSampleRate / 4); // the worker opens it meanwhile
    QDir::setCurrent(before);
    ASSERT_TRUE(opened) << reason.toStdString();
    EXPECT_GT(rms(first, 0) + rms(first, 1), 0.01);
}
