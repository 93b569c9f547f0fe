// Starting SDL's audio subsystem and opening its devices, in one place for the output and the capture
// side. SDL counts its users: every successful start is matched by one quitSdlAudio(). SDL 2 keeps
// that count, and opens and closes devices through one table, without a lock of its own, and a lost
// capture device is opened again on a capture thread: so every start and stop holds a lock of ours,
// and every open and close holds sdlDeviceMutex(); any thread may then do either.
#pragma once

#include <QString>

#include <mutex>

namespace kelvane::audio {

// Starts the subsystem; on failure false, with the reason in error.
bool initSdlAudio(QString* error = nullptr);
void quitSdlAudio();

std::mutex& sdlDeviceMutex();

} // namespace kelvane::audio
