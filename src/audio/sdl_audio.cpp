#include "audio/sdl_audio.h"

#include "ondemand/libraries.h"

#include <SDL.h>

namespace kelvane::audio {

namespace {

// Held around SDL's start and stop of its audio subsystem (its user count is a plain counter).
std::mutex& sdlSubsystemMutex() {
    static std::mutex mutex;
    return mutex;
}

} // namespace

bool initSdlAudio(QString* error) {
    QString why;
    if (!ondemand::LoadSdl(&why)) {
        if (error)
            *error = QStringLiteral("cannot start the audio system: %1").arg(why);
        return false;
    }
    const std::lock_guard lock(sdlSubsystemMutex());
    // PulseAudio (and PipeWire through its PulseAudio service) offers a monitor of every output,
    // which records what that output plays; SDL leaves them out of its capture list unless asked,
    // and reads the request when the subsystem starts. The default priority lets the user's own
    // SDL_AUDIO_INCLUDE_MONITORS setting win.
    SDL_SetHintWithPriority(SDL_HINT_AUDIO_INCLUDE_MONITORS, "1", SDL_HINT_DEFAULT);
    // The audio subsystem starts SDL's events, which would turn SIGINT and SIGTERM into a quit
    // event nothing here reads: the program handles its signals itself (app/termination_signals.h).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error)
            *error =
                QStringLiteral("cannot start the audio system: %1").arg(QString::fromUtf8(SDL_GetError()));
        return false;
    }
    return true;
}

void quitSdlAudio() {
    const std::lock_guard lock(sdlSubsystemMutex());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::mutex& sdlDeviceMutex() {
    static std::mutex mutex;
    return mutex;
}

} // namespace kelvane::audio
