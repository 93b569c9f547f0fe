// The engine's capture stream is the sample source of a threaded wave-in device; the default
// device (the wave mapper) is the engine's default capture input, opened by an empty name.
//
// A capture stream whose device goes (the sound server ended or was restarted) never records again:
// SDL feeds it silence from then on. The VU meters record for as long as the program runs, so the source
// opens the same device again, on the wave-in capture thread and never on the UI thread: once a second while
// it is gone, with one line on stderr when it goes and one when it is back. Meanwhile no buffer fills, so the
// recorder's buffers and messages keep their order and their contract; the buffer being filled when the
// device went is completed from the new stream.
#include "platform/wavein/engine_wavein.h"

#include "audio/engine.h"
#include "platform/wavein/threaded_device.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

namespace kelvane::wavein {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kReopenInterval = std::chrono::seconds(1);
constexpr int kLostNapMs = 100;

class CaptureSource final : public SampleSource {
public:
    CaptureSource(audio::Engine& engine, QString device, int rate, int channels,
                  std::unique_ptr<audio::CaptureStream> stream)
        : engine_(engine), device_(std::move(device)), rate_(rate), channels_(channels),
          stream_(std::move(stream)) {}

    // SDL goes on calling a lost capture device's callback, with silence: nothing is taken from a
    // stream once its device has gone.
    std::size_t read(std::span<std::int16_t> out) override {
        return stream_ && !stream_->lost() ? stream_->read(out) : 0;
    }

    // Called by the capture thread whenever a buffer still lacks samples: the place to notice a lost
    // device and open it again.
    bool waitForData(std::size_t samples, int timeoutMs) override {
        if (stream_ && !stream_->lost())
            return stream_->waitForData(samples, timeoutMs);
        if (stream_) {
            std::unique_ptr<audio::CaptureStream> gone;
            {
                std::lock_guard lock(streamMutex_);
                gone = std::move(stream_);
            }
            gone.reset(); // closed outside the lock: an interrupt never waits for SDL
            nextTry_ = Clock::now() + kReopenInterval;
            std::fprintf(stderr, "kelvane: the VU meter's capture device was lost (sound server gone?); it "
                                 "is opened again once it is back\n");
        } else if (Clock::now() >= nextTry_) {
            nextTry_ = Clock::now() + kReopenInterval;
            auto stream = engine_.openCapture(device_, rate_, channels_);
            if (stream) {
                std::fprintf(stderr, "kelvane: the VU meter's capture device is back; recording on\n");
                std::lock_guard lock(streamMutex_);
                stream_ = std::move(stream);
                return stream_->waitForData(samples, timeoutMs);
            }
        }
        // Short naps while the device is gone, so that closing the device does not wait long.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeoutMs, kLostNapMs)));
        return false;
    }

    void interrupt() override {
        std::lock_guard lock(streamMutex_);
        if (stream_)
            stream_->wakeReader();
    }

private:
    audio::Engine& engine_;
    const QString device_;
    const int rate_;
    const int channels_;
    // None while the device is gone. The capture thread alone replaces it, under streamMutex_, which
    // interrupt() (the device's other threads) takes to reach it.
    std::unique_ptr<audio::CaptureStream> stream_;
    std::mutex streamMutex_;
    Clock::time_point nextTry_;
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
    const int rate = int(format.samplesPerSec);
    const int channels = int(format.channels);
    auto stream = engine_.openCapture(name, rate, channels);
    if (!stream)
        return kErrorAllocated;
    *device = std::make_unique<ThreadedWaveInDevice>(
        std::make_unique<CaptureSource>(engine_, name, rate, channels, std::move(stream)), format, receiver);
    return kNoError;
}

} // namespace kelvane::wavein
