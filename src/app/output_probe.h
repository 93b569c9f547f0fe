// Whether the audio system can open an output device at all; opens nothing it does not close.
#pragma once

namespace kelvane::app {
bool CanOpenOutputDevice();
}
