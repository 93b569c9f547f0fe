// Writes one recording: interleaved float frames in, a WAV, WMA or MP3 file out, through FFmpeg
// (swresample to the output's rate and sample format, the format's encoder, its container). Used on
// the recording's encoder thread only; nothing here is shared.
//
// A disk that fills must not cost the recording its file. What is encoded reaches the disk at
// least every quarter second of sound, so a write that fails is known at once at any bit rate, and
// the free space is looked at as often: the recording ends while a reserve is left, so that the
// container's trailer fits and the file is completed as usual. Should a write fail all the same (a
// quota, another program filling the disk), the file is cut back to its last whole packet on disk
// and its header made true in place, which takes no room: a WAV's sizes, a WMA's packet count and
// duration; an MP3's Xing header, whose frame count and seek table can no longer be made true, is
// blanked (its frame stays, as a silent one). A WAV whose size passes what RIFF's 32-bit sizes can
// say is written as RF64.
#pragma once

#include "platform/audiocapture/capture_formats.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace kelvane::audiocapture {

struct DiskLimits {
    // Free space left for the container's trailer: the recording ends once the disk has less.
    std::uint64_t reserveBytes = 1 << 20;
    // The largest RIFF size a WAV file is written with (what 32 bits hold); past it, RF64.
    std::uint64_t riffBytes = 0xFFFFFFFF;
};

class FileEncoder {
public:
    // Creates the file (replacing one of the same name) and writes its header. The frames written
    // later come at inputRate with spec.channels channels. Nothing, with the reason in error and no
    // file left, when the encoder is missing or refuses the output, the disk has less free space
    // than the reserve, or the file cannot be created or its header written.
    static std::unique_ptr<FileEncoder> Open(const QString& path, const OutputSpec& spec, int inputRate,
                                             QString* error, DiskLimits limits = {});
    ~FileEncoder();
    FileEncoder(const FileEncoder&) = delete;
    FileEncoder& operator=(const FileEncoder&) = delete;

    // Encodes and writes frames; false, with the reason in error, when the file cannot be written
    // or the disk is down to the reserve. Either way the recording ends there: Finish next.
    bool Write(const float* interleaved, int frames, QString* error);
    // Writes what is still held (the resampler's tail, a last short frame, the encoder's delay)
    // and the container's trailer, and closes the file: afterwards it is complete and playable.
    // After a failed write it holds what reached the disk, and is removed when that is nothing.
    // False, with the reason in error, when not all was written.
    bool Finish(QString* error);
    // After Finish: the seconds of sound the file holds (0 when nothing reached it).
    double KeptSeconds() const;

private:
    struct Impl;
    explicit FileEncoder(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace kelvane::audiocapture
