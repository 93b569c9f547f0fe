// The per-thread flag behind realtime.h.
#include "audio/realtime.h"

namespace kelvane::audio::realtime {
namespace {
thread_local bool mixing = false;
}

bool inMixingCode() noexcept {
    return mixing;
}
MixingScope::MixingScope() noexcept {
    mixing = true;
}
MixingScope::~MixingScope() {
    mixing = false;
}

} // namespace kelvane::audio::realtime
