// A deck library that answers another version than 1.4 and offers nothing else: start-up must
// refuse it before it asks for any other call.
#include <cstdint>

extern "C" __attribute__((visibility("default"))) std::uint32_t BASS_GetVersion() {
    return KELVANE_TEST_BASS_VERSION;
}
