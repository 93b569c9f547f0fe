// The audio engine's capture devices as wave-in devices: the monitors of the outputs are asked
// for whenever the audio system starts, and a device the list does not hold is refused.
#include "audio/engine.h"
#include "platform/wavein/engine_wavein.h"

#include <QObject>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace kelvane;

TEST(EngineWaveIn, AsksForOutputMonitorsAndRefusesUnknownDevices) {
    ::unsetenv("SDL_AUDIO_INCLUDE_MONITORS");
    audio::Engine engine(audio::Engine::Options{.openDevice = false});
    wavein::EngineWaveInDriver driver(engine);
    const int count = driver.DeviceCount(); // lists the devices, starting the audio system
    const char* monitors = SDL_GetHint(SDL_HINT_AUDIO_INCLUDE_MONITORS);
    ASSERT_NE(monitors, nullptr);
    EXPECT_STREQ(monitors, "1");

    QObject receiver;
    std::unique_ptr<wavein::WaveInDevice> device;
    const wavein::WaveFormat format;
    EXPECT_EQ(driver.Open(&device, count, format, 4096, &receiver), wavein::kErrorBadDevice);
    EXPECT_EQ(driver.Open(&device, -2, format, 4096, &receiver), wavein::kErrorBadDevice);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(driver.DeviceName(driver.DeviceCount()), QString());
}
