// The recorder through the whole capture path: the audio engine's SDL capture on SDL's "disk"
// driver, which reads its input from a file, into the wave-in device on this thread and the
// recorder's routed window. The input is generated here: stereo, the left channel a full-scale sine, the
// right one silent.
#include "audio/engine.h"
#include "capture/wavein_recorder.h"
#include "meters/vu_common.h"
#include "platform/wavein/engine_wavein.h"
#include "support/fake_reports.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace kelvane;

TEST(RecorderOnDiskCapture, DeliversFullBuffersWithTheChannelsApart) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString input = dir.filePath("in.raw");
    {
        // Two seconds at 44100 Hz: a 441 Hz sine has its crest exactly on every 100th frame.
        std::vector<std::int16_t> samples(2 * 88200, 0);
        for (std::size_t f = 0; f < 88200; ++f)
            samples[2 * f] =
                std::int16_t(std::lround(32767.0 * std::sin(2 * std::numbers::pi * double(f) / 100.0)));
        QFile file(input);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(samples.data()), qint64(samples.size() * 2));
    }
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILEIN", QFile::encodeName(input));
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(dir.filePath("out.raw")));

    audio::Engine engine(audio::Engine::Options{.openDevice = false});
    wavein::EngineWaveInDriver driver(engine);
    kelvane::testing::FakeReports reports;
    struct Got {
        std::int32_t len, left, right;
    };
    std::vector<Got> got;
    {
        capture::WaveInRecorder rec(driver, {.reports = &reports});
        QObject::connect(
            &rec, &capture::WaveInRecorder::GotData,
            [&](std::span<const std::int16_t> buffer, std::int32_t len) {
                const auto recorded = meters::RecordedPart(buffer, len);
                got.push_back({len, meters::GetPeak(recorded, 0, 2), meters::GetPeak(recorded, 1, 2)});
            });
        ASSERT_TRUE(rec.StartRecord(44100, 2));
        const QDeadlineTimer deadline(20000);
        while (got.size() < 3 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        rec.StopRecord();
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qputenv("SDL_AUDIODRIVER", "dummy");

    ASSERT_GE(got.size(), 3u);
    for (const Got& g : got) {
        EXPECT_EQ(g.len, 10240);
        EXPECT_EQ(g.left, 32767);
        EXPECT_EQ(g.right, 1);
    }
    EXPECT_TRUE(reports.log.isEmpty());
}
