// The CD's sound: a PcmSink that queues what the CD device's reader delivers in a stream voice of
// the audio engine, so a playing disc mixes with everything else the program sounds.
#pragma once

#include "audio/engine.h"
#include "platform/cdaudio/cd_device.h"

namespace kelvane::cdaudio {

class EngineSink final : public PcmSink {
public:
    // Takes a stream voice of the engine's and starts it; the disc's own transport (the reader
    // starting, stopping, a reset) decides what it sounds. The engine must outlive the sink.
    explicit EngineSink(audio::Engine& engine);

    // Reader thread: as much as fits in the voice's ring; never blocks.
    std::size_t write(std::span<const std::int16_t> samples) override;
    // UI thread, no write under way: the queued audio is dropped at once.
    void reset() override;
    std::size_t queuedFrames() const override;

    // nullptr when the engine had no voice slot left; the CD then plays silently.
    audio::StreamVoice* voice() const { return voice_; }

private:
    audio::StreamVoice* voice_ = nullptr;
};

} // namespace kelvane::cdaudio
