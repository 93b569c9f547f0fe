// The program's engine offered to the deck library: the EngineLink the host passes to
// BASS_KelvaneSetEngine before BASS_Init.
#pragma once

#include "audio/engine.h"
#include "platform/bass/engine_link.h"

namespace kelvane::bass {

class AudioEngineLink : public EngineLink {
public:
    explicit AudioEngineLink(audio::Engine& engine) : engine_(engine) {}
    audio::Voice* createVoice(const char* name) override;
    bool startOutput() override;

private:
    audio::Engine& engine_;
};

} // namespace kelvane::bass
