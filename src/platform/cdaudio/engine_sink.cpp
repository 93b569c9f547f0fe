// The CD's samples into the engine's stream voice.
#include "platform/cdaudio/engine_sink.h"

namespace kelvane::cdaudio {

EngineSink::EngineSink(audio::Engine& engine) : voice_(engine.createStreamVoice(QStringLiteral("CD"))) {
    if (voice_)
        voice_->play();
}

std::size_t EngineSink::write(std::span<const std::int16_t> samples) {
    // Without a voice the samples have nowhere to go; taking them keeps the reader moving through
    // the disc (position, track changes) as it would while sounding.
    return voice_ ? voice_->pushPcm(samples) : samples.size();
}

void EngineSink::reset() {
    if (voice_)
        voice_->clearQueued();
}

std::size_t EngineSink::queuedFrames() const {
    return voice_ ? voice_->queuedFrames() : 0;
}

} // namespace kelvane::cdaudio
