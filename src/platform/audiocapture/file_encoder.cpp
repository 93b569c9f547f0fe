// The FFmpeg side of a recording; see file_encoder.h. WAV is pcm_u8 or pcm_s16le in the "wav"
// muxer, WMA wmav2 in "asf", MP3 libmp3lame in "mp3" (which writes the LAME header that tells a
// decoder the encoder's delay, so the file plays exactly what was recorded). The muxers write
// through an I/O context of our own onto the file's descriptor, so every write's result is seen.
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

#include <QLocale>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kelvane::audiocapture {

namespace {

// What the muxer's I/O holds before it writes; the quarter-second flushes write sooner.
constexpr int kIoBufferBytes = 16 * 1024;
// How often a second of sound is written out, and the disk's room looked at.
constexpr int kFlushesPerSecond = 4;
// The ASF muxer's own packet size, which holds about a fifth of a second at 128 kbps.
constexpr int kAsfLargestPacket = 3200;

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

// The free space of the file system holding fd or path; nothing where it tells none (a file
// system that reports no size).
template <typename Info> std::optional<std::uint64_t> RoomOf(int r, const Info& info) {
    if (r != 0 || info.f_blocks == 0)
        return std::nullopt;
    return std::uint64_t(info.f_bavail) * info.f_frsize;
}

std::optional<std::uint64_t> Room(int fd) {
    struct statvfs info {};
    const int r = ::fstatvfs(fd, &info);
    return RoomOf(r, info);
}

std::optional<std::uint64_t> Room(const QByteArray& folder) {
    struct statvfs info {};
    const int r = ::statvfs(folder.constData(), &info);
    return RoomOf(r, info);
}

QByteArray FolderOf(const QByteArray& native) {
    const qsizetype slash = native.lastIndexOf('/');
    return slash < 0 ? QByteArrayLiteral(".") : slash == 0 ? QByteArrayLiteral("/") : native.left(slash);
}

std::uint16_t Le16(const std::uint8_t* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}
std::uint32_t Le32(const std::uint8_t* p) {
    return std::uint32_t(Le16(p)) | std::uint32_t(Le16(p + 2)) << 16;
}
std::uint64_t Le64(const std::uint8_t* p) {
    return std::uint64_t(Le32(p)) | std::uint64_t(Le32(p + 4)) << 32;
}
void PutLe32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}
void PutLe64(std::uint8_t* p, std::uint64_t v) {
    PutLe32(p, std::uint32_t(v));
    PutLe32(p + 4, std::uint32_t(v >> 32));
}

// The ASF objects the header repair rewrites, as their GUIDs lie in the file.
constexpr std::array<std::uint8_t, 16> kAsfFileProperties = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                                             0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr std::array<std::uint8_t, 16> kAsfData = {0x36, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                                   0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr std::int64_t kAsfDataHeader = 50; // the data object's own fields before its packets

// A packet handed to a muxer that writes each one as it comes (WAV, MP3): where it ends in the
// file and the sample it ends at.
struct Written {
    std::int64_t end;
    std::int64_t samples;
};

} // namespace

struct FileEncoder::Impl {
    ~Impl() {
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        if (format)
            format->pb = nullptr;
        avformat_free_context(format);
        if (fd >= 0)
            ::close(fd);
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

    // The muxer's I/O onto the descriptor: every byte written, or the error of the write that failed.
    static int WriteOut(void* opaque, std::uint8_t* data, int size) {
        auto* d = static_cast<Impl*>(opaque);
        for (int done = 0; done < size;) {
            const ssize_t n = ::write(d->fd, data + done, std::size_t(size - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return AVERROR(n < 0 ? errno : ENOSPC);
            done += int(n);
        }
        return size;
    }
    static std::int64_t SeekTo(void* opaque, std::int64_t offset, int whence) {
        auto* d = static_cast<Impl*>(opaque);
        if (whence & AVSEEK_SIZE) {
            struct stat info {};
            return ::fstat(d->fd, &info) == 0 ? std::int64_t(info.st_size) : AVERROR(errno);
        }
        const off_t at = ::lseek(d->fd, off_t(offset), whence & ~AVSEEK_FORCE);
        return at < 0 ? AVERROR(errno) : std::int64_t(at);
    }

    bool broken() const { return io && io->error < 0; }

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
            const std::int64_t ends = packet->pts + packet->duration;
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            r = av_interleaved_write_frame(format, packet);
            if (r < 0)
                return fail(error, writeError(r));
            if (spec.format != OutputFormat::WMA)
                written.push_back({avio_tell(io), ends});
        }
        if (r != AVERROR(EAGAIN) && r != AVERROR_EOF)
            return fail(error, QStringLiteral("the encoder failed: %1").arg(AvError(r)));
        return true;
    }

    // Hands what the I/O holds to the file and looks at the room left.
    bool flush(QString* error) {
        avio_flush(io);
        if (broken())
            return fail(error, writeError(io->error));
        const std::int64_t onDisk = avio_tell(io);
        while (written.size() > 1 && written[1].end <= onDisk)
            written.pop_front();
        const auto room = Room(fd);
        if (room && *room < limits.reserveBytes)
            return fail(error, QStringLiteral("the disk is full"));
        return true;
    }

    QString writeError(int code) const {
        return QStringLiteral("cannot write %1: %2").arg(files::DisplayPath(path), AvError(code));
    }
    bool failErrno(QString* error) const {
        return fail(
            error,
            QStringLiteral("cannot complete %1: %2").arg(files::DisplayPath(path), AvError(AVERROR(errno))));
    }
    static bool fail(QString* error, const QString& text) {
        if (error)
            *error = text;
        return false;
    }

    bool readAt(std::int64_t at, void* into, std::size_t size) const {
        return ::pread(fd, into, size, off_t(at)) == ssize_t(size);
    }
    bool writeAt(std::int64_t at, const void* from, std::size_t size) const {
        return ::pwrite(fd, from, size, off_t(at)) == ssize_t(size);
    }

    // Where a WAV's data begins and the JUNK (or ds64) chunk that leaves room for RF64's sizes.
    bool findWavChunks() {
        std::array<std::uint8_t, 512> head{};
        const ssize_t n = ::pread(fd, head.data(), head.size(), 0);
        for (std::int64_t at = 12; n > 0 && at + 8 <= n;) {
            const std::uint8_t* chunk = head.data() + at;
            if (std::memcmp(chunk, "JUNK", 4) == 0 || std::memcmp(chunk, "ds64", 4) == 0)
                sizesChunk = at;
            if (std::memcmp(chunk, "data", 4) == 0) {
                dataStart = at + 8;
                return sizesChunk > 0;
            }
            const std::uint32_t size = Le32(chunk + 4);
            at += 8 + std::int64_t(size) + (size & 1);
        }
        return false;
    }

    // Cuts the file back to what reached the disk whole and makes its header say so.
    bool cutBack(QString* error) {
        kept = 0;
        struct stat info {};
        if (::fstat(fd, &info) != 0)
            return failErrno(error);
        if (spec.format == OutputFormat::WMA)
            return cutAsf(info.st_size, error);
        Written last{headerEnd, 0};
        for (const Written& w : written)
            if (w.end <= info.st_size)
                last = w;
        if (::ftruncate(fd, off_t(last.end)) != 0)
            return failErrno(error);
        mediaEnd = last.end;
        kept = double(std::max<std::int64_t>(last.samples, 0)) / spec.sampleRate;
        return spec.format != OutputFormat::MP3 || blankXing(error);
    }

    // An MP3's Xing (or Info) tag still holds the counts of its start: blanked, the frame is a plain
    // one with no sound, which a decoder plays as silence or passes over.
    bool blankXing(QString* error) const {
        std::array<std::uint8_t, 4096> head{};
        const ssize_t n =
            ::pread(fd, head.data(), std::size_t(std::min<std::int64_t>(headerEnd, head.size())), 0);
        std::size_t at = 0;
        if (n >= 10 && std::memcmp(head.data(), "ID3", 3) == 0)
            at = 10 + std::size_t(head[6] << 21 | head[7] << 14 | head[8] << 7 | head[9]) +
                 (head[5] & 0x10 ? 10 : 0);
        for (std::size_t i = at; n > 0 && i + 4 <= std::min(std::size_t(n), at + 64); ++i)
            if (std::memcmp(&head[i], "Xing", 4) == 0 || std::memcmp(&head[i], "Info", 4) == 0) {
                const std::uint8_t zeros[4] = {};
                return writeAt(std::int64_t(i), zeros, 4) || failErrno(error);
            }
        return true;
    }

    // A WMA: whole ASF packets only, and the header's sizes, packet counts and durations of them.
    bool cutAsf(std::int64_t size, QString* error) {
        std::uint8_t top[24];
        if (!readAt(0, top, sizeof top))
            return failErrno(error);
        const std::int64_t headerSize = std::int64_t(Le64(top + 16));
        if (headerSize < 30 || headerSize > (1 << 20) || headerSize + kAsfDataHeader > size)
            return fail(
                error,
                QStringLiteral("cannot complete %1: its header is not whole").arg(files::DisplayPath(path)));
        std::vector<std::uint8_t> header(std::size_t(headerSize + kAsfDataHeader));
        if (!readAt(0, header.data(), header.size()))
            return failErrno(error);
        std::int64_t properties = -1;
        for (std::int64_t at = 30; at + 24 <= headerSize;) {
            if (std::equal(kAsfFileProperties.begin(), kAsfFileProperties.end(), &header[std::size_t(at)]))
                properties = at;
            const std::uint64_t objectSize = Le64(&header[std::size_t(at + 16)]);
            if (objectSize < 24)
                break;
            at += std::int64_t(objectSize);
        }
        std::uint8_t* data = &header[std::size_t(headerSize)];
        if (properties < 0 || properties + 104 > headerSize ||
            !std::equal(kAsfData.begin(), kAsfData.end(), data))
            return fail(
                error,
                QStringLiteral("cannot complete %1: its header is not whole").arg(files::DisplayPath(path)));
        std::uint8_t* fields = &header[std::size_t(properties)];
        const std::int64_t packetSize = Le32(fields + 92);
        const std::int64_t first = headerSize + kAsfDataHeader;
        const std::int64_t packets = packetSize > 0 ? (size - first) / packetSize : 0;
        const std::int64_t end = first + packets * packetSize;
        if (::ftruncate(fd, off_t(end)) != 0)
            return failErrno(error);
        if (packets == 0)
            return true;
        // The last packet's send time and duration (ms) give where its last frame begins.
        std::uint8_t p[32];
        if (!readAt(end - packetSize, p, sizeof p))
            return failErrno(error);
        std::size_t at = (p[0] & 0x80) ? 1 + (p[0] & 0x0F) : 0;
        const std::uint8_t lengths = p[at];
        at += 2;
        const auto field = [](int code) {
            return std::size_t(code == 3 ? 4 : code);
        };
        at += field((lengths >> 5) & 3) + field((lengths >> 1) & 3) + field((lengths >> 3) & 3);
        if (at + 6 > sizeof p)
            return fail(error, QStringLiteral("cannot complete %1: its packets are not whole")
                                   .arg(files::DisplayPath(path)));
        const std::uint64_t lastFrameMs = std::uint64_t(Le32(p + at)) + Le16(p + at + 4);
        const std::uint64_t ends =
            lastFrameMs * 10000 + std::uint64_t(frameSize) * 10000000 / std::uint64_t(spec.sampleRate);
        const std::uint64_t prerollMs = Le64(fields + 80);
        PutLe64(fields + 40, std::uint64_t(end));
        PutLe64(fields + 56, std::uint64_t(packets));
        PutLe64(fields + 64, ends + prerollMs * 10000);
        PutLe64(fields + 72, ends);
        PutLe64(data + 16, std::uint64_t(kAsfDataHeader + packets * packetSize));
        PutLe64(data + 40, std::uint64_t(packets));
        if (!writeAt(0, header.data(), header.size()))
            return failErrno(error);
        kept = double(ends) / 1e7;
        return true;
    }

    // A WAV's RIFF and data sizes as the file holds them, or RF64's where RIFF's cannot say them.
    bool writeWavSizes(QString* error) {
        struct stat info {};
        if (::fstat(fd, &info) != 0)
            return failErrno(error);
        const std::uint64_t fileSize = std::uint64_t(info.st_size);
        const std::uint64_t dataBytes = std::uint64_t(mediaEnd - dataStart);
        const int blockAlign = spec.channels * spec.bytesPerSample;
        kept = double(dataBytes / std::uint64_t(blockAlign)) / spec.sampleRate;
        std::uint8_t riff[8];
        std::uint8_t dataSize[4];
        if (fileSize - 8 > limits.riffBytes) {
            std::uint8_t ds64[36];
            std::memcpy(ds64, "ds64", 4);
            PutLe32(ds64 + 4, 28);
            PutLe64(ds64 + 8, fileSize - 8);
            PutLe64(ds64 + 16, dataBytes);
            PutLe64(ds64 + 24, dataBytes / std::uint64_t(blockAlign));
            PutLe32(ds64 + 32, 0);
            std::memcpy(riff, "RF64", 4);
            PutLe32(riff + 4, 0xFFFFFFFF);
            PutLe32(dataSize, 0xFFFFFFFF);
            if (!writeAt(sizesChunk, ds64, sizeof ds64))
                return failErrno(error);
        } else {
            std::memcpy(riff, "RIFF", 4);
            PutLe32(riff + 4, std::uint32_t(fileSize - 8));
            PutLe32(dataSize, std::uint32_t(dataBytes));
        }
        return (writeAt(0, riff, sizeof riff) && writeAt(dataStart - 4, dataSize, sizeof dataSize)) ||
               failErrno(error);
    }

    QString path;
    QByteArray native;
    OutputSpec spec;
    DiskLimits limits;
    int fd = -1;
    AVIOContext* io = nullptr;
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
    int flushFrames = 0; // input frames between flushes
    int sinceFlush = 0;  // input frames since the last one
    std::int64_t headerEnd = 0;
    std::int64_t mediaEnd = 0;   // where the media ends, before any trailer
    std::int64_t dataStart = 0;  // WAV: the data chunk's first byte
    std::int64_t sizesChunk = 0; // WAV: the JUNK chunk RF64 turns into ds64
    std::deque<Written> written; // since the last packet known to be on disk
    double kept = 0;
    bool finished = false;
};

FileEncoder::FileEncoder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

FileEncoder::~FileEncoder() = default;

std::unique_ptr<FileEncoder> FileEncoder::Open(const QString& path, const OutputSpec& spec, int inputRate,
                                               QString* error, DiskLimits limits) {
    // FFmpeg is loaded on first use; without it nothing can be recorded.
    if (!ondemand::LoadFfmpeg(error))
        return nullptr;
    auto d = std::make_unique<Impl>();
    d->path = path;
    d->native = files::NativePath(path);
    d->spec = spec;
    d->limits = limits;
    const auto fail = [error, &d](const QString& text) {
        if (error)
            *error = text;
        if (d->fd >= 0) // nothing is left of a file that could not start
            ::unlink(d->native.constData());
        return nullptr;
    };
    const Choice choice = ChoiceFor(spec);
    const AVCodec* codec = avcodec_find_encoder_by_name(choice.encoder);
    if (!codec)
        return fail(QStringLiteral("the audio system has no %1 encoder").arg(QLatin1String(choice.encoder)));
    int r = avformat_alloc_output_context2(&d->format, nullptr, choice.muxer, d->native.constData());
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
    d->flushFrames = std::max(1, inputRate / kFlushesPerSecond);

    // A disk without the reserve would end the recording at its first look: refused before the
    // file is made.
    const QByteArray folder = FolderOf(d->native);
    if (const auto room = Room(folder); room && *room < limits.reserveBytes)
        return fail(
            QStringLiteral("the disk holding %1 is full (%2 free)")
                .arg(files::DisplayPath(files::PathFromNative(folder)),
                     QLocale::c().formattedDataSize(qint64(*room), 1, QLocale::DataSizeTraditionalFormat)));
    d->fd = ::open(d->native.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (d->fd < 0)
        return fail(
            QStringLiteral("cannot create %1: %2").arg(files::DisplayPath(path), AvError(AVERROR(errno))));
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
    d->io = buffer ? avio_alloc_context(buffer, kIoBufferBytes, 1, d.get(), nullptr, &Impl::WriteOut,
                                        &Impl::SeekTo)
                   : nullptr;
    if (!d->io) {
        av_free(buffer);
        return fail(QStringLiteral("out of memory"));
    }
    d->format->pb = d->io;
    d->format->flags |= AVFMT_FLAG_CUSTOM_IO;

    AVDictionary* options = nullptr;
    if (spec.format == OutputFormat::WAV)
        av_dict_set(&options, "rf64", "auto", 0); // leaves room for RF64's sizes
    if (spec.format == OutputFormat::WMA) {
        // A packet waits in the muxer until it is full: at most a flush's worth of sound.
        const int packetSize =
            std::max(c->block_align + 100, std::min(kAsfLargestPacket, spec.bitRate / 8 / kFlushesPerSecond));
        av_dict_set(&options, "packet_size", QByteArray::number(packetSize).constData(), 0);
    }
    r = avformat_write_header(d->format, &options);
    av_dict_free(&options);
    if (r >= 0)
        avio_flush(d->io);
    if (r < 0 || d->broken())
        return fail(d->writeError(r < 0 ? r : d->io->error));
    d->headerEnd = avio_tell(d->io);
    if (spec.format == OutputFormat::WAV && !d->findWavChunks())
        return fail(QStringLiteral("cannot make a wav file: its header has no data chunk"));
    return std::unique_ptr<FileEncoder>(new FileEncoder(std::move(d)));
}

bool FileEncoder::Write(const float* interleaved, int frames, QString* error) {
    Impl& d = *impl_;
    if (d.finished || frames <= 0)
        return true;
    if (!d.resample(interleaved, frames, error) || !d.encode(false, error))
        return false;
    d.sinceFlush += frames;
    if (d.sinceFlush < d.flushFrames)
        return true;
    d.sinceFlush = 0;
    return d.flush(error);
}

bool FileEncoder::Finish(QString* error) {
    Impl& d = *impl_;
    if (d.finished)
        return true;
    d.finished = true;
    QString first; // the first thing that went wrong
    const auto slot = [&first] {
        return first.isEmpty() ? &first : nullptr;
    };
    if (d.broken())
        first = d.writeError(d.io->error);
    else if (d.resample(nullptr, 0, &first))
        d.encode(true, &first);
    if (!d.broken()) {
        d.mediaEnd = avio_tell(d.io);
        const int r = av_write_trailer(d.format);
        avio_flush(d.io);
        if (d.broken())
            Impl::fail(slot(), d.writeError(d.io->error));
        else if (r < 0)
            Impl::fail(slot(),
                       QStringLiteral("cannot complete %1: %2").arg(files::DisplayPath(d.path), AvError(r)));
        d.kept = double(d.pts) / d.spec.sampleRate;
    } else {
        av_write_trailer(d.format); // the muxer lets go of what it holds; none of it reaches the file
    }
    const bool cut = d.broken();
    if (cut)
        d.cutBack(slot());
    if (d.spec.format == OutputFormat::WAV)
        d.writeWavSizes(slot());
    av_freep(&d.io->buffer);
    avio_context_free(&d.io);
    d.format->pb = nullptr;
    if (::close(std::exchange(d.fd, -1)) != 0)
        d.failErrno(slot());
    if (cut && d.kept <= 0) {
        ::unlink(d.native.constData());
        d.kept = 0;
    }
    if (!first.isEmpty() && error)
        *error = first;
    return first.isEmpty();
}

double FileEncoder::KeptSeconds() const {
    return impl_->kept;
}

} // namespace kelvane::audiocapture
