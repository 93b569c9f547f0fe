// Decoders turn a file into 44100 Hz interleaved stereo float frames, on a voice's worker thread.
// FFmpeg decodes the sampled formats; FluidSynth renders MIDI. open() runs on the caller's thread
// and only checks that the file can be played; everything else runs on the worker thread.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>

namespace kelvane::audio {

class Decoder {
public:
    virtual ~Decoder() = default;
    // Checks the file and prepares decoding from the start. False, with a reason, when it cannot play.
    virtual bool open(const QString& path, QString* error) = 0;
    // Learns the exact length in steps, so that decoding need not wait for it: each call reads at
    // most about `packets` packets of the one pass over the file that an mp3 needs. True once the
    // length is known. Worker thread only.
    virtual bool measureLength(int packets) = 0;
    // The exact length in output frames; measures what is still to measure first (worker thread only).
    virtual std::int64_t exactLengthFrames() = 0;
    // Decodes up to maxFrames frames into out (2 * maxFrames floats); 0 at the end of the stream.
    virtual int read(float* out, int maxFrames) = 0;
    // Moves so that the next frame read is `frame` frames from the start. Seeking needs what the
    // length's pass learns, so it finishes that pass first.
    virtual void seek(std::int64_t frame) = 0;
};

// A decoder for the file's type: MIDI by extension (.mid, .midi), everything else through FFmpeg.
std::unique_ptr<Decoder> makeDecoder(const QString& path);

} // namespace kelvane::audio
