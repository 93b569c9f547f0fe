// The FFmpeg side of a recording; see file_encoder.h. WAV is pcm_u8 or pcm_s16le in the "wav"
// muxer, WMA wmav2 in "asf", MP3 libmp3lame in "mp3" (which writes the LAME header that tells a
// decoder the encoder's delay, so the file plays exactly what was recorded).
#include "platform/audiocapture/file_encoder.h"

#include "ondemand/libraries.h"
#include "platform/files/native_path.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <vector>

namespace kelvane::audiocapture {

namespace {

QString AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

struct Choice {
    const char* encoder;
    const char* muxer;
};

Choice ChoiceFor(const OutputSpec& spec) {
    switch (spec.format) {
    case OutputFormat::WAV:
        return {spec.bytesPerSample == 1 ? "pcm_u8" : "pcm_s16le", "wav"};
    case OutputFormat::WMA:
        return {"wmav2", "asf"};
    case OutputFormat::MP3:
        break;
    }
    return {"libmp3lame", "mp3"};
}

// The encoder's own sample format: planar float where it takes one (LAME, wmav2), else its first.
AVSampleFormat SampleFormatFor(const AVCodec* codec) {
    const AVSampleFormat* formats = codec->sample_fmts;
    if (!formats)
        return AV_SAMPLE_FMT_FLTP;
    for (const AVSampleFormat* f = formats; *f != AV_SAMPLE_FMT_NONE; ++f)
        if (*f == AV_SAMPLE_FMT_FLTP)
            return *f;
    return formats[0];
}

} // namespace

struct FileEncoder::Impl {
    ~Impl() {
        if (format && format->pb)
            avio_closep(&format->pb);
        avformat_free_context(format);
        avcodec_free_context(&codec);
        swr_free(&resampler);
        if (fifo)
            av_audio_fifo_free(fifo);
        av_frame_free(&frame);
        av_packet_free(&packet);
        if (converted)
            av_freep(&converted[0]);
        av_freep(&converted);
    }

    // Resamples `frames` input frames (nullptr: the resampler's tail) into the fifo.
    bool resample(const float* in, int frames, QString* error) {
        const int room = swr_get_out_samples(resampler, frames);
        if (room > convertedCapacity) {
            if (converted)
                av_freep(&converted[0]);
            av_freep(&converted);
            if (av_samples_alloc_array_and_samples(&converted, nullptr, codec->ch_layout.nb_channels, room,
                                                   codec->sample_fmt, 0) < 0)
                return fail(error, QStringLiteral("out of memory"));
            convertedCapacity = room;
        }
        const std::uint8_t* input = reinterpret_cast<const std::uint8_t*>(in);
        const int got = swr_convert(resampler, converted, room, in ? &input : nullptr, in ? frames : 0);
        if (got < 0)
            return fail(error, AvError(got));
        if (got > 0 && av_audio_fifo_write(fifo, reinterpret_cast<void**>(converted), got) < got)
            return fail(error, QStringLiteral("out of memory"));
        return true;
    }

    // Encodes whole frames from the fifo; with `last`, also what is left (padded with silence
    // where the encoder takes only whole frames), then drains the encoder.
    bool encode(bool last, QString* error) {
        while (av_audio_fifo_size(fifo) >= frameSize || (last && av_audio_fifo_size(fifo) > 0)) {
            const int n = std::min(frameSize, av_audio_fifo_size(fifo));
            const int wanted = n < frameSize && !smallLastFrame ? frameSize : n;
            if (av_frame_make_writable(frame) < 0)
                return fail(error, QStringLiteral("out of memory"));
            frame->nb_samples = wanted;
            if (av_audio_fifo_read(fifo, reinterpret_cast<void**>(frame->data), n) < n)
                return fail(error, QStringLiteral("the encoder's queue failed"));
            if (wanted > n)
                av_samples_set_silence(frame->data, n, wanted - n, codec->ch_layout.nb_channels,
                                       codec->sample_fmt);
            frame->pts = pts;
            pts += wanted;
            if (!send(frame, error))
                return false;
        }
        return !last || send(nullptr, error);
    }

    bool send(AVFrame* f, QString* error) {
        int r = avcodec_send_frame(codec, f);
        if (r < 0)
            return fail(error, QStringLiteral("the encoder failed: %1").arg(AvError(r)));
        while ((r = avcodec_receive_packet(codec, packet)) == 0) {
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            r = av_interleaved_write_frame(format, packet);
            if (r < 0)
                return fail(error,
                            QStringLiteral("cannot write %1: %2").arg(files::DisplayPath(path), AvError(r)));
        }
        if (r != AVERROR(EAGAIN) && r != AVERROR_EOF)
            return fail(error, QStringLiteral("the encoder failed: %1").arg(AvError(r)));
        return true;
    }

    static bool fail(QString* error, const QString& text) {
        if (error)
            *error = text;
        return false;
    }

    QString path;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    SwrContext* resampler = nullptr;
    AVAudioFifo* fifo = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    std::uint8_t** converted = nullptr;
    int convertedCapacity = 0;
    int frameSize = 1024;
    bool smallLastFrame = true;
    std::int64_t pts = 0;
    bool finished = false;
};

FileEncoder::FileEncoder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

FileEncoder::~FileEncoder() = default;

std::unique_ptr<FileEncoder> FileEncoder::Open(const QString& path, const OutputSpec& spec, int inputRate,
                                               QString* error) {
    // FFmpeg is loaded on first use; without it nothing can be recorded.
    if (!ondemand::LoadFfmpeg(error))
        return nullptr;
    auto d = std::make_unique<Impl>();
    d->path = path;
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return nullptr;
    };
    const Choice choice = ChoiceFor(spec);
    const AVCodec* codec = avcodec_find_encoder_by_name(choice.encoder);
    if (!codec)
        return fail(QStringLiteral("the audio system has no %1 encoder").arg(QLatin1String(choice.encoder)));
    const QByteArray native = files::NativePath(path);
    int r = avformat_alloc_output_context2(&d->format, nullptr, choice.muxer, native.constData());
    if (r < 0 || !d->format)
        return fail(QStringLiteral("cannot make a %1 file: %2").arg(QLatin1String(choice.muxer), AvError(r)));
    d->stream = avformat_new_stream(d->format, nullptr);
    d->codec = avcodec_alloc_context3(codec);
    d->frame = av_frame_alloc();
    d->packet = av_packet_alloc();
    if (!d->stream || !d->codec || !d->frame || !d->packet)
        return fail(QStringLiteral("out of memory"));

    AVCodecContext* c = d->codec;
    c->sample_rate = spec.sampleRate;
    av_channel_layout_default(&c->ch_layout, spec.channels);
    c->sample_fmt = SampleFormatFor(codec);
    c->time_base = AVRational{1, spec.sampleRate};
    if (spec.bitRate > 0) {
        c->bit_rate = spec.bitRate;
        c->rc_max_rate = spec.bitRate; // constant bit rate
        c->rc_min_rate = spec.bitRate;
    }
    if (d->format->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    r = avcodec_open2(c, codec, nullptr);
    if (r < 0)
        return fail(QStringLiteral("the %1 encoder refuses %2 Hz, %3 channels, %4 kbps: %5")
                        .arg(QLatin1String(choice.encoder))
                        .arg(spec.sampleRate)
                        .arg(spec.channels)
                        .arg(spec.bitRate / 1000)
                        .arg(AvError(r)));
    if (c->frame_size > 0 && !(codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE))
        d->frameSize = c->frame_size;
    d->smallLastFrame =
        c->frame_size == 0 ||
        (codec->capabilities & (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE));
    r = avcodec_parameters_from_context(d->stream->codecpar, c);
    if (r < 0)
        return fail(AvError(r));
    d->stream->time_base = c->time_base;

    AVChannelLayout inLayout;
    av_channel_layout_default(&inLayout, spec.channels);
    r = swr_alloc_set_opts2(&d->resampler, &c->ch_layout, c->sample_fmt, spec.sampleRate, &inLayout,
                            AV_SAMPLE_FMT_FLT, inputRate, 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    if (r < 0 || swr_init(d->resampler) < 0)
        return fail(QStringLiteral("cannot convert %1 Hz to %2 Hz").arg(inputRate).arg(spec.sampleRate));
    d->fifo = av_audio_fifo_alloc(c->sample_fmt, spec.channels, 4 * d->frameSize);
    d->frame->format = c->sample_fmt;
    d->frame->sample_rate = spec.sampleRate;
    d->frame->nb_samples = d->frameSize;
    if (!d->fifo || av_channel_layout_copy(&d->frame->ch_layout, &c->ch_layout) < 0 ||
        av_frame_get_buffer(d->frame, 0) < 0)
        return fail(QStringLiteral("out of memory"));

    r = avio_open(&d->format->pb, native.constData(), AVIO_FLAG_WRITE);
    if (r < 0)
        return fail(QStringLiteral("cannot create %1: %2").arg(files::DisplayPath(path), AvError(r)));
    r = avformat_write_header(d->format, nullptr);
    if (r < 0)
        return fail(QStringLiteral("cannot write %1: %2").arg(files::DisplayPath(path), AvError(r)));
    return std::unique_ptr<FileEncoder>(new FileEncoder(std::move(d)));
}

bool FileEncoder::Write(const float* interleaved, int frames, QString* error) {
    if (impl_->finished || frames <= 0)
        return true;
    return impl_->resample(interleaved, frames, error) && impl_->encode(false, error);
}

bool FileEncoder::Finish(QString* error) {
    if (impl_->finished)
        return true;
    impl_->finished = true;
    bool ok = impl_->resample(nullptr, 0, error) && impl_->encode(true, error);
    const int r = av_write_trailer(impl_->format);
    if (ok && r < 0)
        ok = Impl::fail(
            error, QStringLiteral("cannot complete %1: %2").arg(files::DisplayPath(impl_->path), AvError(r)));
    const int closed = avio_closep(&impl_->format->pb);
    if (ok && closed < 0)
        ok = Impl::fail(
            error,
            QStringLiteral("cannot close %1: %2").arg(files::DisplayPath(impl_->path), AvError(closed)));
    return ok;
}

} // namespace kelvane::audiocapture
