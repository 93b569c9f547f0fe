// The audio capture control: records a capture device's input, or what the program's speakers
// play, to a WAV, WMA or MP3 file, with a recording volume, a pitch shift and a live waveform
// window. The recording window holds the instance that records; the main window holds one that is
// only ever told to stop.
//
// Callers write settings while the control is idle, in any order; they take effect at the next
// StartRecord (the volume and the pitch also while recording, and SetChannelOffset acts on the
// running waveform window). Every member runs on the UI thread and returns at once: the capture
// runs on the device's thread (or, for the speakers, as a copy on the audio thread), the encoding
// and the file on the control's encoder thread.
//
// Members and their numbers on the control's dispatch interface:
//
//   1  AudioDevices          the capture devices' display texts, in order
//   2  setAudioDevice        the device to record from (index in AudioDevices)
//   3  InputPins             the input pins of the device chosen last with ChooseDevice
//   4  setInputPin           the pin to record from (index in InputPins)
//   5  setOutputFile         the output file's path
//   6  WMAProfiles           the WMA profiles' texts, in order
//   7  setWMAProfile         the profile (index in WMAProfiles)
//   8  setOutputFormat       0 WAV, 1 WMA, 2 MP3
//   9  setWAVChannels        1 mono, 2 stereo
//  10  setWAVSampleRate      8000 to 44100 Hz
//  11  setWAVSampleSize      1 (8 bit) or 2 (16 bit)
//  12  setMP3BitRate         8 to 320 kbps
//  14  setVolume             0.0 to 1.0, a linear gain
//  15  setMP3SampleRate      22050 or 44100 Hz
//  16  setMP3Channels        1 or 2
//  17  setPitch              -20 to 20 semitones, 0 unchanged
//  18  setPitchEnabled       0 or 1
//  19  setWaveformShown      0 or 1
//  21  setCaptureSpeaker     record what the speakers play (the engine's master mix) instead
//  22  StopRecord            the file is complete afterwards; idle: nothing happens
//  23  StartRecord           into the file of 5, with the format of 8 and its settings
//  24  PauseRecord           what arrives while paused is left out of the file
//  25  ResumeRecord
//  31  ChooseDevice          the device whose pins InputPins lists
//  32  SetWaveformCaption
//  33  SetWaveformPlace      left, top, width, height in pixels
//  34  SetWaveformPlaceOrigin 1: the place is in the parent window, 0: on the screen
//  35  SetWaveformDivisor    0 to 12: the traces' height in twelfths (see WaveformWindow)
//  36  SetChannelOffset      channel 0 left, 1 right; pixels from the middle, positive down
//  37  SetChannelColor       channel; colour &H00BBGGRR
//  38  SetWaveformBackColor  colour &H00BBGGRR
//  39  SetParentWindow       the window the waveform window belongs to
//  40  SetWaveformPopup      true: a tool window of its own; false: a child of the parent
//
// An input pin on Linux is a capture source of the device's ALSA mixer ("Mic", "Line", "CD", ...):
// choosing one sets the mixer's capture source when the recording starts. A device without such
// a mixer (a sound server's device, a monitor) has the one pin "Default input": what the device
// records as it stands.
//
// Beyond the dispatch interface, a caller can learn what went wrong: StartRecord says whether the
// recording started and LastError why not; RecordingEnded tells of a recording that ended by
// itself (the device went, the disk filled or failed), after its file was completed with what it
// held, and KeptSeconds how much that is.
#pragma once

#include "platform/audiocapture/capture_formats.h"
#include "platform/audiocapture/waveform_window.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace kelvane::audio {
class Engine;
class CaptureStream;
struct CaptureDeviceInfo;
} // namespace kelvane::audio
namespace kelvane::mixer {
class MixerSystem;
}

namespace kelvane::audiocapture {

struct InputPin {
    QString Name;
};

enum class RecordState { Idle, Recording, Paused };

class AudioCaptureControl : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QStringList AudioDevices() = 0;
    virtual void setAudioDevice(int index) = 0;
    virtual std::vector<InputPin> InputPins() = 0;
    virtual void setInputPin(int index) = 0;
    virtual void setOutputFile(const QString& path) = 0;
    virtual QStringList WMAProfiles() = 0;
    virtual void setWMAProfile(int index) = 0;
    virtual void setOutputFormat(OutputFormat format) = 0;
    virtual void setWAVChannels(int channels) = 0;
    virtual void setWAVSampleRate(double hz) = 0;
    virtual void setWAVSampleSize(int bytes) = 0;
    virtual void setMP3BitRate(double kbps) = 0;
    virtual void setVolume(double gain) = 0;
    virtual void setMP3SampleRate(double hz) = 0;
    virtual void setMP3Channels(int channels) = 0;
    virtual void setPitch(int semitones) = 0;
    virtual void setPitchEnabled(int on) = 0;
    virtual void setWaveformShown(int on) = 0;
    virtual void setCaptureSpeaker(bool on) = 0;

    virtual void StopRecord() = 0;
    // True when the recording runs; false, with the reason in LastError, when nothing started.
    virtual bool StartRecord() = 0;
    virtual void PauseRecord() = 0;
    virtual void ResumeRecord() = 0;

    virtual void ChooseDevice(int index) = 0;
    virtual void SetWaveformCaption(const QString& caption) = 0;
    virtual void SetWaveformPlace(int left, int top, int width, int height) = 0;
    virtual void SetWaveformPlaceOrigin(int origin) = 0;
    virtual void SetWaveformDivisor(int divisor) = 0;
    virtual void SetChannelOffset(int channel, int offset) = 0;
    virtual void SetChannelColor(int channel, std::uint32_t color) = 0;
    virtual void SetWaveformBackColor(std::uint32_t color) = 0;
    virtual void SetParentWindow(QWidget* window) = 0;
    virtual void SetWaveformPopup(bool popup) = 0;

    virtual RecordState State() const = 0;
    virtual QString LastError() const = 0;
    // Seconds of sound lost since the start because the encoder fell behind its source.
    virtual double LostSeconds() const = 0;
    // Once a recording ended: the seconds of sound its file holds (0: none, and after a failed
    // write no file is left).
    virtual double KeptSeconds() const = 0;

signals:
    // A recording ended without StopRecord; its file holds what was recorded. reason says why.
    void RecordingEnded(const QString& reason);
};

// The capture devices the control lists and opens: the engine's, unless a test gives its own.
class CaptureDevices {
public:
    virtual ~CaptureDevices() = default;
    virtual std::vector<audio::CaptureDeviceInfo> List() = 0;
    virtual std::unique_ptr<audio::CaptureStream> Open(const QString& name, int sampleRate, int channels,
                                                       QString* error) = 0;
};

// What the control is given; null members take the real ones.
struct AudioCaptureServices {
    CaptureDevices* devices = nullptr;    // null: the engine's capture devices
    mixer::MixerSystem* mixers = nullptr; // null: the ALSA mixers
};

class WaveformTap;
class RecordingSession;
class MasterFeed;

class AudioCapture final : public AudioCaptureControl {
    Q_OBJECT
public:
    using Services = AudioCaptureServices;
    // The engine gives the capture devices and the speakers' mix; it must outlive the control.
    explicit AudioCapture(audio::Engine& engine, Services services = {}, QObject* parent = nullptr);
    ~AudioCapture() override;

    QStringList AudioDevices() override;
    void setAudioDevice(int index) override { device_ = index; }
    std::vector<InputPin> InputPins() override { return pins_; }
    void setInputPin(int index) override { pin_ = index; }
    void setOutputFile(const QString& path) override { outputFile_ = path; }
    QStringList WMAProfiles() override { return WmaProfileNames(); }
    void setWMAProfile(int index) override { settings_.wmaProfile = index; }
    void setOutputFormat(OutputFormat format) override { settings_.format = format; }
    void setWAVChannels(int channels) override { settings_.wavChannels = channels; }
    void setWAVSampleRate(double hz) override { settings_.wavSampleRate = hz; }
    void setWAVSampleSize(int bytes) override { settings_.wavSampleSize = bytes; }
    void setMP3BitRate(double kbps) override { settings_.mp3BitRate = kbps; }
    void setVolume(double gain) override;
    void setMP3SampleRate(double hz) override { settings_.mp3SampleRate = hz; }
    void setMP3Channels(int channels) override { settings_.mp3Channels = channels; }
    void setPitch(int semitones) override;
    void setPitchEnabled(int on) override { pitchOn_ = on != 0; }
    void setWaveformShown(int on) override { waveformShown_ = on != 0; }
    void setCaptureSpeaker(bool on) override { speaker_ = on; }

    void StopRecord() override;
    bool StartRecord() override;
    void PauseRecord() override;
    void ResumeRecord() override;

    void ChooseDevice(int index) override;
    void SetWaveformCaption(const QString& caption) override;
    void SetWaveformPlace(int left, int top, int width, int height) override;
    void SetWaveformPlaceOrigin(int origin) override;
    void SetWaveformDivisor(int divisor) override;
    void SetChannelOffset(int channel, int offset) override;
    void SetChannelColor(int channel, std::uint32_t color) override;
    void SetWaveformBackColor(std::uint32_t color) override;
    void SetParentWindow(QWidget* window) override;
    void SetWaveformPopup(bool popup) override;

    RecordState State() const override { return state_; }
    QString LastError() const override { return lastError_; }
    double LostSeconds() const override;
    double KeptSeconds() const override { return keptSeconds_; }

    // The output of the last start (its bit rate after LAME's nearest-rate rule, for one).
    OutputSpec Output() const { return output_; }
    // Seconds of sound written to the file so far (of the source, before any rate change).
    double RecordedSeconds() const;
    // The waveform window while it exists (made at the first start that shows it).
    WaveformWindow* Waveform() const { return waveform_.data(); }

private:
    std::vector<audio::CaptureDeviceInfo> devices();
    std::vector<InputPin> pinsOf(int index, const QString& name);
    void selectPin(int device, const QString& name, int pin);
    bool fail(const QString& why);
    void placeWaveform();
    void endedByItself();
    void finish();

    audio::Engine& engine_;
    Services services_;
    std::unique_ptr<CaptureDevices> ownDevices_;
    CaptureSettings settings_;
    int device_ = -1;
    int pin_ = -1;
    std::vector<InputPin> pins_;
    QString outputFile_;
    double volume_ = 1.0;
    int pitch_ = 0;
    bool pitchOn_ = false;
    bool speaker_ = false;
    bool waveformShown_ = false;

    // The waveform window's settings, kept while it does not exist.
    QString caption_;
    QRect place_{0, 0, 400, 300};
    int placeOrigin_ = 1;
    int divisor_ = 12;
    int offsets_[2] = {0, 0};
    std::uint32_t colors_[2] = {0x006EF046, 0x001F5AFF};
    std::uint32_t background_ = 0;
    QPointer<QWidget> parentWindow_;
    bool popup_ = false;
    QPointer<WaveformWindow> waveform_;

    RecordState state_ = RecordState::Idle;
    QString lastError_;
    double recordedSeconds_ = 0; // of the last recording, once it ended
    double lostSeconds_ = 0;
    double keptSeconds_ = 0;
    OutputSpec output_;
    std::unique_ptr<WaveformTap> tap_;
    MasterFeed* feed_ = nullptr; // owned by the session; the engine's master listener copies into it
    std::unique_ptr<RecordingSession> session_;
};

} // namespace kelvane::audiocapture
