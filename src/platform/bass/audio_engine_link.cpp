// The deck library's link to the program's audio engine.
#include "platform/bass/audio_engine_link.h"

namespace kelvane::bass {

audio::Voice* AudioEngineLink::createVoice(const char* name) {
    return engine_.createVoice(QString::fromUtf8(name));
}

bool AudioEngineLink::startOutput() {
    return engine_.deviceOpen() || engine_.start();
}

} // namespace kelvane::bass
