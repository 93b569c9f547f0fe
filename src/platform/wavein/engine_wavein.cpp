// The engine's capture streams as wave-in devices; the default device (the wave mapper) is the
// engine's default capture input, opened by an empty name. A lost stream is opened again by the same
// name, format and period (stream_device.h).
#include "platform/wavein/engine_wavein.h"

#include "audio/engine.h"
#include "platform/wavein/stream_device.h"

#include <algorithm>

namespace kelvane::wavein {

EngineWaveInDriver::EngineWaveInDriver(audio::Engine& engine) : engine_(engine) {}

int EngineWaveInDriver::DeviceCount() {
    return int(audio::Engine::captureDevices().size());
}

QString EngineWaveInDriver::DeviceName(int index) {
    const auto devices = audio::Engine::captureDevices();
    if (index < 0 || index >= int(devices.size()))
        return {};
    return devices[std::size_t(index)].name;
}

int EngineWaveInDriver::Open(std::unique_ptr<WaveInDevice>* device, int index, const WaveFormat& format,
                             std::int32_t periodBytes, QObject* receiver) {
    if (!device || !receiver)
        return kErrorInvalidParam;
    if (format.formatTag != 1 || format.bitsPerSample != 16 || format.channels < 1 ||
        format.samplesPerSec < 1)
        return kErrorInvalidParam;
    QString name;
    if (index != kWaveMapper) {
        const auto devices = audio::Engine::captureDevices();
        if (index < 0 || index >= int(devices.size()))
            return kErrorBadDevice;
        name = devices[std::size_t(index)].name;
    }
    const int rate = int(format.samplesPerSec);
    const int channels = int(format.channels);
    const int frameBytes = std::max<int>(format.blockAlign, 2);
    const int periodFrames = std::clamp(periodBytes / frameBytes, 1, 65535);
    auto open = [&engine = engine_, name, rate, channels, periodFrames] {
        return engine.openCapture(name, rate, channels, nullptr, periodFrames);
    };
    auto stream = open();
    if (!stream)
        return kErrorAllocated;
    *device = std::make_unique<StreamWaveInDevice>(std::move(stream), open, format, periodBytes, receiver);
    return kNoError;
}

} // namespace kelvane::wavein
