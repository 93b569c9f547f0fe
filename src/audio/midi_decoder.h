// The decoder of MIDI files: FluidSynth renders them through the General MIDI sound font, from
// memory, with the length and seeks the file's own tempo map gives (midi_timing.h).
#pragma once

#include "audio/decoder.h"

#include <memory>

namespace kelvane::audio {

// FluidSynth must be loaded (ondemand::LoadFluidSynth).
std::unique_ptr<Decoder> makeMidiDecoder();

} // namespace kelvane::audio
