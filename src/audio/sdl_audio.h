// Starting SDL's audio subsystem and opening its devices, in one place for the output and the capture
// side. SDL counts its users: every successful start is matched by one quitSdlAudio(). SDL 2 opens and
// closes devices through one unguarded table, so two threads must never do it at once: every open and
// close holds sdlDeviceMutex().
#pragma once

#include <QString>

#include <mutex>

namespace kelvane::audio {

// Starts the subsystem; on failure false, with the reason in error.
bool initSdlAudio(QString* error = nullptr);
void quitSdlAudio();

std::mutex& sdlDeviceMutex();

} // namespace kelvane::audio
