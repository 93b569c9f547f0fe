// MPEG audio (mp1, mp2, mp3) frame headers, read by hand for two jobs FFmpeg does not do for us:
// finding where the audio starts in a file whose probe failed (a tag that claims more bytes than the
// file holds, junk before the first frame), and the exact length of each frame during the one pass
// over the packets at load, also where the sample rate changes in the middle of a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace kelvane::audio::mpeg {

struct FrameHeader {
    int version = 0;    // 1 = MPEG-1, 2 = MPEG-2, 25 = MPEG-2.5
    int layer = 0;      // 1, 2 or 3
    int sampleRate = 0; // Hz
    int channels = 0;   // 1 or 2
    int samples = 0;    // samples per channel in the frame
    int bytes = 0;      // the whole frame, header included; 0 for a free-format bit rate
};

// The frame header in the first four bytes, or nothing when they are not one (no sync, a reserved
// version, layer, bit rate or sample rate). A decoder plays exactly the packets that start with one.
std::optional<FrameHeader> parseHeader(std::span<const std::uint8_t> bytes);

// True when two headers belong to one stream (same version, layer and sample rate).
bool sameStream(const FrameHeader& a, const FrameHeader& b);

// Reads up to out.size() bytes at a file offset; returns how many it read (0 at the end or on error).
using ReadAt = std::function<std::size_t(std::int64_t offset, std::span<std::uint8_t> out)>;

// Frames that must follow one another, header after header, before a place counts as the start of
// the audio: a sync word alone turns up every few kilobytes in any binary data.
inline constexpr int kChainFrames = 4;
// How far the hunt looks: the junk before a frame is almost always an ID3v2 tag, and even one that
// carries large cover art stays within a few megabytes. The hunt runs while a file is opened on the
// UI thread, so it must stay quick on a file that holds no audio at all.
inline constexpr std::int64_t kHuntBytes = 4 * 1024 * 1024;

// The offset of the first frame that starts a chain of kChainFrames frames of one stream, looked for
// after an ID3v2 header when the file starts with one (first where its size says the tag ends, then
// from just after its header, in case the size lies), else from the start; within kHuntBytes of where
// it began. Reads in chunks, never the whole file. Nothing when there is no such chain.
std::optional<std::int64_t> findFirstFrame(const ReadAt& read, std::int64_t fileSize);

} // namespace kelvane::audio::mpeg
