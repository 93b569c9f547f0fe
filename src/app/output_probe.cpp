// The output-device probe over SDL's audio subsystem (its dummy driver counts as a device).
// PENDING(audio engine): audio::Engine::canOpenOutputDevice does the same once the engine is built.
#include "app/output_probe.h"

#include <SDL.h>

namespace kelvane::app {

bool CanOpenOutputDevice() {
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
}

} // namespace kelvane::app
