// What the deck library needs of the program's audio engine: voices to play its streams on and the
// output running. The program hands one to the library (BASS_KelvaneSetEngine) so the decks mix in
// the same engine, on the same device, as every other sound. Only virtual calls cross the library
// boundary, so libbass.so needs no copy of the engine's code.
#pragma once

namespace kelvane::audio {
class Voice;
class Engine;
} // namespace kelvane::audio

namespace kelvane::bass {

class EngineLink {
public:
    virtual ~EngineLink() = default;
    // A voice owned by the engine, valid until the engine ends; nullptr when none is free.
    virtual audio::Voice* createVoice(const char* name) = 0;
    // Starts the output (or confirms it runs); false when no output device can be opened.
    virtual bool startOutput() = 0;
};

} // namespace kelvane::bass
