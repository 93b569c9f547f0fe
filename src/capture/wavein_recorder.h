// WaveInRecorder: captures the sound card's input into a small ring of 16-bit buffers and hands
// each filled buffer to its owner through GotData, then gives the buffer back to the device. The
// device records two buffers at a time and posts each filled one to a hidden window, whose routed
// messages reach OnWaveInMessage on the UI thread; GotData therefore runs there, between other
// events, in the order the device filled the buffers.
//
// GotData(intBuffer, lngLen): intBuffer is the buffer's whole array of BufferSize / 2 samples
// (channels interleaved, the first at even indices), valid only during the signal; lngLen is the
// number of bytes recorded into it. Connect it directly (same thread); handlers copy what they keep.
#pragma once

#include "capture/message_window.h"
#include "capture/warning_box.h"
#include "capture/window_router.h"
#include "platform/mixer/mixer.h"
#include "platform/wavein/wavein.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace kelvane::capture {

struct WaveInBuffer {
    wavein::WaveHeader Header;
    std::vector<std::int16_t> Samples;
    std::int16_t* DataAddress = nullptr;
};

class WaveInRecorder : public QObject {
    Q_OBJECT
public:
    struct Services {
        mixer::MixerSystem* mixers = nullptr;       // default: mixer::MixerSystem::System()
        ErrorReportService* reports = nullptr;      // default: ErrorReportService::System()
        std::function<WindowHandle()> createWindow; // default: the hidden "STATIC" window
    };

    // The driver is the system's capture devices (the audio engine's in the program).
    WaveInRecorder(wavein::WaveInDriver& driver, Services services, QObject* parent = nullptr);
    ~WaveInRecorder() override;

    bool IsRecording() const { return device_ != nullptr; }
    bool StopRecord();
    bool StartRecord(std::int32_t samplerate, std::int16_t Channels);
    std::int32_t BufferCount() const { return bufferCount_; }
    // Refuses (false, nothing stored) fewer than one buffer.
    bool SetBufferCount(std::int32_t count);
    std::int32_t BufferSize() const { return bufferSize_; }
    // Refuses (false, nothing stored) less than one 16-bit sample; StartRecord also refuses a
    // size below one frame of the channels it opens.
    bool SetBufferSize(std::int32_t bytes);

    // The capture devices and the recording side of the selected device's mixer.
    std::int32_t DeviceCount();
    QString DeviceName(std::int32_t index);
    bool SelectDevice(std::int32_t index);
    std::int32_t MixerLineCount();
    QString MixerLineName(std::int32_t index);
    bool SelectMixerLine(std::int32_t index);
    std::int32_t SelectedDevice() const { return selectedDevice_; }
    std::int32_t SelectedMixerLine();
    std::int32_t MixerLineType(std::int32_t index);
    std::int32_t MixerLineVolume();
    void SetMixerLineVolume(std::int32_t Volume);

    // The hidden window while recording (0 when there is none), and its routing, for hosts and
    // tests that look inside.
    WindowHandle WindowHandleValue() const { return window_; }
    WindowRouter& Router() { return router_; }

signals:
    void GotData(std::span<const std::int16_t> intBuffer, std::int32_t lngLen);

private:
    WindowHandle CreateWaveInWindow();
    bool AttachWaveInWindow(WindowHandle window);
    void DetachWaveInWindow();
    void DestroyWaveInWindow();
    void OnWaveInMessage(bool before, bool& handled, std::intptr_t& result, WindowHandle window,
                         std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam,
                         std::intptr_t& userValue);
    void UnprepareDown(int from); // unprepares buffers from..0
    void FailStart(int unprepareFrom);

    // Mixer helpers (the recording destination and its multiplexer)
    int RecordingDestination();
    std::int32_t GetWaveInMuxItem();
    bool SetWaveInMuxItem(std::int32_t item);
    // The recording destination's multiplexer controls; false when a lookup fails.
    bool WaveInMuxControls(std::vector<mixer::MixerControl>& controls);
    std::vector<std::int32_t> GetSourceLineVolume(int destination, int source);
    void SetSourceLineVolume(int destination, int source, std::int32_t value);
    // A source line and its volume control; false when either is missing.
    bool SourceLineVolumeControl(int destination, int source, mixer::MixerLine& line,
                                 mixer::MixerControl& volume);

    Services services_;
    wavein::WaveInDriver& driver_;
    mixer::MixerSystem& mixers_;
    WindowRouter router_;

    std::unique_ptr<mixer::Mixer> mixer_;
    std::unique_ptr<wavein::WaveInDevice> device_;
    std::int32_t bufferCount_ = 5;
    std::int32_t bufferSize_ = 10240;
    std::int32_t selectedDevice_ = wavein::kWaveMapper;
    WindowHandle window_ = 0;
    std::vector<std::unique_ptr<WaveInBuffer>> buffers_;
    // Arrays replaced while a handler may still hold one; dropped once no message is in progress.
    std::vector<std::unique_ptr<WaveInBuffer>> retired_;
    int dispatchDepth_ = 0;
    std::uint64_t generation_ = 0; // bumped by every start and stop
};

} // namespace kelvane::capture
