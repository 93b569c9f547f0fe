// The recorder's start and stop sequences, its message handler and its device and mixer members.
// A buffer belongs to the device from AddBuffer until its message, and to the recorder and the
// GotData handlers from then until it is added again; StopRecord closes the device (which ends its
// thread) before the hidden window goes, so nothing is ever posted to a window that is gone.
#include "capture/wavein_recorder.h"

#include <algorithm>

namespace kelvane::capture {

using namespace kelvane::wavein;

// A null mixers or reports service in `services` falls back to the system's own.
WaveInRecorder::WaveInRecorder(WaveInDriver& driver, Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)), driver_(driver),
      mixers_(services_.mixers ? *services_.mixers : mixer::MixerSystem::System()),
      router_(QStringLiteral("WaveInRecorder"),
              services_.reports ? *services_.reports : ErrorReportService::System()) {}

WaveInRecorder::~WaveInRecorder() {
    // Stopping first closes the device before the window goes; the mixer is released last.
    if (IsRecording())
        StopRecord();
    DestroyWaveInWindow();
    mixer_.reset();
}

// The count and the size below take effect at the next StartRecord; a count below 1 or a size
// below 2 bytes (one 16-bit sample) is refused.
bool WaveInRecorder::SetBufferCount(std::int32_t count) {
    if (count < 1)
        return false;
    bufferCount_ = count;
    return true;
}

bool WaveInRecorder::SetBufferSize(std::int32_t bytes) {
    if (bytes < 2)
        return false;
    bufferSize_ = bytes;
    return true;
}

// --- the hidden window -------------------------------------------------------------------------

WindowHandle WaveInRecorder::CreateWaveInWindow() {
    // A createWindow service, when given, supplies the window in place of a hidden STATIC one.
    const WindowHandle window =
        services_.createWindow
            ? services_.createWindow()
            : MessageWindow::Create(QStringLiteral("STATIC"), QStringLiteral("WAVE_IN_WINDOW"));
    // A window that could not be routed yields 0, but window_ still names it, so the caller's
    // DestroyWaveInWindow removes it.
    return AttachWaveInWindow(window) ? window : 0;
}

bool WaveInRecorder::AttachWaveInWindow(WindowHandle window) {
    window_ = window;
    // Every message routed through the window goes to OnWaveInMessage, which acts only on
    // MM_WIM_DATA.
    const bool routed = router_.sc_Subclass(
        window, 0,
        [this](bool before, bool& handled, std::intptr_t& result, WindowHandle w, std::uint32_t message,
               std::uintptr_t wParam, std::intptr_t lParam, std::intptr_t& user) {
            OnWaveInMessage(before, handled, result, w, message, wParam, lParam, user);
        });
    router_.WatchWindowMessage(window, MM_WIM_DATA, 2);
    return routed;
}

void WaveInRecorder::DetachWaveInWindow() {
    if (window_ != 0) {
        router_.sc_UnSubclass(window_);
        window_ = 0;
    }
}

void WaveInRecorder::DestroyWaveInWindow() {
    // The handle is kept before DetachWaveInWindow zeroes window_, so the window can still be
    // destroyed after it is unrouted.
    const WindowHandle window = window_;
    DetachWaveInWindow();
    if (window != 0)
        MessageWindow::Destroy(window);
    window_ = 0;
}

// --- start and stop ----------------------------------------------------------------------------

void WaveInRecorder::UnprepareDown(int from) {
    // Unprepares buffers `from` down to 0; a `from` of -1, as when the first Prepare fails, does
    // nothing.
    for (int i = from; i >= 0; --i)
        device_->Unprepare(&buffers_[std::size_t(i)]->Header);
}

// Undoes a start that failed after the device opened: the buffers prepared so far, then the
// device, then the window.
void WaveInRecorder::FailStart(int unprepareFrom) {
    UnprepareDown(unprepareFrom);
    device_->Close();
    device_.reset();
    DestroyWaveInWindow();
}

bool WaveInRecorder::StartRecord(std::int32_t samplerate, std::int16_t Channels) {
    // Already capturing: the buffers the device holds stay as they are.
    if (IsRecording())
        return true;
    // The buffer must hold at least one frame of 2 bytes per channel: stereo needs at least 4
    // bytes.
    if (Channels < 1 || samplerate < 1 || bufferSize_ < Channels * 2)
        return false;

    // The old buffers are retired, not freed: a GotData handler further up the stack may still
    // read a span into one, so retired_ is emptied only when no dispatch runs.
    ++generation_;
    for (auto& b : buffers_)
        retired_.push_back(std::move(b));
    buffers_.clear();
    if (dispatchDepth_ == 0)
        retired_.clear();
    buffers_.reserve(std::size_t(bufferCount_));
    for (int i = 0; i < bufferCount_; ++i)
        buffers_.push_back(std::make_unique<WaveInBuffer>());

    // A window left from an earlier start is replaced, so each start routes a fresh one.
    if (window_ != 0)
        DestroyWaveInWindow();
    if (CreateWaveInWindow() == 0) {
        DestroyWaveInWindow();
        return false;
    }

    WaveFormat format;
    format.formatTag = 1;
    format.channels = std::uint16_t(Channels);
    format.samplesPerSec = std::uint32_t(samplerate);
    format.bitsPerSample = 16;
    // For stereo at 44100 Hz, blockAlign is 4 and avgBytesPerSec is 176400.
    format.blockAlign = std::uint16_t(Channels * (16 / 8));
    format.avgBytesPerSec = format.blockAlign * format.samplesPerSec;

    // The device records two buffers at a time: its thread and this one wake once for two GotData,
    // and a handler that acts on every second buffer (the needles) keeps its cadence.
    const std::int32_t periodBytes =
        bufferSize_ / format.blockAlign * format.blockAlign * std::min<std::int32_t>(bufferCount_, 2);
    // The device posts its messages to this window, whose procedure is now routed to
    // OnWaveInMessage.
    MessageWindow* receiver = MessageWindow::FromHandle(window_);
    if (driver_.Open(&device_, selectedDevice_, format, periodBytes, receiver) != kNoError || !device_) {
        device_.reset();
        DestroyWaveInWindow();
        return false;
    }

    for (int i = 0; i < bufferCount_; ++i) {
        WaveInBuffer& b = *buffers_[std::size_t(i)];
        // Samples holds 16-bit values, so an odd byte size rounds up: 5 bytes gives 3 samples.
        b.Samples.assign(std::size_t((bufferSize_ + 1) / 2), 0);
        b.DataAddress = b.Samples.data();
        b.Header = {};
        b.Header.dwBufferLength = bufferSize_;
        b.Header.lpData = b.DataAddress;
        // dwUser carries the buffer's index, which OnWaveInMessage uses to find the buffer again.
        b.Header.dwUser = i;
        if (device_->Prepare(&b.Header) != kNoError) {
            // Only buffers 0 to i-1 were prepared when buffer i fails.
            FailStart(i - 1);
            return false;
        }
    }
    if (device_->Start() != kNoError) {
        FailStart(bufferCount_ - 1);
        return false;
    }
    // Buffers are handed to the device only after Start succeeded; from here each belongs to the
    // device until its MM_WIM_DATA comes.
    for (auto& b : buffers_)
        device_->AddBuffer(&b->Header);
    return true;
}

bool WaveInRecorder::StopRecord() {
    if (device_) {
        // The bump makes a GotData handler still on the stack skip re-adding its buffer once it
        // returns.
        ++generation_;
        device_->Stop();
        device_->Reset();
        for (auto& b : buffers_)
            device_->Unprepare(&b->Header);
        device_->Close();
        device_.reset();
    }
    // The window goes after the device is closed, and this runs and returns true even when nothing
    // was recording.
    DestroyWaveInWindow();
    return true;
}

// --- the routed message ------------------------------------------------------------------------

void WaveInRecorder::OnWaveInMessage(bool, bool&, std::intptr_t&, WindowHandle, std::uint32_t message,
                                     std::uintptr_t, std::intptr_t lParam, std::intptr_t&) {
    if (message != MM_WIM_DATA)
        return;
    // Only a header of our own current buffers is read; anything else is dropped.
    const auto* header = reinterpret_cast<const WaveHeader*>(lParam);
    // lParam is matched by address against the current buffers before it is read, so a header of a
    // retired buffer or an unknown pointer is dropped.
    const auto found = std::find_if(buffers_.begin(), buffers_.end(),
                                    [header](const auto& b) { return &b->Header == header; });
    if (!header || found == buffers_.end())
        return;
    // A copy, since a handler may restart the recorder and reset the buffer's header while GotData
    // runs.
    const WaveHeader copy = (*found)->Header;
    if (copy.dwUser < 0 || copy.dwUser >= std::intptr_t(buffers_.size()))
        return;
    WaveInBuffer& buffer = *buffers_[std::size_t(copy.dwUser)];
    // Kept to tell, after GotData, whether a handler stopped or restarted the recorder.
    const std::uint64_t generation = generation_;

    // dispatchDepth_ keeps retired buffers alive while any handler, nested ones included, may
    // still read them; only the outermost dispatch empties retired_.
    ++dispatchDepth_;
    emit GotData(std::span<const std::int16_t>(buffer.Samples), copy.dwBytesRecorded);
    --dispatchDepth_;
    if (dispatchDepth_ == 0)
        retired_.clear();

    // A handler that stopped (or restarted) the recorder has taken this buffer out of circulation.
    if (device_ && generation == generation_)
        device_->AddBuffer(&buffer.Header);
}

// --- devices and the mixer ---------------------------------------------------------------------

std::int32_t WaveInRecorder::DeviceCount() {
    return driver_.DeviceCount();
}

QString WaveInRecorder::DeviceName(std::int32_t index) {
    const QString name = driver_.DeviceName(index);
    // The driver's name is cut at its first NUL character.
    const qsizetype nul = name.indexOf(QChar(0));
    return nul < 0 ? name : name.left(nul);
}

bool WaveInRecorder::SelectDevice(std::int32_t index) {
    // Only 0 to DeviceCount() - 1 is accepted.
    if (index < 0 || index > DeviceCount() - 1)
        return false;
    // The selection falls back to the wave mapper first, so a failed mixer open leaves the wave
    // mapper selected and no mixer.
    selectedDevice_ = kWaveMapper;
    mixer_.reset();
    mixer_ = mixers_.Open(index, DeviceName(index));
    if (!mixer_)
        return false;
    selectedDevice_ = index;
    return true;
}

int WaveInRecorder::RecordingDestination() {
    // The first destination of the wave-in component type, or -1 when there is no mixer or none
    // matches.
    if (!mixer_)
        return -1;
    const int count = mixer_->DestinationCount();
    for (int d = 0; d < count; ++d) {
        mixer::MixerLine line;
        if (mixer_->GetDestinationLine(d, &line) == mixer::kNoError &&
            line.dwComponentType == mixer::kComponentDstWaveIn)
            return d;
    }
    return -1;
}

std::int32_t WaveInRecorder::MixerLineCount() {
    // A negative selection gives no lines.
    if (selectedDevice_ < 0)
        return 0;
    const int d = RecordingDestination();
    mixer::MixerLine line;
    if (d < 0 || mixer_->GetDestinationLine(d, &line) != mixer::kNoError)
        return 0;
    return std::int32_t(line.cConnections);
}

QString WaveInRecorder::MixerLineName(std::int32_t index) {
    if (selectedDevice_ < 0)
        return {};
    const int d = RecordingDestination();
    mixer::MixerLine line;
    if (d < 0 || mixer_->GetSourceLine(d, index, &line) != mixer::kNoError)
        return {};
    return mixer::FieldText(line.szName);
}

bool WaveInRecorder::SelectMixerLine(std::int32_t index) {
    if (selectedDevice_ < 0)
        return false;
    return SetWaveInMuxItem(MixerLineCount() - index - 1);
}

std::int32_t WaveInRecorder::SelectedMixerLine() {
    if (!mixer_)
        return 0;
    return MixerLineCount() - GetWaveInMuxItem() - 1;
}

std::int32_t WaveInRecorder::MixerLineType(std::int32_t index) {
    // -1 names the selected line.
    if (index == -1)
        index = SelectedMixerLine();
    const int d = RecordingDestination();
    mixer::MixerLine line;
    if (d < 0 || mixer_->GetSourceLine(d, index, &line) != mixer::kNoError)
        return 0;
    return std::int32_t(line.dwComponentType);
}

std::int32_t WaveInRecorder::MixerLineVolume() {
    const int d = RecordingDestination();
    if (d < 0)
        return 0;
    // The first channel's value, or 0 when the line has no volume control.
    const auto values = GetSourceLineVolume(d, SelectedMixerLine());
    return values.empty() ? 0 : values.front();
}

void WaveInRecorder::SetMixerLineVolume(std::int32_t Volume) {
    const int d = RecordingDestination();
    if (d < 0)
        return;
    SetSourceLineVolume(d, SelectedMixerLine(), Volume);
}

bool WaveInRecorder::SourceLineVolumeControl(int destination, int source, mixer::MixerLine& line,
                                             mixer::MixerControl& volume) {
    if (mixer_->GetSourceLine(destination, source, &line) != mixer::kNoError)
        return false;
    std::vector<mixer::MixerControl> controls;
    if (mixer_->GetLineControls(line.dwLineID, mixer::kControlVolume, 1, &controls) != mixer::kNoError ||
        controls.empty())
        return false;
    volume = controls.front();
    return true;
}

// The volume values of a source line, one per channel of the line.
std::vector<std::int32_t> WaveInRecorder::GetSourceLineVolume(int destination, int source) {
    mixer::MixerLine line;
    mixer::MixerControl volume;
    if (!SourceLineVolumeControl(destination, source, line, volume))
        return {};
    // At least one value is read even when the line reports no channels.
    std::vector<std::int32_t> values(std::max<std::size_t>(line.cChannels, 1), 0);
    mixer_->GetControlDetails(volume.dwControlID, int(values.size()), 0, values);
    return values;
}

void WaveInRecorder::SetSourceLineVolume(int destination, int source, std::int32_t value) {
    mixer::MixerLine line;
    mixer::MixerControl volume;
    if (!SourceLineVolumeControl(destination, source, line, volume))
        return;
    // The same value goes to every channel of the line.
    const std::vector<std::int32_t> values(std::max<std::size_t>(line.cChannels, 1), value);
    mixer_->SetControlDetails(volume.dwControlID, int(values.size()), 0, values);
}

// The recording destination's multiplexer: the item that records (the last one set), and choosing
// one. The walk runs once, whichever destination records.
bool WaveInRecorder::WaveInMuxControls(std::vector<mixer::MixerControl>& controls) {
    if (!mixer_)
        return false;
    mixer::MixerLine line;
    // The destination is found by its component type, then read again by its index, so line holds
    // that destination's own line and control count.
    if (mixer_->GetLineByComponentType(mixer::kComponentDstWaveIn, &line) != mixer::kNoError ||
        mixer_->GetDestinationLine(int(line.dwDestination), &line) != mixer::kNoError)
        return false;
    // At least one control is asked for even when the line reports none.
    return mixer_->GetLineControls(line.dwLineID, mixer::kControlMux,
                                   int(std::max<std::uint32_t>(line.cControls, 1)),
                                   &controls) == mixer::kNoError;
}

namespace {

// Reads the items of each mux control and hands them to `visit`, whose true writes them back.
template <class Visit>
void VisitMuxItems(mixer::Mixer& mixer, const std::vector<mixer::MixerControl>& controls, Visit visit) {
    for (const auto& c : controls) {
        // Only controls whose type has every mux bit set are read.
        if ((c.dwControlType & mixer::kControlMux) != mixer::kControlMux)
            continue;
        std::vector<std::int32_t> items(c.cMultipleItems, 0);
        mixer.GetControlDetails(c.dwControlID, 1, int(items.size()), items);
        if (visit(items))
            mixer.SetControlDetails(c.dwControlID, 1, int(items.size()), items);
    }
}

} // namespace

std::int32_t WaveInRecorder::GetWaveInMuxItem() {
    std::vector<mixer::MixerControl> controls;
    if (!WaveInMuxControls(controls))
        return 0;
    std::int32_t result = 0;
    VisitMuxItems(*mixer_, controls, [&](const std::vector<std::int32_t>& items) {
        // The last nonzero item wins; with none set, or when the controls cannot be read, the
        // answer is 0.
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i] != 0)
                result = std::int32_t(i);
        return false;
    });
    return result;
}

bool WaveInRecorder::SetWaveInMuxItem(std::int32_t item) {
    std::vector<mixer::MixerControl> controls;
    if (item < 0 || !WaveInMuxControls(controls))
        return false;
    // A negative item, or no mux controls to read, gives false; an item past the first control's
    // item count gives true and changes nothing.
    if (controls.empty() || std::uint32_t(item) >= controls.front().cMultipleItems)
        return true;
    VisitMuxItems(*mixer_, controls, [&](std::vector<std::int32_t>& items) {
        for (std::size_t i = 0; i < items.size(); ++i)
            items[i] = std::int32_t(i) == item ? 1 : 0;
        return true;
    });
    return true;
}

} // namespace kelvane::capture
