// A stand-in for the program's engine where a test must set exactly what a voice reports: its
// position, its length, the frames its spectrum tap holds, and whether a file opens. The voices
// keep what the library asks of them (volume, pan, loop, state) for the test to check.
#pragma once

#include "audio/engine.h"
#include "platform/bass/engine_link.h"

#include <QFile>

#include <algorithm>
#include <deque>
#include <functional>

namespace kelvane::fakes {

class FakeVoice : public audio::Voice {
public:
    bool open(const QString& path, QString* error = nullptr) override {
        path_ = path;
        ++opens;
        const bool ok = QFile::exists(path) && !path.endsWith(QLatin1String(".bad"));
        state_ = ok ? audio::VoiceState::Paused : audio::VoiceState::Ended;
        if (!ok && error)
            *error = QStringLiteral("cannot play");
        position_ = 0.0;
        return ok;
    }
    void close() override {
        path_.clear();
        state_ = audio::VoiceState::Empty;
        ++closes;
    }
    QString path() const override { return path_; }
    void play() override { state_ = audio::VoiceState::Playing; }
    void pause() override { state_ = audio::VoiceState::Paused; }
    void stop() override {
        state_ = audio::VoiceState::Stopped;
        position_ = 0.0;
    }
    audio::VoiceState state() const override { return state_; }
    void setVolume(float gain) override { volume_ = gain; }
    float volume() const override { return volume_; }
    void setPan(float pan) override { pan_ = pan; }
    float pan() const override { return pan_; }
    void setLoop(bool loop) override { loop_ = loop; }
    bool loop() const override { return loop_; }
    void seek(double seconds) override { position_ = seconds; }
    double position() const override { return position_; }
    std::int64_t positionFrames() const override { return static_cast<std::int64_t>(position_ * 44100); }
    double duration() const override { return lengthSeconds; }
    std::int64_t durationFrames() const override { return static_cast<std::int64_t>(lengthSeconds * 44100); }
    bool durationKnown() const override { return true; }
    void spectrumTap(std::span<float, audio::kSpectrumFrames> out) const override {
        for (int i = 0; i < audio::kSpectrumFrames; ++i)
            out[i] = tap ? tap(i) : 0.0f;
    }

    double lengthSeconds = 0.0;
    std::function<float(int)> tap; // sample i of the last 512 frames
    int opens = 0, closes = 0;

private:
    QString path_;
    audio::VoiceState state_ = audio::VoiceState::Empty;
    float volume_ = 1.0f, pan_ = 0.0f;
    bool loop_ = false;
    double position_ = 0.0;
};

class FakeEngineLink : public bass::EngineLink {
public:
    audio::Voice* createVoice(const char*) override {
        if (static_cast<int>(voices.size()) >= maxVoices)
            return nullptr;
        return &voices.emplace_back();
    }
    bool startOutput() override { return outputWorks; }

    std::deque<FakeVoice> voices; // stable addresses
    int maxVoices = 16;
    bool outputWorks = true;
};

} // namespace kelvane::fakes
