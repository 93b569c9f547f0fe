// The decoder of every sampled format (mp3, wav, wma, ogg, flac ...), through FFmpeg; see
// ffmpeg_decoder.cpp for how it keeps positions exact.
#pragma once

#include "audio/decoder.h"

#include <memory>

namespace kelvane::audio {

// FFmpeg must be loaded (ondemand::LoadFfmpeg).
std::unique_ptr<Decoder> makeFfmpegDecoder();

} // namespace kelvane::audio
