// The output-device probe: the audio engine's own when it is built in, otherwise the same question
// put to SDL's audio subsystem directly (its dummy driver counts as a device).
#include "app/output_probe.h"

#ifdef KELVANE_APP_ENGINE
#include "audio/engine.h"
#else
#include <SDL.h>
#endif

namespace kelvane::app {

bool CanOpenOutputDevice() {
#ifdef KELVANE_APP_ENGINE
    return audio::Engine::canOpenOutputDevice();
#else
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 256;
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID device =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_ANY_CHANGE);
    if (device != 0)
        SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return device != 0;
#endif
}

} // namespace kelvane::app
