// The shared libraries the program needs only for some of its work (FFmpeg for every sampled
// file and every recording, FluidSynth for MIDI) are not linked to the executable: the dynamic
// loader would map them, and the hundred libraries they pull in, before the window could show.
// The project calls them through forwarding functions of their own names (ffmpeg.cpp,
// fluidsynth.cpp), which load the library on first use; this is the loading.
#pragma once

#include <QString>

#include <mutex>
#include <span>
#include <vector>

namespace kelvane::ondemand {

// One library as the loader knows its parts (their file names, SONAMEs), with the functions the
// program takes from it. It is loaded on the first load() from any thread, and every function is
// resolved then: a library that lacks one is refused as a whole, with the reason.
class LibraryGroup {
public:
    LibraryGroup(const char* name, std::span<const char* const> sonames,
                 std::span<const char* const> functions);
    LibraryGroup(const LibraryGroup&) = delete;
    LibraryGroup& operator=(const LibraryGroup&) = delete;

    // True once loaded; false, with the reason in error (may be null), when it cannot be.
    bool load(QString* error);
    // The function at `index` in the list given; loads the library first. A forwarding function
    // called when the library cannot load ends the program with the reason: every caller that
    // can do without the library checks load() first and reports why.
    void* function(int index);

private:
    void loadOnce();

    const char* name_;
    std::span<const char* const> sonames_;
    std::span<const char* const> functions_;
    std::once_flag once_;
    std::vector<void*> resolved_;
    QString error_; // empty when loaded
};

} // namespace kelvane::ondemand
