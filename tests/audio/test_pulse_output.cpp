// The engine on a real sound server: each test starts its own PulseAudio with a null sink, plays the
// check tone through SDL's pulseaudio driver and records the sink's monitor, so what is checked is
// what a listener would have heard.
// - With the calling thread blocked twice for a second the tone plays through, nothing of it skipped
//   or played twice, and the server reports at most 25 ms of output latency. Silences the server
//   fills in when a loaded test machine makes the device late are printed, not failed: the target
//   (no gap over 5 ms for 60 s with 8 busy loops beside it) is bench/soundserver's, since a test
//   machine's load is not ours.
// - A gap made on the device thread on purpose is heard and counted as a device underrun.
// - The server killed mid-song: one line on stderr, positions hold, and once a new server is up on
//   the same socket the song goes on from where it was.
// - A server that hangs mid-song (stopped, then let go on): one line each way, positions hold while
//   it hangs, and the song plays on once it answers again.
// - A device parked for want of sound starts at once: the first frames are heard, none cut; how long
//   the start takes, parked and running, is printed.
// - A server gone while the device was parked is noticed when sound starts: the device is opened on
//   the new server and the song plays from (about) where it was.
#include "audio/engine.h"
#include "support/audio_fixtures.h"
#include "support/pulse_server.h"
#include "support/sound_server_test.h"
#include "support/stderr_capture.h"
#include "support/tone_check.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using namespace kelvane::audio;
namespace fx = kelvane::testing;

namespace {

constexpr double kMaxGapMs = 5.0;
constexpr double kMaxLatencyMs = 25.0;

std::string describe(const fx::ToneReport& r) {
    std::string s;
    for (const auto& g : r.gaps) {
        char line[96];
        std::snprintf(line, sizeof line, "  %.3f s: %s %.1f ms\n", double(g.frame) / kSampleRate,
                      g.jump ? "break in the tone" : "silence", g.ms);
        s += line;
    }
    return s;
}

// Breaks in the tone: frames skipped or played twice (the engine's doing, whatever the load).
int breaks(const fx::ToneReport& r) {
    return int(std::count_if(r.gaps.begin(), r.gaps.end(), [](const auto& g) { return g.jump; }));
}

// Blocks the calling thread (busy, as a long handler on the UI thread would) for `ms`.
void blockFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
    }
}

class PulseOutput : public fx::SoundServerTest {
protected:
    // The check tone, `seconds` long; returns its length in frames.
    long long makeTone(const QString& name, double seconds) {
        const long long frames = static_cast<long long>(seconds * kSampleRate);
        EXPECT_TRUE(fx::writeWav(dir.filePath(name), seconds, fx::checkToneSignal(frames)));
        return frames;
    }
};

TEST_F(PulseOutput, KeepsPlayingWhileTheCallerIsBlocked) {
    const double seconds = 10.0;
    makeTone("tone.wav", seconds);
    fx::MonitorRecording monitor(*server, dir.filePath("monitor.raw"));
    QString error;
    ASSERT_TRUE(monitor.start(&error)) << error.toStdString();

    Engine engine;
    ASSERT_TRUE(engine.start(&error)) << error.toStdString();
    EXPECT_LE(1000.0 * engine.deviceFrames() / kSampleRate, kMaxLatencyMs);
    Voice* voice = engine.createVoice("tone");
    ASSERT_TRUE(voice->open(dir.filePath("tone.wav"), &error)) << error.toStdString();
    std::vector<double> latencies; // what the server reports, sampled while the song plays
    const int deviceFrames = engine.deviceFrames();
    {
        voice->play();
        QElapsedTimer clock;
        clock.start();
        int blocks = 0;
        while (voice->state() == VoiceState::Playing && clock.elapsed() < 3 * 1000 * seconds) {
            // The caller's thread (the UI's, in the program) is stuck twice for a second.
            if (blocks < 2 && clock.elapsed() > 2500 + 3500 * blocks) {
                blockFor(1000);
                ++blocks;
            }
            // The server settles the stream's latency in its first half second.
            if (clock.elapsed() > 1000) {
                latencies.push_back(server->playbackLatencyMs());
            }
            QThread::msleep(200);
        }
        EXPECT_EQ(blocks, 2);
    }
    EXPECT_EQ(voice->state(), VoiceState::Ended);
    QThread::msleep(300);
    monitor.stop();
    engine.stopDevice();

    const auto recorded = monitor.samples();
    const fx::ToneReport report = fx::checkTone(recorded, kMaxGapMs);
    ASSERT_GE(report.firstToneFrame, 0) << "nothing was heard";
    EXPECT_EQ(breaks(report), 0) << describe(report);
    // The latency the stream runs at: the median of the samples, since a loaded test machine can
    // push a single reading past the limit for a moment.
    ASSERT_FALSE(latencies.empty());
    std::vector<double> sorted = latencies;
    std::sort(sorted.begin(), sorted.end());
    const double latency = sorted[sorted.size() / 2];
    std::string reported;
    for (double l : latencies)
        reported += std::to_string(l).substr(0, 4) + ' ';
    EXPECT_GT(latency, 0) << "the server never listed the stream";
    EXPECT_LE(latency, kMaxLatencyMs) << "reported (ms): " << reported;
    std::printf("%d gaps over %.0f ms, longest silence %.1f ms, %llu underruns (%llu of the device), "
                "server latency %.1f ms (median), device buffer "
                "%d frames\n",
                int(report.gaps.size()), kMaxGapMs, report.longestSilenceMs,
                static_cast<unsigned long long>(engine.underruns()),
                static_cast<unsigned long long>(engine.deviceUnderruns()), latency, deviceFrames);
}

// A device thread held up longer than the device buffer lasts: the monitor has a gap, and the engine
// counts it although every voice had its frames ready.
TEST_F(PulseOutput, AGapOnTheDeviceCountsAsAnUnderrun) {
    makeTone("tone.wav", 3.0);
    fx::MonitorRecording monitor(*server, dir.filePath("monitor.raw"));
    QString error;
    ASSERT_TRUE(monitor.start(&error)) << error.toStdString();
    Engine engine;
    std::atomic<long long> periods{0};
    engine.setMasterListener([&](std::span<const float>) {
        if (periods.fetch_add(1) == 200) {
            std::this_thread::sleep_for(std::chrono::milliseconds(80));
        }
    });
    ASSERT_TRUE(engine.start(&error)) << error.toStdString();
    Voice* voice = engine.createVoice("tone");
    ASSERT_TRUE(voice->open(dir.filePath("tone.wav"), &error)) << error.toStdString();
    voice->play();
    ASSERT_TRUE(runEventsUntil([&] { return voice->state() != VoiceState::Playing; }, kServerWaitMs));
    QThread::msleep(300);
    monitor.stop();
    engine.stopDevice();

    const fx::ToneReport report = fx::checkTone(monitor.samples(), kMaxGapMs);
    EXPECT_GE(report.longestSilenceMs, 30.0) << describe(report);
    EXPECT_GE(engine.deviceUnderruns(), 1u);
    EXPECT_LE(engine.deviceUnderruns(), 3u) << "one stall counted as many";
}

TEST_F(PulseOutput, AParkedDeviceStartsWithNothingCut) {
    const long long fileFrames = makeTone("tone.wav", 0.5);
    const QString recording = dir.filePath("monitor.raw");
    fx::MonitorRecording monitor(*server, recording);
    QString error;
    ASSERT_TRUE(monitor.start(&error)) << error.toStdString();
    Engine engine({.parkAfterMs = 300});
    ASSERT_TRUE(engine.start(&error)) << error.toStdString();
    Voice* voice = engine.createVoice("tone");
    ASSERT_TRUE(voice->open(dir.filePath("tone.wav"), &error)) << error.toStdString();
    // Where the recording is when play() is called: parec writes what it gets into the file.
    const auto recorded = [&] {
        return QFileInfo(recording).size() / 4;
    };
    const auto playToTheEnd = [&] {
        const long long at = recorded();
        voice->play();
        EXPECT_TRUE(runEventsUntil([&] { return voice->state() == VoiceState::Ended; }, kServerWaitMs));
        QThread::msleep(200);
        return at;
    };
    ASSERT_TRUE(runEventsUntil([&] { return engine.deviceParked(); }, kServerWaitMs));
    const long long parkedAt = playToTheEnd();
    // A listener keeps the device running.
    engine.setMasterListener([](std::span<const float>) {});
    const long long runningAt = playToTheEnd();
    monitor.stop();
    engine.stopDevice();

    const auto samples = monitor.samples();
    ASSERT_GT(static_cast<long long>(samples.size()), 2 * runningAt);
    const std::span<const std::int16_t> all(samples);
    double startMs[2] = {};
    const long long from[2] = {parkedAt, runningAt};
    const long long to[2] = {runningAt, static_cast<long long>(samples.size() / 2)};
    for (int i = 0; i < 2; ++i) {
        const auto part = all.subspan(static_cast<std::size_t>(2 * from[i]),
                                      static_cast<std::size_t>(2 * (to[i] - from[i])));
        const fx::ToneReport report = fx::checkTone(part, kMaxGapMs);
        ASSERT_GE(report.firstToneFrame, 0) << (i == 0 ? "parked" : "running") << ": nothing was heard";
        EXPECT_EQ(breaks(report), 0) << describe(report);
        const long long startedFrom = fx::tonePositionAt(part, report.firstToneFrame + 20, fileFrames) - 20;
        EXPECT_NEAR(double(startedFrom), 0.0, kSampleRate / 50.0)
            << (i == 0 ? "parked" : "running") << ": the start was cut";
        startMs[i] = 1000.0 * double(report.firstToneFrame) / kSampleRate;
    }
    std::printf("from play() to the first frame on the monitor: %.1f ms from a parked device, %.1f ms "
                "on a running one\n",
                startMs[0], startMs[1]);
}

// A device that has stood parked a while is closed: the server has no stream of ours left to run
// its output for, and a play opens the device again with nothing of the song cut.
TEST_F(PulseOutput, ADeviceClosedAtRestLeavesTheServerAndStartsWithNothingCut) {
    const long long fileFrames = makeTone("tone.wav", 0.5);
    const QString recording = dir.filePath("monitor.raw");
    fx::MonitorRecording monitor(*server, recording);
    QString error;
    ASSERT_TRUE(monitor.start(&error)) << error.toStdString();
    Engine engine({.parkAfterMs = 300, .closeAfterMs = 300});
    ASSERT_TRUE(engine.start(&error)) << error.toStdString();
    Voice* voice = engine.createVoice("tone");
    ASSERT_TRUE(voice->open(dir.filePath("tone.wav"), &error)) << error.toStdString();
    ASSERT_TRUE(runEventsUntil([&] { return engine.deviceClosedAtRest(); }, kServerWaitMs));
    EXPECT_TRUE(
        server->pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")})
            .trimmed()
            .isEmpty())
        << "a stream of ours is still on the server";
    const long long at = QFileInfo(recording).size() / 4;
    voice->play();
    ASSERT_TRUE(runEventsUntil([&] { return voice->state() == VoiceState::Ended; }, kServerWaitMs));
    QThread::msleep(200);
    monitor.stop();
    engine.stopDevice();

    const auto samples = monitor.samples();
    ASSERT_GT(static_cast<long long>(samples.size()), 2 * at);
    const auto part = std::span<const std::int16_t>(samples).subspan(static_cast<std::size_t>(2 * at));
    const fx::ToneReport report = fx::checkTone(part, kMaxGapMs);
    ASSERT_GE(report.firstToneFrame, 0) << "nothing was heard";
    EXPECT_EQ(breaks(report), 0) << describe(report);
    const long long startedFrom = fx::tonePositionAt(part, report.firstToneFrame + 20, fileFrames) - 20;
    EXPECT_NEAR(double(startedFrom), 0.0, kSampleRate / 50.0) << "the start was cut";
    std::printf("from play() to the first frame on the monitor from a device closed at rest: %.1f ms\n",
                1000.0 * double(report.firstToneFrame) / kSampleRate);
}

TEST_F(PulseOutput, AServerGoneWhileParkedIsNoticedWhenSoundStarts) {
    const long long fileFrames = makeTone("song.wav", 5.0);
    fx::StderrCapture log(dir.filePath("stderr.txt"));
    QString error;
    Engine engine({.parkAfterMs = 300});
    ASSERT_TRUE(engine.start(&error)) << error.toStdString();
    Voice* voice = engine.createVoice("song");
    ASSERT_TRUE(voice->open(dir.filePath("song.wav"), &error)) << error.toStdString();
    ASSERT_TRUE(runEventsUntil([&] { return engine.deviceParked(); }, kServerWaitMs));
    server->kill();
    ASSERT_TRUE(server->start(&error)) << error.toStdString();
    fx::MonitorRecording monitor(*server, dir.filePath("after.raw"));
    ASSERT_TRUE(monitor.start(&error)) << error.toStdString();
    voice->play();
    ASSERT_TRUE(runEventsUntil([&] { return voice->positionFrames() > kSampleRate; }, kServerWaitMs))
        << "it did not play on the new server";
    monitor.stop();
    engine.stopDevice();
    const QString lines = log.finish();

    EXPECT_EQ(lines.count(QStringLiteral("kelvane: the output device was lost")), 1) << lines.toStdString();
    EXPECT_EQ(lines.count(QStringLiteral("kelvane: the output device is back")), 1) << lines.toStdString();
    const auto recorded = monitor.samples();
    const fx::ToneReport report = fx::checkTone(recorded, kMaxGapMs);
    ASSERT_GE(report.firstToneFrame, 0) << "nothing was heard";
    EXPECT_EQ(breaks(report), 0) << describe(report);
    // What went to the gone server before its loss showed is lost: one device buffer.
    const long long startedFrom = fx::tonePositionAt(recorded, report.firstToneFrame + 20, fileFrames) - 20;
    EXPECT_LE(startedFrom, kSampleRate / 10) << "more than the gone device's buffer was skipped";
    std::printf("started on the new server from %.3f s of the song\n", double(startedFrom) / kSampleRate);
}

TEST_F(PulseOutput, SurvivesTheServerGoingAway) {
    const long long fileFrames = makeTone("song.wav", 20.0);
    auto first = std::make_unique<fx::MonitorRecording>(*server, dir.filePath("before.raw"));
    QString error;
    ASSERT_TRUE(first->start(&error)) << error.toStdString();
    fx::StderrCapture log(dir.filePath("stderr.txt"));

    Engine engine;
    ASSERT_TRUE(engine.start(&error)) << error.toStdString();
    Voice* voice = engine.createVoice("song");
    ASSERT_TRUE(voice->open(dir.filePath("song.wav"), &error)) << error.toStdString();
    voice->play();
    ASSERT_TRUE(runEventsUntil([&] { return voice->position() > 2.0; }, kServerWaitMs));

    server->kill();
    QElapsedTimer sinceKill;
    sinceKill.start();
    ASSERT_TRUE(runEventsUntil([&] { return engine.deviceLost(); }, kServerWaitMs))
        << "the lost device went unnoticed";
    const qint64 noticedMs = sinceKill.elapsed();
    const std::int64_t held = voice->positionFrames();
    QThread::msleep(1500);
    EXPECT_EQ(voice->positionFrames(), held) << "a voice moved on with no device";
    EXPECT_EQ(voice->state(), VoiceState::Playing);
    EXPECT_TRUE(engine.deviceOpen());

    // What was heard last before the server went: the song holds about there.
    first->stop();
    const auto before = first->samples();
    const fx::ToneReport beforeReport = fx::checkTone(before, kMaxGapMs);
    ASSERT_GE(beforeReport.lastToneFrame, 0);
    const long long lastHeard = fx::tonePositionAt(before, beforeReport.lastToneFrame - 20, fileFrames);
    EXPECT_GE(held, lastHeard - kSampleRate / 100);
    EXPECT_LE(held, lastHeard + kSampleRate / 4) << "more than a quarter of a second was lost";

    // A new server on the same socket.
    ASSERT_TRUE(server->start(&error)) << error.toStdString();
    fx::MonitorRecording second(*server, dir.filePath("after.raw"));
    ASSERT_TRUE(second.start(&error)) << error.toStdString();
    QElapsedTimer sinceBack;
    sinceBack.start();
    ASSERT_TRUE(runEventsUntil([&] { return !engine.deviceLost(); }, kServerWaitMs))
        << "the device was not reopened";
    const qint64 reopenedMs = sinceBack.elapsed();
    ASSERT_TRUE(
        runEventsUntil([&] { return voice->positionFrames() > held + 2 * kSampleRate; }, kServerWaitMs));
    second.stop();
    engine.stopDevice();
    const QString lines = log.finish();

    const auto after = second.samples();
    const fx::ToneReport afterReport = fx::checkTone(after, kMaxGapMs);
    ASSERT_GE(afterReport.firstToneFrame, 0) << "nothing sounded after the server came back";
    const long long resumedAt = fx::tonePositionAt(after, afterReport.firstToneFrame + 20, fileFrames) - 20;
    EXPECT_NEAR(double(resumedAt), double(held), kSampleRate / 50.0) << "it did not go on where it was";
    EXPECT_EQ(breaks(afterReport), 0) << describe(afterReport);

    EXPECT_EQ(lines.count(QStringLiteral("kelvane: the output device was lost")), 1) << lines.toStdString();
    EXPECT_EQ(lines.count(QStringLiteral("kelvane: the output device is back")), 1) << lines.toStdString();
    std::printf("noticed after %lld ms, reopened %lld ms after the server was up, held at %.3f s, "
                "last heard %.3f s, resumed at %.3f s\n",
                static_cast<long long>(noticedMs), static_cast<long long>(reopenedMs),
                double(held) / kSampleRate, double(lastHeard) / kSampleRate, double(resumedAt) / kSampleRate);
}

TEST_F(PulseOutput, PlaysOnAfterTheServerHung) {
    makeTone("song.wav", 20.0);
    fx::StderrCapture log(dir.filePath("stderr.txt"));
    QString error;
    Engine engine;
    ASSERT_TRUE(engine.start(&error)) << error.toStdString();
    Voice* voice = engine.createVoice("song");
    ASSERT_TRUE(voice->open(dir.filePath("song.wav"), &error)) << error.toStdString();
    voice->play();
    ASSERT_TRUE(runEventsUntil([&] { return voice->position() > 1.0; }, kServerWaitMs));

    server->hold(true);
    const bool noticed = runEventsUntil([&] { return engine.deviceLost(); }, kServerWaitMs);
    const std::int64_t held = voice->positionFrames();
    QThread::msleep(500);
    const std::int64_t stillHeld = voice->positionFrames();
    server->hold(false);
    ASSERT_TRUE(noticed) << "the hung server went unnoticed";
    EXPECT_EQ(stillHeld, held) << "a voice moved on while the server hung";

    ASSERT_TRUE(runEventsUntil([&] { return !engine.deviceLost(); }, kServerWaitMs))
        << "the device never took sound again";
    EXPECT_TRUE(runEventsUntil([&] { return voice->positionFrames() > held + kSampleRate; }, kServerWaitMs))
        << "the song did not play on";
    engine.stopDevice();
    const QString lines = log.finish();
    EXPECT_EQ(lines.count(QStringLiteral("kelvane: the output device stopped taking sound")), 1)
        << lines.toStdString();
    EXPECT_EQ(lines.count(QStringLiteral("kelvane: the output device takes sound again")), 1)
        << lines.toStdString();
}

} // namespace
