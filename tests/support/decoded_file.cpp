// Decoding a recorded file back; see decoded_file.h.
#include "support/decoded_file.h"

#include "platform/files/native_path.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <cmath>
#include <numbers>

namespace kelvane::testing {

// Walks frames from..to-1 and reads the interleaved sample f*channels+channel for each, so for two
// channels, channel 1 of frame 3 is sample 7; an empty or reversed range returns 0 instead of
// dividing by zero.
double DecodedFile::rms(int channel, long long from, long long to) const {
    double sum = 0;
    for (long long f = from; f < to; ++f) {
        const double s = samples[std::size_t(f * channels + channel)];
        sum += s * s;
    }
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

std::pair<long long, long long> DecodedFile::loudSpan(int channel, double threshold) const {
    // The window is 5 ms of frames by integer division, e.g. 44100 Hz gives 220 frames; the floor
    // of 1 keeps the loop stepping at rates under 200 Hz.
    const long long window = std::max(1, sampleRate / 200);
    long long first = -1, last = -1;
    // Only whole windows are measured, so a trailing part shorter than a window is never counted;
    // quiet windows between loud ones do not split the span, since first is set once and last
    // keeps moving to the end of the latest loud window.
    for (long long f = 0; f + window <= frames(); f += window) {
        if (rms(channel, f, f + window) > threshold) {
            if (first < 0)
                first = f;
            last = f + window;
        }
    }
    return {first, last};
}

double DecodedFile::peakFrequency(int channel, long long from, long long to, double low, double high,
                                  double stepHz) const {
    double best = 0, bestPower = -1;
    // Each candidate from low to high in steps of stepHz runs its own pass over the frames, e.g.
    // 400 to 500 in steps of 10 tries 11 frequencies; the strict comparison keeps the lower
    // frequency on a tie.
    for (double hz = low; hz <= high; hz += stepHz) {
        // Goertzel's filter at hz.
        const double coefficient = 2 * std::cos(2 * std::numbers::pi * hz / sampleRate);
        double s1 = 0, s2 = 0;
        for (long long f = from; f < to; ++f) {
            const double s = samples[std::size_t(f * channels + channel)] + coefficient * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        // The squared magnitude of the Goertzel bin, taken from the last two filter states.
        const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
        if (power > bestPower) {
            bestPower = power;
            best = hz;
        }
    }
    return best;
}

DecodedFile DecodeFile(const QString& path) {
    DecodedFile out;
    AVFormatContext* format = nullptr;
    const QByteArray native = files::NativePath(path);
    if (avformat_open_input(&format, native.constData(), nullptr, nullptr) < 0) {
        out.error = QStringLiteral("cannot open");
        return out;
    }
    // Its result is not checked; it fills stream parameters that some containers only reveal by
    // reading packets.
    avformat_find_stream_info(format, nullptr);
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0) {
        out.error = QStringLiteral("no audio stream");
        avformat_close_input(&format);
        return out;
    }
    AVStream* stream = format->streams[index];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext* c = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(c, stream->codecpar);
    if (avcodec_open2(c, codec, nullptr) < 0) {
        out.error = QStringLiteral("no decoder");
        avcodec_free_context(&c);
        avformat_close_input(&format);
        return out;
    }
    out.codec = QString::fromLatin1(codec->name);
    out.sampleRate = c->sample_rate;
    out.channels = c->ch_layout.nb_channels;
    // The stream's own bit rate when it states one, else the container's overall rate.
    out.bitRate = stream->codecpar->bit_rate ? stream->codecpar->bit_rate : format->bit_rate;
    // Duration is in AV_TIME_BASE units (microseconds), so 3000000 becomes 3.0 seconds; a length
    // guessed from the bit rate is left at 0.
    if (format->duration > 0 && format->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE)
        out.statedSeconds = double(format->duration) / AV_TIME_BASE;
    SwrContext* swr = nullptr;
    // The resampler keeps the decoder's layout and rate and changes only the sample format to
    // packed float, so each converted frame has as many sample frames as the decoded one.
    swr_alloc_set_opts2(&swr, &c->ch_layout, AV_SAMPLE_FMT_FLT, c->sample_rate, &c->ch_layout, c->sample_fmt,
                        c->sample_rate, 0, nullptr);
    swr_init(swr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // Grows samples by the frame's size, converts straight into that tail, then shrinks it to the
    // frames swr_convert reports, with a negative result counting as none.
    const auto drain = [&] {
        while (avcodec_receive_frame(c, frame) == 0) {
            const std::size_t at = out.samples.size();
            out.samples.resize(at + std::size_t(frame->nb_samples * out.channels));
            auto* dst = reinterpret_cast<std::uint8_t*>(out.samples.data() + at);
            const int got =
                swr_convert(swr, &dst, frame->nb_samples,
                            const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
            out.samples.resize(at + std::size_t(std::max(got, 0) * out.channels));
        }
    };
    // Packets of other streams are skipped, but every packet is unreferenced before the next read
    // reuses it.
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == index && avcodec_send_packet(c, packet) == 0)
            drain();
        av_packet_unref(packet);
    }
    // A null packet tells the decoder the input has ended, so the final drain collects the frames
    // it still holds.
    avcodec_send_packet(c, nullptr);
    drain();
    out.ok = true;
    av_frame_free(&frame);
    av_packet_free(&packet);
    swr_free(&swr);
    avcodec_free_context(&c);
    avformat_close_input(&format);
    return out;
}

} // namespace kelvane::testing
