// The capture tests' fakes: capture devices whose streams the test feeds (and can make vanish),
// and a mixer system that opens the same fake mixer as often as it is asked.
#pragma once

#include "audio/engine.h"
#include "platform/audiocapture/audio_capture.h"
#include "support/fake_mixer.h"

#include <chrono>
#include <thread>
#include <vector>

namespace kelvane::testing {

// A stream that hands out what the test queued, then reports its device gone once it is empty.
class FedStream final : public audio::CaptureStream {
public:
    explicit FedStream(std::vector<std::int16_t> samples, bool vanishWhenEmpty)
        : samples_(std::move(samples)), vanish_(vanishWhenEmpty) {}
    int sampleRate() const override { return audio::kSampleRate; }
    int channels() const override { return 2; }
    std::size_t read(std::span<std::int16_t> out) override {
        const std::size_t n = std::min(out.size(), samples_.size() - at_);
        std::copy_n(samples_.begin() + std::ptrdiff_t(at_), n, out.begin());
        at_ += n;
        return n;
    }
    bool waitForData(std::size_t, int) override {
        if (at_ < samples_.size())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return false;
    }
    // The recording's encoder thread waits; nothing watches the descriptor.
    int readyDescriptor() const override { return -1; }
    void notifyWhen(std::size_t) override {}
    std::uint64_t overruns() const override { return 0; }
    bool lost() const override { return vanish_ && at_ >= samples_.size(); }

private:
    std::vector<std::int16_t> samples_;
    std::size_t at_ = 0;
    bool vanish_;
};

class FedDevices final : public audiocapture::CaptureDevices {
public:
    QStringList names{QStringLiteral("Fed input")};
    std::vector<std::int16_t> samples;
    bool vanish = true;
    QStringList opened;
    QString refuse; // when set, opening fails with this text
    std::vector<audio::CaptureDeviceInfo> List() override {
        std::vector<audio::CaptureDeviceInfo> list;
        for (const QString& n : names)
            list.push_back({n, false});
        return list;
    }
    std::unique_ptr<audio::CaptureStream> Open(const QString& name, int, int, QString* error) override {
        opened << name;
        if (!refuse.isEmpty()) {
            *error = refuse;
            return nullptr;
        }
        return std::make_unique<FedStream>(samples, vanish);
    }
};

// Opens the one fake mixer (for device index 0) as often as asked.
class SharedMixers final : public MixerSystem {
public:
    FakeMixer mixer;
    std::unique_ptr<Mixer> Open(int index, const QString&) override {
        if (index != 0)
            return nullptr;
        return std::make_unique<Forward>(mixer);
    }

private:
    class Forward final : public Mixer {
    public:
        explicit Forward(Mixer& m) : m_(m) {}
        int DestinationCount() override { return m_.DestinationCount(); }
        int GetDestinationLine(int d, MixerLine* l) override { return m_.GetDestinationLine(d, l); }
        int GetSourceLine(int d, int s, MixerLine* l) override { return m_.GetSourceLine(d, s, l); }
        int GetLineByComponentType(std::uint32_t t, MixerLine* l) override {
            return m_.GetLineByComponentType(t, l);
        }
        int GetLineControls(std::uint32_t id, std::uint32_t t, int max,
                            std::vector<MixerControl>* c) override {
            return m_.GetLineControls(id, t, max, c);
        }
        int GetControlDetails(std::uint32_t id, int ch, int items, std::span<std::int32_t> v) override {
            return m_.GetControlDetails(id, ch, items, v);
        }
        int SetControlDetails(std::uint32_t id, int ch, int items, std::span<const std::int32_t> v) override {
            return m_.SetControlDetails(id, ch, items, v);
        }

    private:
        Mixer& m_;
    };
};

} // namespace kelvane::testing
