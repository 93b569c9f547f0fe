// The capture control recording a real sound server's device: a private PulseAudio server, the
// monitor of its null sink recorded while the engine plays a tone into the sink. The server killed
// mid-recording ends the recording by itself ("the recording device is gone") with its file complete
// and holding what was recorded, and once a server is back a new recording starts and records.
#include "audio/engine.h"
#include "platform/audiocapture/audio_capture.h"
#include "support/audio_fixtures.h"
#include "support/decoded_file.h"
#include "support/sound_server_test.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cstdio>

using namespace kelvane;
using namespace kelvane::audiocapture;
namespace fx = kelvane::testing;

namespace {

class CaptureOnServer : public fx::SoundServerTest {
protected:
    // The index of the null sink's monitor among the control's devices, -1 when it is not listed.
    static int monitorIndex(AudioCapture& c) {
        const QStringList names = c.AudioDevices();
        for (int i = 0; i < names.size(); ++i)
            if (names[i].contains(QLatin1String("Monitor"), Qt::CaseInsensitive))
                return i;
        return -1;
    }
};

TEST_F(CaptureOnServer, TheServerGoingAwayEndsTheRecordingWithItsFileComplete) {
    const QString song = dir.filePath("song.wav");
    ASSERT_TRUE(fx::writeSineWav(song, {.seconds = 30, .frequency = 440, .amplitude = 0.5}));
    audio::Engine engine;
    QString error;
    ASSERT_TRUE(engine.start(&error)) << error.toStdString();
    audio::Voice* voice = engine.createVoice("song");
    ASSERT_TRUE(voice->open(song, &error)) << error.toStdString();
    voice->play();

    AudioCapture capture(engine);
    const int monitor = monitorIndex(capture);
    ASSERT_GE(monitor, 0) << capture.AudioDevices().join(", ").toStdString();
    capture.setAudioDevice(monitor);
    capture.setOutputFormat(OutputFormat::WAV);
    capture.setOutputFile(dir.filePath("test.wav"));
    QSignalSpy ended(&capture, &AudioCaptureControl::RecordingEnded);
    ASSERT_TRUE(capture.StartRecord()) << capture.LastError().toStdString();
    ASSERT_TRUE(runEventsUntil([&] { return capture.RecordedSeconds() >= 1.5; }, kServerWaitMs));

    server->kill();
    QElapsedTimer sinceKill;
    sinceKill.start();
    ASSERT_TRUE(runEventsUntil([&] { return !ended.isEmpty(); }, kServerWaitMs)) << "the recording went on";
    std::printf("the recording ended %lld ms after the server was killed\n",
                static_cast<long long>(sinceKill.elapsed()));
    EXPECT_EQ(ended.first().first().toString(), QStringLiteral("the recording device is gone"));
    EXPECT_EQ(capture.State(), RecordState::Idle);
    const auto file = fx::DecodeFile(dir.filePath("test.wav"));
    ASSERT_TRUE(file.ok) << file.error.toStdString();
    EXPECT_NEAR(file.seconds(), capture.RecordedSeconds(), 0.01);
    const auto [loudFrom, loudTo] = file.loudSpan(0, 0.1);
    EXPECT_GE(loudFrom, 0) << "the tone was not recorded";
    EXPECT_GE(double(loudTo - loudFrom) / file.sampleRate, 1.0);

    ASSERT_TRUE(server->start(&error)) << error.toStdString();
    const int again = monitorIndex(capture);
    ASSERT_GE(again, 0);
    capture.setAudioDevice(again);
    capture.setOutputFile(dir.filePath("again.wav"));
    ASSERT_TRUE(capture.StartRecord()) << capture.LastError().toStdString();
    EXPECT_TRUE(runEventsUntil([&] { return capture.RecordedSeconds() >= 0.5; }, kServerWaitMs));
    capture.StopRecord();
    engine.stopDevice();
}

} // namespace
