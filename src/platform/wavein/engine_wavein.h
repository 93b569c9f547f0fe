// Capture devices of the audio engine as wave-in devices: the engine's capture list is the device
// list (the default input first in the engine's order, and the monitor of our own output where the
// audio system offers one), and an opened device reads the engine's capture stream, opened with the
// device's period, on the owner's thread (stream_device.h).
#pragma once

#include "platform/wavein/wavein.h"

namespace kelvane::audio {
class Engine;
}

namespace kelvane::wavein {

class EngineWaveInDriver final : public WaveInDriver {
public:
    // Asks the audio system to list the monitors of its outputs among the capture devices. Make the
    // driver before the audio system first starts (before the engine opens its device): that is
    // when the request is read.
    explicit EngineWaveInDriver(audio::Engine& engine);
    int DeviceCount() override;
    QString DeviceName(int index) override;
    int Open(std::unique_ptr<WaveInDevice>* device, int index, const WaveFormat& format,
             std::int32_t periodBytes, QObject* receiver) override;

private:
    audio::Engine& engine_;
};

} // namespace kelvane::wavein
