// Starting SDL's audio subsystem, in one place for the output and the capture side. SDL counts its
// users: every successful start is matched by one SDL_QuitSubSystem(SDL_INIT_AUDIO).
#pragma once

#include <QString>

namespace kelvane::audio {

// Starts the subsystem; on failure false, with the reason in error.
bool initSdlAudio(QString* error = nullptr);

} // namespace kelvane::audio
