// Capture through SDL's disk driver, which reads a raw file as if it came from a microphone: the
// samples arrive in order on the reader's thread, a wait for a whole buffer ends when it is all there.
#include "audio/engine.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

using namespace kelvane::audio;

namespace {

TEST(Capture, ReadsWhatTheDeviceDelivers) {
    QTemporaryDir dir;
    const QString input = dir.filePath("input.raw");
    std::vector<std::int16_t> samples(2 * 22050);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::int16_t>((i * 7) % 30000);
    }
    {
        QFile f(input);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(samples.data()), static_cast<qint64>(samples.size() * 2));
    }
    // The disk driver must be chosen before SDL's audio starts in this program.
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILEIN", QFile::encodeName(input));
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(dir.filePath("output.raw")));
    qputenv("SDL_DISKAUDIODELAY", "1");

    const auto devices = Engine::captureDevices();
    ASSERT_FALSE(devices.empty());
    for (const auto& d : devices) {
        EXPECT_FALSE(d.monitorOfOutput) << d.name.toStdString();
    }

    Engine engine(Engine::Options{.openDevice = false});
    QString error;
    auto stream = engine.openCapture(QString(), 44100, 2, &error);
    ASSERT_NE(stream, nullptr) << error.toStdString();
    EXPECT_EQ(stream->sampleRate(), 44100);
    EXPECT_EQ(stream->channels(), 2);

    std::vector<std::int16_t> got;
    std::vector<std::int16_t> buffer(4096);
    while (got.size() < 20000) {
        // A wait for a whole buffer ends once all of it is there, in one read.
        ASSERT_TRUE(stream->waitForData(buffer.size(), 5000));
        const std::size_t n = stream->read(buffer);
        ASSERT_EQ(n, buffer.size());
        got.insert(got.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
    }
    for (std::size_t i = 0; i < 20000; ++i) {
        ASSERT_EQ(got[i], samples[i]) << i;
    }
    EXPECT_EQ(engine.openCapture(QString(), 44100, 5, &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
