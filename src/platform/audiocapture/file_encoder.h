// Writes one recording: interleaved float frames in, a WAV, WMA or MP3 file out, through FFmpeg
// (swresample to the output's rate and sample format, the format's encoder, its container). Used on
// the recording's encoder thread only; nothing here is shared.
#pragma once

#include "platform/audiocapture/capture_formats.h"

#include <QString>

#include <memory>

namespace kelvane::audiocapture {

class FileEncoder {
public:
    // Creates the file (replacing one of the same name) and writes its header. The frames written
    // later come at inputRate with spec.channels channels. Nothing, with the reason in error, when
    // the encoder is missing or refuses the output, or the file cannot be created.
    static std::unique_ptr<FileEncoder> Open(const QString& path, const OutputSpec& spec, int inputRate,
                                             QString* error);
    ~FileEncoder();
    FileEncoder(const FileEncoder&) = delete;
    FileEncoder& operator=(const FileEncoder&) = delete;

    // Encodes and writes frames; false, with the reason in error, when the file cannot be written.
    bool Write(const float* interleaved, int frames, QString* error);
    // Writes what is still held (the resampler's tail, a last short frame, the encoder's delay)
    // and the container's trailer, and closes the file: afterwards it is complete and playable.
    bool Finish(QString* error);

private:
    struct Impl;
    explicit FileEncoder(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace kelvane::audiocapture
