// MPEG audio frame headers (ISO 11172-3 and 13818-3, with the MPEG-2.5 extension) and the hunt for
// the first frame of a file.
#include "audio/mpeg_audio.h"

#include <algorithm>
#include <array>
#include <vector>

namespace kelvane::audio::mpeg {

namespace {

// Bit rates in kbit/s by [MPEG-1 ? 0 : 1][layer - 1][index]; index 0 is the free format, 15 is refused.
constexpr std::array<std::array<std::array<int, 16>, 3>, 2> kBitRates = {{
    {{{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}}},
    {{{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}}},
}};
constexpr std::array<int, 3> kMpeg1Rates = {44100, 48000, 32000};

constexpr std::size_t kChunkBytes = 64 * 1024;

std::optional<FrameHeader> headerAt(const ReadAt& read, std::int64_t offset) {
    std::array<std::uint8_t, 4> bytes{};
    if (read(offset, bytes) != bytes.size()) {
        return std::nullopt;
    }
    return parseHeader(bytes);
}

// Whether kChainFrames frames of one stream follow one another from offset.
bool chainAt(const ReadAt& read, std::int64_t offset, std::int64_t fileSize) {
    std::optional<FrameHeader> first;
    for (int i = 0; i < kChainFrames; ++i) {
        if (offset >= fileSize) {
            return false;
        }
        const auto header = headerAt(read, offset);
        // A free-format frame does not say its length, so it cannot be followed.
        if (!header || header->bytes == 0 || (first && !sameStream(*first, *header))) {
            return false;
        }
        if (!first) {
            first = header;
        }
        offset += header->bytes;
    }
    return true;
}

// The first chain that starts in [from, from + kHuntBytes), read a chunk at a time.
std::optional<std::int64_t> huntFrom(const ReadAt& read, std::int64_t from, std::int64_t fileSize) {
    const std::int64_t end = std::min(fileSize, from + kHuntBytes);
    std::vector<std::uint8_t> chunk(kChunkBytes);
    std::int64_t at = from;
    std::size_t got = 0;
    // The chain's headers mostly lie in the chunk already read: no read of the file for them, so
    // that even a file full of sync words is looked through quickly.
    const ReadAt fromChunk = [&](std::int64_t offset, std::span<std::uint8_t> out) {
        if (offset >= at &&
            offset - at + static_cast<std::int64_t>(out.size()) <= static_cast<std::int64_t>(got)) {
            std::copy_n(chunk.begin() + (offset - at), out.size(), out.begin());
            return out.size();
        }
        return read(offset, out);
    };
    while (at < end) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(kChunkBytes, fileSize - at));
        got = read(at, std::span(chunk.data(), want));
        if (got < 2) {
            return std::nullopt;
        }
        // A sync word needs its second byte, so the chunk's last byte is looked at again next time.
        for (std::size_t i = 0; i + 1 < got && at + static_cast<std::int64_t>(i) < end; ++i) {
            if (chunk[i] == 0xff && (chunk[i + 1] & 0xe0) == 0xe0 &&
                chainAt(fromChunk, at + static_cast<std::int64_t>(i), fileSize)) {
                return at + static_cast<std::int64_t>(i);
            }
        }
        at += static_cast<std::int64_t>(got) - 1;
    }
    return std::nullopt;
}

} // namespace

std::optional<FrameHeader> parseHeader(std::span<const std::uint8_t> b) {
    if (b.size() < 4 || b[0] != 0xff || (b[1] & 0xe0) != 0xe0) {
        return std::nullopt;
    }
    const int versionBits = (b[1] >> 3) & 3;
    const int layerBits = (b[1] >> 1) & 3;
    const int bitRateIndex = b[2] >> 4;
    const int rateIndex = (b[2] >> 2) & 3;
    if (versionBits == 1 || layerBits == 0 || bitRateIndex == 15 || rateIndex == 3) {
        return std::nullopt;
    }
    FrameHeader h;
    h.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    h.layer = 4 - layerBits;
    h.sampleRate = kMpeg1Rates[rateIndex] / (h.version == 1 ? 1 : h.version == 2 ? 2 : 4);
    h.channels = (b[3] >> 6) == 3 ? 1 : 2;
    const int padding = (b[2] >> 1) & 1;
    const int bitRate = kBitRates[h.version == 1 ? 0 : 1][h.layer - 1][bitRateIndex] * 1000;
    if (h.layer == 1) {
        h.samples = 384;
        h.bytes = (12 * bitRate / h.sampleRate + padding) * 4;
    } else if (h.layer == 2 || h.version == 1) {
        h.samples = 1152;
        h.bytes = 144 * bitRate / h.sampleRate + padding;
    } else {
        h.samples = 576; // layer III of MPEG-2 and 2.5: half the granules
        h.bytes = 72 * bitRate / h.sampleRate + padding;
    }
    if (bitRate == 0) {
        h.bytes = 0; // free format: the length is where the next header is
    }
    return h;
}

bool sameStream(const FrameHeader& a, const FrameHeader& b) {
    return a.version == b.version && a.layer == b.layer && a.sampleRate == b.sampleRate;
}

std::optional<std::int64_t> findFirstFrame(const ReadAt& read, std::int64_t fileSize) {
    std::array<std::uint8_t, 10> id3{};
    const bool tagged = read(0, id3) == id3.size() && id3[0] == 'I' && id3[1] == 'D' && id3[2] == '3' &&
                        id3[3] != 0xff && id3[4] != 0xff &&
                        std::all_of(id3.begin() + 6, id3.end(), [](std::uint8_t s) { return s < 0x80; });
    if (!tagged) {
        return huntFrom(read, 0, fileSize);
    }
    const std::int64_t size = (std::int64_t(id3[6]) << 21) | (id3[7] << 14) | (id3[8] << 7) | id3[9];
    const std::int64_t tagEnd = id3.size() + size + ((id3[5] & 0x10) ? 10 : 0); // with its footer
    if (tagEnd < fileSize) {
        if (auto found = huntFrom(read, tagEnd, fileSize)) {
            return found;
        }
    }
    return huntFrom(read, static_cast<std::int64_t>(id3.size()), fileSize);
}

} // namespace kelvane::audio::mpeg
