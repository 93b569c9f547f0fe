// The engine's capture stream is the sample source of a threaded wave-in device; the default
// device (the wave mapper) is the engine's default capture input, opened by an empty name.
#include "platform/wavein/engine_wavein.h"

#include "audio/engine.h"
#include "platform/wavein/threaded_device.h"

namespace kelvane::wavein {
namespace {

class CaptureSource final : public SampleSource {
public:
    explicit CaptureSource(std::unique_ptr<audio::CaptureStream> stream) : stream_(std::move(stream)) {}
    std::size_t read(std::span<std::int16_t> out) override { return stream_->read(out); }
    bool waitForData(int timeoutMs) override { return stream_->waitForData(timeoutMs); }

private:
    std::unique_ptr<audio::CaptureStream> stream_;
};

} // namespace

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
                             QObject* receiver) {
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
    auto stream = engine_.openCapture(name, int(format.samplesPerSec), int(format.channels));
    if (!stream)
        return kErrorAllocated;
    *device = std::make_unique<ThreadedWaveInDevice>(std::make_unique<CaptureSource>(std::move(stream)),
                                                     format, receiver);
    return kNoError;
}

} // namespace kelvane::wavein
