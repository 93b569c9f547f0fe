// The capture control; see audio_capture.h.
#include "platform/audiocapture/audio_capture.h"

#include "audio/engine.h"
#include "ondemand/libraries.h"
#include "platform/audiocapture/recording_session.h"
#include "platform/audiocapture/sample_source.h"
#include "platform/audiocapture/waveform_window.h"
#include "platform/mixer/mixer.h"

#include <QColor>
#include <QWidget>

#include <algorithm>

namespace kelvane::audiocapture {

namespace {

// The CaptureDevices the constructor installs when the services give none: List asks the engine
// class for its capture devices, and Open opens a stream on the engine this object holds a
// reference to.
class EngineCaptureDevices final : public CaptureDevices {
public:
    explicit EngineCaptureDevices(audio::Engine& engine) : engine_(engine) {}
    std::vector<audio::CaptureDeviceInfo> List() override { return audio::Engine::captureDevices(); }
    std::unique_ptr<audio::CaptureStream> Open(const QString& name, int sampleRate, int channels,
                                               QString* error) override {
        return engine_.openCapture(name, sampleRate, channels, error);
    }

private:
    audio::Engine& engine_;
};

// Colours arrive as &H00BBGGRR, so the low byte is red and the third byte is blue; 0x001F5AFF, for
// example, gives red 255, green 90, blue 31. The top byte is never read.
QColor FromBgr(std::uint32_t bgr) {
    return QColor(int(bgr & 0xff), int((bgr >> 8) & 0xff), int((bgr >> 16) & 0xff));
}

// The source lines of the mixer's recording destination, in order.
QStringList SourceLines(mixer::Mixer& m) {
    // An empty list when the mixer has no recording destination. A source line that cannot be read
    // is skipped, so the list can be shorter than cConnections, and selectPin then refuses because
    // the multiplexer's item count no longer matches.
    QStringList names;
    mixer::MixerLine destination;
    if (m.GetLineByComponentType(mixer::kComponentDstWaveIn, &destination) != mixer::kNoError)
        return names;
    for (std::uint32_t s = 0; s < destination.cConnections; ++s) {
        mixer::MixerLine line;
        if (m.GetSourceLine(int(destination.dwDestination), int(s), &line) == mixer::kNoError)
            names << mixer::FieldText(line.szName);
    }
    return names;
}

} // namespace

AudioCapture::AudioCapture(audio::Engine& engine, Services services, QObject* parent)
    : AudioCaptureControl(parent), engine_(engine), services_(services),
      tap_(std::make_unique<WaveformTap>()) {
    // After this, services_.devices is never null, so devices() and StartRecord call through it
    // without a check; ownDevices_ keeps the default alive as long as the control.
    if (!services_.devices) {
        ownDevices_ = std::make_unique<EngineCaptureDevices>(engine_);
        services_.devices = ownDevices_.get();
    }
}

AudioCapture::~AudioCapture() {
    // Stopping first also detaches the engine's master listener while the feed still exists.
    // waveform_ is a QPointer, so a window already deleted with its parent reads as null here.
    StopRecord(); // the file is completed with what it holds
    delete waveform_.data();
}

std::vector<audio::CaptureDeviceInfo> AudioCapture::devices() {
    return services_.devices->List();
}

QStringList AudioCapture::AudioDevices() {
    QStringList names;
    for (const auto& d : devices())
        names << d.name;
    return names;
}

std::vector<InputPin> AudioCapture::pinsOf(int index, const QString& name) {
    mixer::MixerSystem& mixers = services_.mixers ? *services_.mixers : mixer::MixerSystem::System();
    std::vector<InputPin> pins;
    if (auto m = mixers.Open(index, name))
        for (const QString& line : SourceLines(*m))
            pins.push_back({line});
    // A mixer that cannot be opened, or one without source lines, still gives one pin, so after
    // ChooseDevice with a valid index InputPins is never empty.
    if (pins.empty())
        pins.push_back({QStringLiteral("Default input")});
    return pins;
}

void AudioCapture::ChooseDevice(int index) {
    const auto list = devices();
    pins_.clear();
    // The device list is read afresh, so the index refers to the devices as they are now; an index
    // outside it leaves no pins at all.
    if (index >= 0 && index < int(list.size()))
        pins_ = pinsOf(index, list[std::size_t(index)].name);
}

// The mixer's capture source for the pin; the multiplexer's items run the other way round from the
// source lines. A mixer that refuses leaves the device recording what it did.
void AudioCapture::selectPin(int device, const QString& name, int pin) {
    mixer::MixerSystem& mixers = services_.mixers ? *services_.mixers : mixer::MixerSystem::System();
    // A negative pin means none was chosen: the mixer is not opened and the device records from
    // whatever source it has.
    auto m = pin >= 0 ? mixers.Open(device, name) : nullptr;
    if (!m)
        return;
    const int lines = int(SourceLines(*m).size());
    mixer::MixerControl mux;
    // The index mapping below holds only if the multiplexer has exactly one item per source line,
    // so any other count leaves the mixer untouched.
    if (pin >= lines || !mixer::GetMixerControl(*m, mixer::kComponentDstWaveIn, mixer::kControlMux, mux) ||
        int(mux.cMultipleItems) != lines)
        return;
    std::vector<std::int32_t> items(std::size_t(lines), 0);
    // With 4 lines, pin 0 sets items[3] and pin 3 sets items[0]; exactly one item is on.
    items[std::size_t(lines - 1 - pin)] = 1;
    m->SetControlDetails(mux.dwControlID, 1, lines, items);
}

void AudioCapture::setVolume(double gain) {
    // A gain of 1.5 is stored as 1.0. Without a session the value waits for the next start.
    volume_ = std::clamp(gain, 0.0, 1.0);
    if (session_)
        session_->SetVolume(float(volume_));
}

void AudioCapture::setPitch(int semitones) {
    // 25 is stored as 20. The pitch is kept even while the pitch shift is off; pitchOn_ is read
    // only at the start.
    pitch_ = std::clamp(semitones, -20, 20);
    if (session_)
        session_->SetPitch(pitch_);
}

bool AudioCapture::fail(const QString& why) {
    // Returning false lets StartRecord end with `return fail(...)`; state_ stays Idle on every
    // such path.
    lastError_ = why;
    return false;
}

bool AudioCapture::StartRecord() {
    if (state_ != RecordState::Idle)
        return fail(QStringLiteral("a recording is already running"));
    lastError_.clear();
    // KeptSeconds reads 0 from here until this recording ends.
    keptSeconds_ = 0;
    QString error;
    const auto spec = OutputFor(settings_, &error);
    if (!spec)
        return fail(error);
    if (outputFile_.isEmpty())
        return fail(QStringLiteral("no output file is set"));
    // The encoders' library, loaded on first use, before the source runs: its loading must not
    // cost the recording's first seconds.
    if (!ondemand::LoadFfmpeg(&error))
        return fail(error);

    std::unique_ptr<SampleSource> source;
    MasterFeed* feed = nullptr;
    // The session takes ownership of the source, so the raw feed pointer is kept for the engine's
    // master listener.
    if (speaker_) {
        auto master = std::make_unique<MasterFeed>();
        feed = master.get();
        source = std::move(master);
    } else {
        const auto list = devices();
        if (device_ < 0 || device_ >= int(list.size()))
            return fail(QStringLiteral("no capture device is chosen"));
        const QString name = list[std::size_t(device_)].name;
        // The pin is set on the mixer before the stream opens, so the stream starts on the chosen
        // source.
        selectPin(device_, name, pin_);
        // The source is always opened at kSourceRate and kSourceChannels; the encoder receives
        // kSourceRate and the output spec, whatever rate and channels the file uses.
        auto stream = services_.devices->Open(name, kSourceRate, kSourceChannels, &error);
        if (!stream)
            return fail(error);
        source = std::make_unique<DeviceSource>(std::move(stream));
    }
    auto encoder = FileEncoder::Open(outputFile_, *spec, kSourceRate, &error);
    if (!encoder)
        return fail(error);

    output_ = *spec;
    tap_->Clear();
    // The session's end callback does not call endedByItself directly; it queues it onto this
    // object, so it runs later on the control's thread.
    session_ = std::make_unique<RecordingSession>(
        std::move(source), std::move(encoder), spec->channels, pitchOn_, *tap_, [this] {
            QMetaObject::invokeMethod(
                this, [this] { endedByItself(); }, Qt::QueuedConnection);
        });
    // Volume and pitch are set before Start, so the first samples already carry them.
    session_->SetVolume(float(volume_));
    session_->SetPitch(pitch_);
    session_->Start();
    // The master listener is installed only once the session runs, so the audio thread's first
    // Push lands in a started session.
    if (feed) {
        feed_ = feed;
        engine_.setMasterListener([feed](std::span<const float> period) { feed->Push(period); },
                                  [feed] { feed->Prepare(); });
    }
    state_ = RecordState::Recording;
    placeWaveform();
    return true;
}

void AudioCapture::finish() {
    // The listener must go before session_.reset(), since the session owns the feed the audio
    // thread copies into.
    if (feed_) {
        engine_.setMasterListener({}); // returns once the audio thread no longer copies into the feed
        feed_ = nullptr;
    }
    QString error;
    // A failed Stop only records its reason; the control still returns to Idle.
    if (!session_->Stop(&error))
        lastError_ = error;
    // The counters are copied before the session is destroyed; RecordedSeconds and LostSeconds
    // read these copies once session_ is null.
    recordedSeconds_ = double(session_->RecordedFrames()) / kSourceRate;
    keptSeconds_ = session_->KeptSeconds();
    lostSeconds_ = double(session_->OverrunFrames()) / kSourceRate;
    session_.reset();
    state_ = RecordState::Idle;
    if (waveform_)
        waveform_->hide();
}

void AudioCapture::StopRecord() {
    // Being a no-op when idle lets the destructor call it unconditionally.
    if (state_ == RecordState::Idle)
        return;
    finish();
}

void AudioCapture::endedByItself() {
    // The call was queued, so StopRecord may already have ended the session (session_ null), or a
    // new one may be running; both cases return here.
    if (!session_ || session_->end() == RecordingSession::End::Running)
        return;
    const bool deviceLost = session_->end() == RecordingSession::End::DeviceLost;
    // The end and its message are read before finish() destroys the session.
    const QString message = session_->endMessage();
    finish();
    emit RecordingEnded(deviceLost ? QStringLiteral("the recording device is gone") : message);
}

void AudioCapture::PauseRecord() {
    // Pause acts only while Recording and Resume only while Paused; calls in any other state are
    // ignored.
    if (state_ != RecordState::Recording)
        return;
    session_->SetPaused(true);
    state_ = RecordState::Paused;
}

void AudioCapture::ResumeRecord() {
    if (state_ != RecordState::Paused)
        return;
    session_->SetPaused(false);
    state_ = RecordState::Recording;
}

double AudioCapture::RecordedSeconds() const {
    return session_ ? double(session_->RecordedFrames()) / kSourceRate : recordedSeconds_;
}

double AudioCapture::LostSeconds() const {
    return session_ ? double(session_->OverrunFrames()) / kSourceRate : lostSeconds_;
}

// The waveform window of a start: made afresh in the mode (child or pop-up) of this start.
void AudioCapture::placeWaveform() {
    // Each start replaces the window, so settings changed while idle take effect; when the
    // waveform is not shown, the QPointer stays null and Waveform() returns null.
    delete waveform_.data();
    if (!waveformShown_)
        return;
    QWidget* parent = parentWindow_.data();
    waveform_ = new WaveformWindow(parent);
    if (popup_ || !parent)
        waveform_->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    waveform_->setObjectName(QStringLiteral("WaveformWindow"));
    waveform_->setWindowTitle(caption_);
    waveform_->setTap(tap_.get());
    waveform_->setDivisor(divisor_);
    for (int c = 0; c < 2; ++c) {
        waveform_->setOffset(c, offsets_[c]);
        waveform_->setTraceColor(c, FromBgr(colors_[c]));
    }
    waveform_->setBackground(FromBgr(background_));
    QRect place = place_;
    const bool ownWindow = popup_ || !parent;
    // place_ is in parent coordinates when placeOrigin_ is 1 and in screen coordinates when it is
    // 0. A window of its own needs screen coordinates and a child needs parent ones, so only the
    // two mismatched cases convert. A parent at screen (100, 50) with place (10, 20), origin 1 and
    // a popup gives (110, 70). Any other origin value is used as given.
    if (parent && ownWindow && placeOrigin_ == 1)
        place.moveTopLeft(parent->mapToGlobal(place.topLeft()));
    else if (parent && !ownWindow && placeOrigin_ == 0)
        place.moveTopLeft(parent->mapFromGlobal(place.topLeft()));
    waveform_->setGeometry(place);
    waveform_->show();
}

void AudioCapture::SetWaveformCaption(const QString& caption) {
    caption_ = caption;
}

void AudioCapture::SetWaveformPlace(int left, int top, int width, int height) {
    // A negative width or height becomes 0.
    place_ = QRect(left, top, std::max(width, 0), std::max(height, 0));
}

void AudioCapture::SetWaveformPlaceOrigin(int origin) {
    placeOrigin_ = origin;
}

void AudioCapture::SetWaveformDivisor(int divisor) {
    // 15 becomes 12 and -3 becomes 0; a live window takes the value at once.
    divisor_ = std::clamp(divisor, 0, 12);
    if (waveform_)
        waveform_->setDivisor(divisor_);
}

void AudioCapture::SetChannelOffset(int channel, int offset) {
    // Only 0 and 1 index the two-element arrays; any other channel is ignored.
    if (channel != 0 && channel != 1)
        return;
    offsets_[channel] = offset;
    if (waveform_) {
        waveform_->setOffset(channel, offset);
        waveform_->update();
    }
}

void AudioCapture::SetChannelColor(int channel, std::uint32_t color) {
    if (channel != 0 && channel != 1)
        return;
    // The top byte is dropped; the colour is kept for a window made at a later start.
    colors_[channel] = color & 0xFFFFFF;
    if (waveform_)
        waveform_->setTraceColor(channel, FromBgr(colors_[channel]));
}

void AudioCapture::SetWaveformBackColor(std::uint32_t color) {
    background_ = color & 0xFFFFFF;
    if (waveform_)
        waveform_->setBackground(FromBgr(background_));
}

void AudioCapture::SetParentWindow(QWidget* window) {
    // A QPointer: if the parent window is destroyed, this reads null and placeWaveform makes a
    // tool window of its own.
    parentWindow_ = window;
}

void AudioCapture::SetWaveformPopup(bool popup) {
    popup_ = popup;
}

} // namespace kelvane::audiocapture
