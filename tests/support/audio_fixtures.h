// Audio files for tests, made on the spot: WAV from any signal, MP3 (CBR, and VBR without a Xing
// header), WMA, a MIDI file of one note, and the broken files a player must survive.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

#include <functional>

namespace kelvane::testing {

struct Tone {
    double seconds = 1.0;
    double frequency = 440.0;
    double amplitude = 0.5;
    int sampleRate = 44100;
    int channels = 2;
    // From this time on white noise is added (so a VBR encoder changes its bit rate); < 0: none.
    double noiseFrom = -1.0;
};

// The value of a sample: (frame, channel) -> -1..1.
using Signal = std::function<double(long long frame, int channel)>;

Signal sineSignal(const Tone& tone);

// 16-bit PCM WAV.
bool writeWav(const QString& path, double seconds, const Signal& signal, int sampleRate = 44100,
              int channels = 2);
bool writeSineWav(const QString& path, const Tone& tone);

enum class Mp3Mode { Cbr128, VbrWithoutXing };
bool encodeMp3(const QString& path, const Tone& tone, Mp3Mode mode);
bool encodeWma(const QString& path, const Tone& tone); // wmav2 in ASF

// A format-0 MIDI file: one piano note four quarter notes long, with one Set Tempo (microseconds per
// quarter) at its start; at the usual 500000 (120 bpm) it lasts exactly two seconds.
bool writeMidi(const QString& path, std::uint32_t tempo = 500000);

bool writeBytes(const QString& path, const QByteArray& bytes);
bool writeZeroBytes(const QString& path);
// The first `keepFraction` of source's bytes.
bool writeTruncated(const QString& source, const QString& path, double keepFraction);
// A WAV whose format chunk describes no playable audio (no channels, no rate).
bool writeCorruptWav(const QString& path);
// A stereo 44.1 kHz WAVE file whose format chunk names the codec `formatTag` (0x674F: Vorbis, as the
// Ogg Vorbis ACM codec wrote it).
bool writeWaveWithFormatTag(const QString& path, std::uint16_t formatTag);
// Plain text with an audio file's name.
bool writeNotAudio(const QString& path);
// Files joined end to end, as `cat` joins them.
bool concatenate(const QStringList& parts, const QString& path);
// Repeatable noise bytes.
bool writeRandomBytes(const QString& path, int bytes, std::uint32_t seed);
// The audio of the mp3 `source` behind an ID3v2 header whose size claims `claimedBytes`.
bool writeId3Claim(const QString& source, const QString& path, std::uint32_t claimedBytes);
// The 16-bit WAV `source` with RIFF and data sizes that claim about 2 GB.
bool writeLyingSizeWav(const QString& source, const QString& path);

} // namespace kelvane::testing
