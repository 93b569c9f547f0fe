// A capture control that records nothing: it writes every call it gets, with its arguments, into
// a log the test reads (each line begins with the control's name), and offers the devices, pins
// and profiles the test gives it. StartRecord succeeds unless the test gives a reason to refuse.
#pragma once

#include "platform/audiocapture/audio_capture.h"

#include <QStringList>

#include <memory>

namespace kelvane::testing {

// One setup is shared by every fake made from it: all their lines go into one log, and they all
// read the same device, pin and profile lists.
struct FakeCaptureSetup {
    QStringList log;
    QStringList devices{"Line In", "USB Microphone"};
    QStringList pins{"Mic", "Line"};
    QStringList profiles{"WMA 128 kbps, 44 kHz, stereo", "WMA 64 kbps, 44 kHz, stereo"};
    // Also what LastError returns, so an empty reason means both that StartRecord succeeds and
    // that there is no error to read.
    QString refuse;  // StartRecord fails with this reason when set
    double kept = 0; // KeptSeconds
    QWidget* parentWindow = nullptr;
    // How many controls FakeCaptures has made; its count picks each new control's name.
    int made = 0;
};

class FakeCapture final : public audiocapture::AudioCaptureControl {
public:
    FakeCapture(FakeCaptureSetup& setup, QString name) : s_(setup), name_(std::move(name)) {}

    // The comma operator writes the log line first and then returns the list.
    QStringList AudioDevices() override { return log("AudioDevices"), s_.devices; }
    void setAudioDevice(int i) override { log("setAudioDevice", i); }
    std::vector<audiocapture::InputPin> InputPins() override {
        log("InputPins");
        std::vector<audiocapture::InputPin> pins;
        for (const QString& p : s_.pins)
            pins.push_back({p});
        return pins;
    }
    void setInputPin(int i) override { log("setInputPin", i); }
    void setOutputFile(const QString& path) override { log("setOutputFile", path); }
    QStringList WMAProfiles() override { return log("WMAProfiles"), s_.profiles; }
    void setWMAProfile(int i) override { log("setWMAProfile", i); }
    void setOutputFormat(audiocapture::OutputFormat f) override { log("setOutputFormat", int(f)); }
    void setWAVChannels(int n) override { log("setWAVChannels", n); }
    void setWAVSampleRate(double hz) override { log("setWAVSampleRate", hz); }
    void setWAVSampleSize(int n) override { log("setWAVSampleSize", n); }
    void setMP3BitRate(double kbps) override { log("setMP3BitRate", kbps); }
    void setVolume(double v) override { log("setVolume", v); }
    void setMP3SampleRate(double hz) override { log("setMP3SampleRate", hz); }
    void setMP3Channels(int n) override { log("setMP3Channels", n); }
    void setPitch(int p) override { log("setPitch", p); }
    void setPitchEnabled(int on) override { log("setPitchEnabled", on); }
    void setWaveformShown(int on) override { log("setWaveformShown", on); }
    void setCaptureSpeaker(bool on) override { log("setCaptureSpeaker", on); }
    void StopRecord() override {
        log("StopRecord");
        state_ = audiocapture::RecordState::Idle;
    }
    // The call is logged even when refused, and a refusal leaves the state as it was.
    bool StartRecord() override {
        log("StartRecord");
        if (!s_.refuse.isEmpty())
            return false;
        state_ = audiocapture::RecordState::Recording;
        return true;
    }
    void PauseRecord() override {
        log("PauseRecord");
        state_ = audiocapture::RecordState::Paused;
    }
    void ResumeRecord() override {
        log("ResumeRecord");
        state_ = audiocapture::RecordState::Recording;
    }
    void ChooseDevice(int i) override { log("ChooseDevice", i); }
    void SetWaveformCaption(const QString& c) override { log("SetWaveformCaption", c); }
    void SetWaveformPlace(int l, int t, int w, int h) override {
        log("SetWaveformPlace", QStringLiteral("%1 %2 %3 %4").arg(l).arg(t).arg(w).arg(h));
    }
    void SetWaveformPlaceOrigin(int o) override { log("SetWaveformPlaceOrigin", o); }
    void SetWaveformDivisor(int d) override { log("SetWaveformDivisor", d); }
    void SetChannelOffset(int c, int o) override {
        log("SetChannelOffset", QStringLiteral("%1 %2").arg(c).arg(o));
    }
    void SetChannelColor(int c, std::uint32_t color) override {
        // The colour is written as at least six lowercase hex digits padded with zeros, e.g. 0xFF
        // gives "0000ff".
        log("SetChannelColor", QStringLiteral("%1 %2").arg(c).arg(color, 6, 16, QLatin1Char('0')));
    }
    void SetWaveformBackColor(std::uint32_t color) override {
        log("SetWaveformBackColor", QStringLiteral("%1").arg(color, 6, 16, QLatin1Char('0')));
    }
    // The widget is kept in the setup for the test to check, while the log line carries no value.
    void SetParentWindow(QWidget* w) override {
        s_.parentWindow = w;
        log("SetParentWindow");
    }
    void SetWaveformPopup(bool p) override { log("SetWaveformPopup", p); }
    audiocapture::RecordState State() const override { return state_; }
    QString LastError() const override { return s_.refuse; }
    double LostSeconds() const override { return 0; }
    double KeptSeconds() const override { return s_.kept; }

    // The device went while recording.
    void vanish() {
        // The state goes to Idle before the signal, so a handler that asks State() sees the
        // recording already over.
        state_ = audiocapture::RecordState::Idle;
        emit RecordingEnded(QStringLiteral("the recording device is gone"));
    }

private:
    // Each line reads "name: call value", e.g. "main: setVolume 0.5" or "form: StopRecord".
    void log(const char* what) { s_.log << name_ + QLatin1String(": ") + QLatin1String(what); }
    void log(const char* what, const QString& value) {
        s_.log << name_ + QLatin1String(": ") + QLatin1String(what) + QLatin1Char(' ') + value;
    }
    void log(const char* what, int value) { log(what, QString::number(value)); }
    // QString::number keeps 6 significant digits here, so 44100 logs as "44100" and 0.123456789 as
    // "0.123457".
    void log(const char* what, double value) { log(what, QString::number(value)); } // 6 digits
    // A bool logs as 0 or 1.
    void log(const char* what, bool value) { log(what, QString::number(int(value))); }

    // Held by reference, so the setup must outlive every fake made from it.
    FakeCaptureSetup& s_;
    QString name_;
    audiocapture::RecordState state_ = audiocapture::RecordState::Idle;
};

// Makes the main window's control first ("main"), then one for each load of the recording window
// ("form", "form2", ...).
inline std::function<std::unique_ptr<audiocapture::AudioCaptureControl>()>
FakeCaptures(FakeCaptureSetup& setup, bool mainFirst = true) {
    // The factory captures the setup by reference and bumps made on each call, so the setup must
    // outlive the factory too.
    return [&setup, mainFirst] {
        const int n = setup.made++;
        if (mainFirst && n == 0)
            return std::make_unique<FakeCapture>(setup, QStringLiteral("main"));
        // With mainFirst, calls 0, 1, 2 give "main", "form", "form2"; without it, calls 0 and 1
        // give "form" and "form2".
        const int k = mainFirst ? n : n + 1;
        return std::make_unique<FakeCapture>(setup, k == 1 ? QStringLiteral("form")
                                                           : QStringLiteral("form%1").arg(k));
    };
}

} // namespace kelvane::testing
