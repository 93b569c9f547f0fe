// Marks the code that runs on the audio thread, so a test build can check what it does there: the
// mixing code may not lock, allocate, log or touch files. A test's allocation hook asks
// inMixingCode() and counts what it sees.
#pragma once

namespace kelvane::audio::realtime {

// True while the calling thread is inside the mixing code.
bool inMixingCode() noexcept;

class MixingScope {
public:
    MixingScope() noexcept;
    ~MixingScope();
    MixingScope(const MixingScope&) = delete;
    MixingScope& operator=(const MixingScope&) = delete;
};

} // namespace kelvane::audio::realtime
