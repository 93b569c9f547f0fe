// The driver a recorder uses when it is not given one. With the engine built in, the first use
// makes an engine of its own without an output device, only for capture, unless the host has set
// its driver (over the program's one engine) first.
#include "platform/wavein/wavein.h"

#ifdef KELVANE_WAVEIN_ENGINE
#include "audio/engine.h"
#include "platform/wavein/engine_wavein.h"
#endif

#include <memory>

namespace kelvane::wavein {
namespace {
WaveInDriver* g_hostDriver = nullptr;
}

WaveInDriver& WaveInDriver::System() {
    if (g_hostDriver)
        return *g_hostDriver;
#ifdef KELVANE_WAVEIN_ENGINE
    static audio::Engine engine(audio::Engine::Options{.openDevice = false});
    static EngineWaveInDriver driver(engine);
    return driver;
#else
    static NoWaveInDriver none;
    return none;
#endif
}

void WaveInDriver::SetSystem(WaveInDriver* driver) {
    g_hostDriver = driver;
}

} // namespace kelvane::wavein
