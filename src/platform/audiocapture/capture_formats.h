// What the capture control can write: WAV (unsigned 8-bit or signed 16-bit PCM), WMA (FFmpeg's wmav2
// encoder in an ASF file) and MP3 (LAME through libavcodec's libmp3lame), and the rules that turn
// the control's settings into one output. The rules hold no state and touch nothing, so the
// control checks its settings with them before it opens anything.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kelvane::audiocapture {

enum class OutputFormat { WAV = 0, WMA = 1, MP3 = 2 };

// One output, as the encoder opens it.
struct OutputSpec {
    OutputFormat format = OutputFormat::WAV;
    int sampleRate = 44100;
    int channels = 2;
    int bytesPerSample = 2; // WAV: 1 (unsigned 8-bit) or 2 (signed 16-bit)
    int bitRate = 0;        // WMA and MP3, in bits per second
};

// A WMA profile: a rate, a channel count and a bit rate that wmav2 accepts (it refuses less than
// 24 kbps and rates above 48 kHz).
struct WmaProfile {
    QString name; // "WMA 64 kbps, 44 kHz, stereo"
    int sampleRate;
    int channels;
    int bitRate; // bits per second
};

// The profiles the control offers, best first.
const std::vector<WmaProfile>& WmaProfiles();
QStringList WmaProfileNames();

// The MP3 bit rate LAME writes for a requested one (kbps) at a sample rate: MPEG-1 (32, 44.1 and
// 48 kHz) has 32 to 320 kbps, MPEG-2 (16, 22.05 and 24 kHz) 8 to 160 kbps. A rate the layer does
// not have becomes the nearest one it has, the lower of two equally near, as LAME itself chooses.
int NearestMp3BitRate(int kbps, int sampleRate);

// The control's settings as its callers write them.
struct CaptureSettings {
    OutputFormat format = OutputFormat::MP3;
    int wavChannels = 2;
    double wavSampleRate = 44100;
    int wavSampleSize = 2;
    int wmaProfile = 0;
    double mp3BitRate = 128; // kbps
    double mp3SampleRate = 44100;
    int mp3Channels = 2;
};

// The output the settings describe, or nothing with the reason in error: WAV takes 1 or 2
// channels, 8000 to 44100 Hz and 1 or 2 bytes a sample; MP3 1 or 2 channels at 22050 or 44100 Hz
// and 8 to 320 kbps (made the nearest rate LAME has); WMA one of the profiles.
std::optional<OutputSpec> OutputFor(const CaptureSettings& settings, QString* error);

} // namespace kelvane::audiocapture
