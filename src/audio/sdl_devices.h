// What the engine's output and capture code share about SDL's audio devices. SDL 2 opens and closes
// devices through one unguarded table, so two threads must never do it at once: every open and close
// here holds sdlDeviceMutex(). SDL's audio subsystem is counted: each user starts it and ends it again.
#pragma once

#include <QString>

#include <mutex>

namespace kelvane::audio {

std::mutex& sdlDeviceMutex();

// Starts SDL's audio subsystem; false, with the reason in error, when it cannot.
bool initSdlAudio(QString* error);
void quitSdlAudio();

} // namespace kelvane::audio
