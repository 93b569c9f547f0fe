// FFmpeg, FluidSynth and SDL2, loaded on first use (see library_group.h). Their users include the
// libraries' own headers and call them as usual; a caller that can go on without one (a file that
// cannot be played, a recording that cannot start) first asks here whether it loads, and gives the
// user the reason when it does not.
#pragma once

#include <QString>

namespace kelvane::ondemand {

// True once loaded; false, with the reason in error (may be null). Any thread; the first call loads.
bool LoadFfmpeg(QString* error);
bool LoadFluidSynth(QString* error);
bool LoadSdl(QString* error);

} // namespace kelvane::ondemand
