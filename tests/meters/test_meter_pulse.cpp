// The VU meter on a real sound server: a private PulseAudio server whose default source is the
// monitor of its null sink, a song whose level steps four times a second played through the engine,
// and the meter recording the default source through the engine's wave-in driver, as in the
// program. The server is killed and started again on the same socket: the meter's recorder says
// once that its device went, gets no buffer while it is gone, gets buffers again once the server is
// back (how soon is printed), says so once, and its needles follow the song again.
#include "audio/engine.h"
#include "meters/meter.h"
#include "platform/wavein/engine_wavein.h"
#include "support/audio_fixtures.h"
#include "support/fake_reports.h"
#include "support/sound_server_test.h"
#include "support/stderr_capture.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <set>
#include <utility>

using namespace kelvane;
namespace fx = kelvane::testing;

namespace {

// A 1 kHz tone whose level steps through four values, a quarter of a second each: on the meter's
// style 1 they are four tips far apart.
fx::Signal steppedLevels() {
    return [](long long frame, int) {
        static constexpr double kLevels[] = {0.1, 0.3, 0.6, 0.9};
        const double level = kLevels[(frame / (audio::kSampleRate / 4)) % 4];
        return level * std::sin(2 * std::numbers::pi * 1000.0 * double(frame) / audio::kSampleRate);
    };
}

class MeterOnServer : public fx::SoundServerTest {
protected:
    // The left needle's tips seen since `from` (an index into tips).
    std::size_t distinctTips(std::size_t from) const {
        std::set<std::pair<int, int>> seen;
        for (std::size_t i = from; i < tips.size(); ++i)
            seen.insert(tips[i]);
        return seen.size();
    }

    std::vector<std::pair<int, int>> tips; // the left needle's tip after every buffer
};

TEST_F(MeterOnServer, RecordsAgainOnceTheServerIsBack) {
    const QString song = dir.filePath("song.wav");
    ASSERT_TRUE(fx::writeWav(song, 40.0, steppedLevels()));
    QString error;
    audio::Engine engine;
    ASSERT_TRUE(engine.start(&error)) << error.toStdString();
    audio::Voice* voice = engine.createVoice("song");
    ASSERT_TRUE(voice->open(song, &error)) << error.toStdString();
    voice->play();

    wavein::EngineWaveInDriver driver(engine);
    fx::FakeReports reports;
    meters::Meter meter(driver, nullptr, capture::WaveInRecorder::Services{.reports = &reports});
    meter.InitProperties();
    meter.SetStyle(1);
    int buffers = 0;
    QObject::connect(&meter.Recorder(), &capture::WaveInRecorder::GotData, [&] {
        ++buffers;
        const meters::MeterFace* left = meter.Face(1, false);
        tips.emplace_back(left->X2, left->Y2);
    });
    fx::StderrCapture log(dir.filePath("stderr.txt"));
    meter.StartVU();
    ASSERT_TRUE(meter.Recorder().IsRecording());
    ASSERT_TRUE(runEventsUntil([&] { return buffers >= 20 && distinctTips(0) >= 3; }, kServerWaitMs))
        << buffers << " buffers, " << distinctTips(0) << " needle places";

    server->kill();
    ASSERT_TRUE(runEventsUntil(
        [&] { return log.text().contains(QLatin1String("the VU meter's capture device was lost")); },
        kServerWaitMs))
        << "the lost capture device went unnoticed: " << log.text().toStdString();
    runEventsUntil([] { return false; }, 300); // what was posted before the loss
    const int held = buffers;
    runEventsUntil([] { return false; }, 1000);
    EXPECT_EQ(buffers, held) << "buffers came with no device";
    EXPECT_TRUE(meter.Recorder().IsRecording());

    ASSERT_TRUE(server->start(&error)) << error.toStdString();
    QElapsedTimer sinceUp;
    sinceUp.start();
    // A null sink with no stream renders in blocks of up to 2 s and takes up a stream's shorter
    // latency only when one ends (a sound card's sink never sleeps so): a monitor recording with a
    // short latency wakes it, and from its first data on the server is back.
    fx::MonitorRecording wake(*server, dir.filePath("wake.raw"));
    ASSERT_TRUE(wake.start(&error)) << error.toStdString();
    const qint64 wokenMs = sinceUp.elapsed();
    QElapsedTimer sinceBack;
    sinceBack.start();
    ASSERT_TRUE(runEventsUntil([&] { return buffers > held; }, kServerWaitMs))
        << "no buffer since the server's return";
    const qint64 backMs = sinceBack.elapsed();
    // The song plays on (the output is reopened too) and the needles follow it.
    const std::size_t after = tips.size();
    EXPECT_TRUE(runEventsUntil([&] { return distinctTips(after) >= 3; }, kServerWaitMs))
        << distinctTips(after) << " needle places since the server's return";

    meter.StopVU();
    engine.stopDevice();
    const QString lines = log.finish();
    EXPECT_EQ(lines.count(QLatin1String("kelvane: the VU meter's capture device was lost")), 1)
        << lines.toStdString();
    EXPECT_EQ(lines.count(QLatin1String("kelvane: the VU meter's capture device is back")), 1)
        << lines.toStdString();
    EXPECT_TRUE(reports.log.isEmpty() && reports.boxes.isEmpty()) << reports.log.join('\n').toStdString();
    std::printf("buffers again %lld ms after the server rendered (it answered %lld ms before that); "
                "%d buffers in all\n",
                static_cast<long long>(backMs), static_cast<long long>(wokenMs), buffers);
}

} // namespace
