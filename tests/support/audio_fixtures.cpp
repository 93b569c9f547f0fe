// Test fixture makers: WAV by hand, MP3 and WMA through libavcodec, MIDI by hand.
#include "support/audio_fixtures.h"

#include <QFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace kelvane::testing {

namespace {

// The two low bytes of v are written least significant first, as RIFF headers need. Negative
// samples come out in two's complement.
void put16(QByteArray& b, int v) {
    b.append(static_cast<char>(v & 0xff));
    b.append(static_cast<char>((v >> 8) & 0xff));
}
void put32(QByteArray& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b.append(static_cast<char>((v >> (8 * i)) & 0xff));
    }
}

// A repeatable noise source, so fixtures are the same on every run.
double noise(long long frame, int channel) {
    // The multiply and xor-shift steps scatter neighbouring indices across all 32 bits, so the
    // result depends only on frame and channel.
    std::uint32_t x = static_cast<std::uint32_t>(frame * 2 + channel) * 2654435761u;
    x ^= x >> 13;
    x *= 0x5bd1e995u;
    x ^= x >> 15;
    // The low 16 bits are scaled to -1.0 (for 0) up to just under 1.0 (for 65535).
    return (static_cast<double>(x & 0xffff) / 32768.0) - 1.0;
}

// Each step runs only while ok is still true, and the cleanup at the end runs whatever failed. The
// two early returns happen before anything needs freeing, except that the stream and codec context
// made just below are freed with oc and c at the end.
bool encode(const QString& path, const Tone& tone, const char* encoderName, const char* formatName, bool vbr,
            bool noXing) {
    const AVCodec* codec = avcodec_find_encoder_by_name(encoderName);
    if (!codec) {
        return false;
    }
    const QByteArray name = QFile::encodeName(path);
    AVFormatContext* oc = nullptr;
    if (avformat_alloc_output_context2(&oc, nullptr, formatName, name.constData()) < 0) {
        return false;
    }
    AVStream* st = avformat_new_stream(oc, nullptr);
    AVCodecContext* c = avcodec_alloc_context3(codec);
    c->sample_rate = tone.sampleRate;
    av_channel_layout_default(&c->ch_layout, tone.channels);
    // The encoder's first listed format is taken, but planar float is preferred when it is
    // offered. The fill loop below handles only FLTP, S16P and S32P and fails on any other format.
    c->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    for (const AVSampleFormat* f = codec->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f) {
        if (*f == AV_SAMPLE_FMT_FLTP) {
            c->sample_fmt = *f;
        }
    }
    if (vbr) {
        c->flags |= AV_CODEC_FLAG_QSCALE;
        // VBR asks for quality 2, scaled into the lambda units the encoder reads. CBR fixes the
        // rate at 128 kbit/s instead.
        c->global_quality = FF_QP2LAMBDA * 2;
    } else {
        c->bit_rate = 128000;
    }
    c->time_base = AVRational{1, tone.sampleRate};
    if (oc->oformat->flags & AVFMT_GLOBALHEADER) {
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    // avformat_write_header may change st->time_base, which is why drain rescales each packet from
    // the codec's time base to the stream's.
    bool ok = avcodec_open2(c, codec, nullptr) >= 0 && avcodec_parameters_from_context(st->codecpar, c) >= 0;
    st->time_base = c->time_base;
    AVDictionary* options = nullptr;
    if (noXing) {
        // write_xing is an option of the mp3 muxer. Whatever options the header call leaves unused
        // stay in the dictionary and are freed right after.
        av_dict_set(&options, "write_xing", "0", 0);
    }
    ok = ok && avio_open(&oc->pb, name.constData(), AVIO_FLAG_WRITE) >= 0;
    ok = ok && avformat_write_header(oc, &options) >= 0;
    av_dict_free(&options);
    AVFrame* frame = av_frame_alloc();
    AVPacket* pkt = av_packet_alloc();
    const Signal signal = sineSignal(tone);
    const long long total = std::llround(tone.seconds * tone.sampleRate);
    // An encoder that reports a frame size of 0 takes frames of any size, and 1024 is used then.
    const int frameSize = c->frame_size > 0 ? c->frame_size : 1024;
    // The loop takes every packet ready so far and stops when the encoder wants more input or a
    // write fails.
    auto drain = [&] {
        while (ok && avcodec_receive_packet(c, pkt) == 0) {
            av_packet_rescale_ts(pkt, c->time_base, st->time_base);
            pkt->stream_index = st->index;
            ok = av_interleaved_write_frame(oc, pkt) >= 0;
        }
    };
    // For example, 88200 samples in frames of 1152 give 76 full frames and a last one of 648,
    // padded to 1152 unless the encoder takes variable sizes.
    for (long long at = 0; ok && at < total; at += frameSize) {
        frame->nb_samples = static_cast<int>(std::min<long long>(frameSize, total - at));
        if (frame->nb_samples < frameSize && !(codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE)) {
            frame->nb_samples = frameSize; // the last frame is padded with silence
        }
        frame->format = c->sample_fmt;
        // av_frame_unref at the end of each pass clears the format, layout and buffers, so they
        // are set and allocated again every time.
        av_channel_layout_copy(&frame->ch_layout, &c->ch_layout);
        frame->sample_rate = c->sample_rate;
        ok = av_frame_get_buffer(frame, 0) >= 0;
        for (int i = 0; ok && i < frame->nb_samples; ++i) {
            for (int ch = 0; ch < tone.channels; ++ch) {
                // Samples past total, in the padded tail, are written as silence.
                const double v = at + i < total ? signal(at + i, ch) : 0.0;
                switch (c->sample_fmt) {
                case AV_SAMPLE_FMT_FLTP:
                    reinterpret_cast<float*>(frame->extended_data[ch])[i] = static_cast<float>(v);
                    break;
                case AV_SAMPLE_FMT_S16P:
                    reinterpret_cast<std::int16_t*>(frame->extended_data[ch])[i] =
                        static_cast<std::int16_t>(std::lrint(v * 32767));
                    break;
                case AV_SAMPLE_FMT_S32P:
                    reinterpret_cast<std::int32_t*>(frame->extended_data[ch])[i] =
                        static_cast<std::int32_t>(std::lrint(v * 2147483647.0));
                    break;
                default:
                    ok = false;
                }
            }
        }
        // pts counts samples, which matches the 1/sampleRate time base.
        frame->pts = at;
        ok = ok && avcodec_send_frame(c, frame) >= 0;
        av_frame_unref(frame);
        drain();
    }
    if (ok) {
        // A null frame puts the encoder into flush mode, so the drain that follows also returns
        // its delayed packets before the trailer is written.
        avcodec_send_frame(c, nullptr);
        drain();
        ok = av_write_trailer(oc) >= 0;
    }
    av_packet_free(&pkt);
    av_frame_free(&frame);
    avcodec_free_context(&c);
    // pb is set only when avio_open succeeded.
    if (oc->pb) {
        avio_closep(&oc->pb);
    }
    avformat_free_context(oc);
    return ok;
}

} // namespace

Signal sineSignal(const Tone& tone) {
    // The closure captures tone by value, so the signal outlives the Tone it came from. From
    // noiseFrom on, the sample becomes half the sine plus 0.4 of noise; at amplitude 0.5 it peaks
    // near 0.65.
    return [tone](long long frame, int channel) {
        const double t = static_cast<double>(frame) / tone.sampleRate;
        double v = tone.amplitude * std::sin(2 * std::numbers::pi * tone.frequency * t);
        if (tone.noiseFrom >= 0 && t >= tone.noiseFrom) {
            v = 0.5 * v + 0.4 * noise(frame, channel);
        }
        return v;
    };
}

bool writeWav(const QString& path, double seconds, const Signal& signal, int sampleRate, int channels) {
    const long long frames = std::llround(seconds * sampleRate);
    QByteArray data;
    // Two bytes per sample, with samples interleaved frame by frame.
    data.reserve(static_cast<qsizetype>(frames * channels * 2));
    for (long long i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            // Values are clamped to -1..1 so the ×32767 step stays within 16 bits.
            const double v = std::clamp(signal(i, c), -1.0, 1.0);
            put16(data, static_cast<int>(std::lrint(v * 32767)));
        }
    }
    QByteArray file("RIFF");
    // The RIFF size is the file length minus 8: "WAVE", 24 bytes of fmt chunk and the 8-byte data
    // header make 36. For example, 1 s of 44.1 kHz stereo has 176400 data bytes and a RIFF size of
    // 176436.
    put32(file, static_cast<std::uint32_t>(36 + data.size()));
    file.append("WAVEfmt ");
    put32(file, 16);
    // 1 is PCM. It is followed by the channels, the rate, the byte rate, the block align and the
    // bits per sample.
    put16(file, 1);
    put16(file, channels);
    put32(file, static_cast<std::uint32_t>(sampleRate));
    put32(file, static_cast<std::uint32_t>(sampleRate * channels * 2));
    put16(file, channels * 2);
    put16(file, 16);
    file.append("data");
    put32(file, static_cast<std::uint32_t>(data.size()));
    file.append(data);
    return writeBytes(path, file);
}

bool writeSineWav(const QString& path, const Tone& tone) {
    return writeWav(path, tone.seconds, sineSignal(tone), tone.sampleRate, tone.channels);
}

bool encodeMp3(const QString& path, const Tone& tone, Mp3Mode mode) {
    // Only the VBR mode both switches to quality-based encoding and turns off the Xing header. CBR
    // keeps the muxer's default.
    const bool vbr = mode == Mp3Mode::VbrWithoutXing;
    return encode(path, tone, "libmp3lame", "mp3", vbr, vbr);
}

bool encodeWma(const QString& path, const Tone& tone) {
    return encode(path, tone, "wmav2", "asf", false, false);
}

bool writeMidi(const QString& path, std::uint32_t tempo) {
    // Delta times are MIDI variable-length numbers: 0x8f 0x00 is 15 * 128 + 0 = 1920.
    const unsigned char track[] = {
        0x00,
        0xff,
        0x51,
        0x03,
        static_cast<unsigned char>(tempo >> 16),
        static_cast<unsigned char>(tempo >> 8),
        static_cast<unsigned char>(tempo), // Set Tempo, microseconds per quarter
        0x00,
        0xc0,
        0x00, // piano
        0x00,
        0x90,
        0x3c,
        0x64, // middle C on
        0x8f,
        0x00,
        0x80,
        0x3c,
        0x40, // 1920 ticks (four quarters) later: off
        0x00,
        0xff,
        0x2f,
        0x00, // end of track
    };
    QByteArray file("MThd");
    // The division 0x01e0 is 480 ticks per quarter, so 1920 ticks is four quarters.
    file.append("\x00\x00\x00\x06\x00\x00\x00\x01\x01\xe0", 10); // format 0, one track, 480 per quarter
    file.append("MTrk");
    // Chunk lengths are big-endian, unlike the WAV fields.
    const auto n = static_cast<std::uint32_t>(sizeof track);
    const char length[] = {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                           static_cast<char>(n)};
    file.append(length, 4);
    file.append(reinterpret_cast<const char*>(track), sizeof track);
    return writeBytes(path, file);
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // The file is truncated first and succeeds only when every byte is written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool writeZeroBytes(const QString& path) {
    return writeBytes(path, QByteArray());
}

bool writeTruncated(const QString& source, const QString& path, double keepFraction) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray all = in.readAll();
    // The byte count is size × keepFraction truncated, so 1001 bytes at 0.5 keep 500.
    return writeBytes(path, all.left(static_cast<qsizetype>(all.size() * keepFraction)));
}

namespace {

// A WAVE file of 4000 noise bytes behind a format chunk of the given fields.
bool writeWaveChunks(const QString& path, std::uint16_t formatTag, std::uint16_t channels,
                     std::uint32_t sampleRate) {
    QByteArray file("RIFF");
    put32(file, 36 + 4000);
    file.append("WAVEfmt ");
    put32(file, 16);
    put16(file, formatTag);
    put16(file, channels);
    put32(file, sampleRate);
    // The byte rate and block align assume 16-bit samples. With zero channels and zero rate, every
    // one of these fields is 0.
    put32(file, sampleRate * channels * 2);
    put16(file, std::uint16_t(channels * 2));
    put16(file, 16);
    file.append("data");
    put32(file, 4000);
    for (int i = 0; i < 4000; ++i) {
        // Noise times 127 gives signed bytes from -127 to 126.
        file.append(static_cast<char>(noise(i, 0) * 127));
    }
    return writeBytes(path, file);
}

} // namespace

bool writeCorruptWav(const QString& path) {
    // Format tag 1 is PCM, but with zero channels and a zero rate.
    return writeWaveChunks(path, 1, 0, 0);
}

bool writeWaveWithFormatTag(const QString& path, std::uint16_t formatTag) {
    return writeWaveChunks(path, formatTag, 2, 44100);
}

bool writeNotAudio(const QString& path) {
    return writeBytes(
        path, QByteArray("This is a shopping list, not a song.\nMilk\nBread\nPlutonium\n").repeated(20));
}

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    // An unreadable file and an empty one both give an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

bool concatenate(const QStringList& parts, const QString& path) {
    QByteArray all;
    for (const QString& part : parts) {
        const QByteArray bytes = readAll(part);
        // An empty or unreadable part fails the whole join before anything is written.
        if (bytes.isEmpty()) {
            return false;
        }
        all += bytes;
    }
    return writeBytes(path, all);
}

bool writeRandomBytes(const QString& path, int bytes, std::uint32_t seed) {
    QByteArray data(bytes, Qt::Uninitialized);
    for (int i = 0; i < bytes; ++i) {
        // The start index is shifted by seed × bytes, so the same seed and size always give the
        // same bytes.
        data[i] = static_cast<char>(noise(i + static_cast<long long>(seed) * bytes, 0) * 127);
    }
    return writeBytes(path, data);
}

bool writeId3Claim(const QString& source, const QString& path, std::uint32_t claimedBytes) {
    QByteArray audio = readAll(source);
    // An existing ID3v2 tag is stripped first: its size is four 7-bit bytes at offsets 6 to 9,
    // plus the 10 header bytes. For example, 00 00 02 01 is 257, so 267 bytes are removed.
    if (audio.startsWith("ID3") && audio.size() >= 10) {
        const auto s = [&](int i) {
            return static_cast<std::uint32_t>(static_cast<unsigned char>(audio[i]));
        };
        audio.remove(0, static_cast<qsizetype>(10 + ((s(6) << 21) | (s(7) << 14) | (s(8) << 7) | s(9))));
    }
    if (audio.isEmpty()) {
        return false;
    }
    QByteArray file("ID3\x03\x00\x00", 6); // version 2.3, no flags
    for (int shift = 21; shift >= 0; shift -= 7) {
        // 200 MiB is 209715200 = 100 << 21, written as 0x64 0x00 0x00 0x00. Sizes of 2^28 or more
        // lose their top bits.
        file.append(static_cast<char>((claimedBytes >> shift) & 0x7f)); // sync-safe size
    }
    // A single TIT2 frame: its id, a big-endian size of 5, two flag bytes, then a text-encoding
    // byte 0 and "Tune". The tag is far shorter than the size it claims.
    file.append("TIT2\x00\x00\x00\x05\x00\x00\x00Tune", 15);
    return writeBytes(path, file + audio);
}

bool writeLyingSizeWav(const QString& source, const QString& path) {
    QByteArray wav = readAll(source);
    // The first "data" anywhere in the file is taken as the data chunk, and its length field is
    // the 4 bytes after it. The RIFF size sits at offset 4.
    const qsizetype data = wav.indexOf("data");
    if (!wav.startsWith("RIFF") || data < 0) {
        return false;
    }
    QByteArray riffSize;
    put32(riffSize, 0x7ffffff0u);
    QByteArray dataSize;
    put32(dataSize, 0x7fffffc0u);
    wav.replace(4, 4, riffSize);
    wav.replace(data + 4, 4, dataSize);
    return writeBytes(path, wav);
}

} // namespace kelvane::testing
