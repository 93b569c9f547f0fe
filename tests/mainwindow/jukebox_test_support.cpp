// Sine-wave songs and the clocked player.
#include "jukebox_test_support.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelvane::testing {

namespace {

// Fields are written little-endian, the byte order of RIFF headers.
void put32(QByteArray& b, quint32 v) {
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}
void put16(QByteArray& b, quint16 v) {
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}

// The length in seconds of a PCM WAV file, or nothing when it is not one.
std::optional<double> WavSeconds(const QString& path) {
    // Walks the chunks that follow the 12-byte RIFF/WAVE header. The fmt chunk gives the byte rate
    // at offset 8, and the data chunk's size divided by that rate is the length: 32000 bytes of
    // 8000 Hz 16-bit mono (16000 bytes a second) give 2.0. A data chunk before any fmt chunk, a
    // short read, or no data chunk at all yields nothing.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray head = file.read(12);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return std::nullopt;
    quint32 byteRate = 0;
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(8);
        if (chunk.size() < 8)
            return std::nullopt;
        const quint32 size = qFromLittleEndian<quint32>(chunk.constData() + 4);
        if (chunk.startsWith("fmt ")) {
            const QByteArray fmt = file.read(size);
            if (fmt.size() < 16)
                return std::nullopt;
            byteRate = qFromLittleEndian<quint32>(fmt.constData() + 8);
        } else if (chunk.startsWith("data")) {
            if (byteRate == 0)
                return std::nullopt;
            return double(size) / byteRate;
        } else {
            file.skip(size);
        }
    }
    return std::nullopt;
}

} // namespace

bool WriteSineWav(const QString& path, double seconds, int sampleRate) {
    // Truncates toward zero, so 2.5 s at 8000 Hz gives 20000 frames of 2 bytes each.
    const auto frames = static_cast<quint32>(seconds * sampleRate);
    QByteArray b;
    b.append("RIFF");
    // The RIFF size counts what follows it: 4 bytes for WAVE, 24 for the fmt chunk with its
    // header, 8 for the data header, plus the samples.
    put32(b, 36 + frames * 2);
    b.append("WAVEfmt ");
    put32(b, 16);
    // Format 1 (PCM) with one channel; the byte rate of rate × 2 and the block align of 2 then fit
    // 16-bit mono.
    put16(b, 1);
    put16(b, 1);
    put32(b, quint32(sampleRate));
    put32(b, quint32(sampleRate) * 2);
    put16(b, 2);
    put16(b, 16);
    b.append("data");
    put32(b, frames * 2);
    for (quint32 i = 0; i < frames; ++i)
        put16(b,
              quint16(qint16(std::lround(8000 * std::sin(2 * std::numbers::pi * 440.0 * i / sampleRate)))));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(b) == b.size();
}

void ClockedPlayer::setURL(const QString& path) {
    url_ = path;
    position_ = 0;
    duration_ = 0;
    playable_ = false;
    // An empty path unloads without counting as an opened file. Any other path counts, even one
    // that cannot be played.
    if (path.isEmpty()) {
        state_ = 0;
        return;
    }
    ++opened_;
    if (const auto seconds = WavSeconds(path); seconds && *seconds > 0) {
        duration_ = *seconds;
        playable_ = true;
        state_ = 3; // starts at once
    } else {
        state_ = 1; // could not be played: ended
    }
}

void ClockedPlayer::play() {
    if (!playable_)
        return;
    // Only a stopped or ended song restarts from 0; a paused one resumes where it was.
    if (state_ == 1)
        position_ = 0;
    state_ = 3;
}

void ClockedPlayer::pause() {
    if (state_ == 3)
        state_ = 2;
}

void ClockedPlayer::stop() {
    if (state_ != 0) {
        state_ = 1;
        position_ = 0;
    }
}

void ClockedPlayer::setCurrentPosition(double seconds) {
    if (playable_)
        position_ = std::clamp(seconds, 0.0, duration_);
}

void ClockedPlayer::setVolume(int volume) {
    volume_ = std::clamp(volume, 0, 100);
}

void ClockedPlayer::advance(double seconds) {
    if (state_ != 3)
        return;
    position_ += seconds;
    // The song ends on reaching its length, so the extra second in finish() never leaves the
    // position past the end.
    if (position_ >= duration_) {
        position_ = duration_;
        state_ = 1;
    }
}

} // namespace kelvane::testing
