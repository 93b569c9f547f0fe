// A measuring hook for the start-up benchmark (bench/startup): when the environment variable
// KELVANE_FIRST_FRAME_FD names an open file descriptor (the write end of the benchmark's pipe), the
// program writes one byte to it when its main window has painted its first frame, and closes it.
// The benchmark's bare Qt window calls the same function, so both sides signal alike. Without the
// variable nothing happens. Header-only and POSIX-only, so that the bare window links nothing of
// the program.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace kelvane::app {

inline constexpr const char* kFirstFrameFdVariable = "KELVANE_FIRST_FRAME_FD";

inline void SignalFirstFrame() {
    const char* value = std::getenv(kFirstFrameFdVariable);
    if (!value)
        return;
    const std::string_view digits(value);
    if (digits.empty() || digits.size() > 4 ||
        digits.find_first_not_of("0123456789") != std::string_view::npos)
        return;
    const int fd = std::atoi(value);
    if (fd <= STDERR_FILENO) // never the standard streams
        return;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
    close(fd);
    unsetenv(kFirstFrameFdVariable); // once, and not handed on to what the program starts
}

} // namespace kelvane::app
