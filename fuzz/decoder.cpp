// Fuzz target: the decoder front, as a voice's worker drives it. The input becomes a file (an
// anonymous one in memory, opened by its /proc path) that goes through the real decoder: open,
// exact length, a few reads, seeks to the middle, past the end and back to the start, reads again.
#include "audio/decoder.h"

#include <QString>

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

int memoryFile() {
    static const int fd = memfd_create("kelvane-fuzz-input", MFD_CLOEXEC);
    return fd;
}

// Reads up to `chunks` chunks; a read never gives more than asked.
void readSome(kelvane::audio::Decoder& decoder, int chunks) {
    constexpr int kFrames = 1024;
    static std::vector<float> out(2 * kFrames);
    for (int i = 0; i < chunks; ++i) {
        const int n = decoder.read(out.data(), kFrames);
        if (n < 0 || n > kFrames) {
            std::abort();
        }
        if (n == 0) {
            return;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int fd = memoryFile();
    if (fd < 0 || ftruncate(fd, 0) != 0 ||
        (size > 0 && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))) {
        std::abort();
    }
    const QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);
    auto decoder = kelvane::audio::makeDecoder(path);
    QString error;
    if (!decoder->open(path, &error)) {
        if (error.isEmpty()) {
            std::abort(); // a refusal always says why
        }
        return 0;
    }
    const std::int64_t length = decoder->exactLengthFrames();
    if (length < 0) {
        std::abort();
    }
    readSome(*decoder, 64);
    decoder->seek(length / 2);
    readSome(*decoder, 8);
    decoder->seek(length + 44100);
    readSome(*decoder, 2);
    decoder->seek(0);
    readSome(*decoder, 8);
    return 0;
}
