// The FFmpeg decoder. It delivers 44100 Hz interleaved stereo float.
//
// Positions are counted in output frames (1/44100 s) from the start, whatever the source's rate, so
// that a file whose sample rate changes in the middle (two mp3 files joined end to end) keeps one
// time line. The converter to stereo float is rebuilt whenever a decoded frame's channel layout,
// sample rate or sample format differs from the one before.
//
// Exact positions: mp3 files are scanned once (packet by packet, no decoding) to learn their true
// length and where each frame starts, because FFmpeg only estimates the length of a VBR file
// without a header and seeks such files by bit rate. Seeks then go to a known frame by byte
// position and decode from there, dropping the samples before the target.
//
// Files FFmpeg cannot probe but that hold mp3 frames (behind an ID3v2 tag that claims more bytes
// than the file has, or behind other junk) are played from their first frame: FFmpeg's mp3 demuxer
// then reads the file through our own I/O, which starts at that frame.
#include "audio/ffmpeg_decoder.h"

#include "audio/decoder_checks.h"
#include "audio/engine.h"
#include "audio/mpeg_audio.h"
#include "platform/files/native_path.h"

#include <QByteArray>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kelvane::audio {
namespace {

constexpr AVRational kOutputTimeBase{1, kSampleRate};
// No seek goes further than this (about 800 years), so that no time stamp arithmetic can overflow.
constexpr std::int64_t kMaxSeekFrame = std::int64_t{1} << 50;

// a + b and a - b held within 64 bits: a damaged file's time stamps can be anything.
std::int64_t addClamped(std::int64_t a, std::int64_t b) {
    if (b > 0 && a > INT64_MAX - b) {
        return INT64_MAX;
    }
    if (b < 0 && a < INT64_MIN - b) {
        return INT64_MIN;
    }
    return a + b;
}
std::int64_t subtractClamped(std::int64_t a, std::int64_t b) {
    if (b < 0 && a > INT64_MAX + b) {
        return INT64_MAX;
    }
    if (b > 0 && a < INT64_MIN + b) {
        return INT64_MIN;
    }
    return a - b;
}

QString ffError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromLocal8Bit(text);
}

// Reads up to `size` bytes at `offset`, retrying after signals; the count read, -1 on an error.
ssize_t readAt(int fd, void* out, std::size_t size, std::int64_t offset) {
    ssize_t got = 0;
    do {
        got = ::pread(fd, out, size, offset);
    } while (got < 0 && errno == EINTR);
    return got;
}

// Where the mp3 frames start in a file FFmpeg could not probe; nothing when it holds none.
std::optional<std::int64_t> findMpegAudio(const QByteArray& name) {
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<std::int64_t> found;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        found = mpeg::findFirstFrame(
            [fd](std::int64_t offset, std::span<std::uint8_t> out) {
                const ssize_t got = readAt(fd, out.data(), out.size(), offset);
                return got > 0 ? static_cast<std::size_t>(got) : std::size_t{0};
            },
            info.st_size);
    }
    ::close(fd);
    return found;
}

// An open container. Normally FFmpeg opens the file itself; for audio found past a damaged start
// its mp3 demuxer reads the file through callbacks here that begin at the first frame, so that
// byte positions, seeks and the file's size all count from there.
class Demuxer {
public:
    Demuxer() = default;
    Demuxer(const Demuxer&) = delete;
    Demuxer& operator=(const Demuxer&) = delete;
    ~Demuxer() { close(); }

    // audioStart < 0: FFmpeg probes the file; otherwise mp3 frames from that byte on. An FFmpeg
    // error code (< 0) when it cannot be opened.
    int open(const QByteArray& name, std::int64_t audioStart) {
        close();
        if (audioStart < 0) {
            // As a file by its own bytes: FFmpeg would take a relative "Artist: Song.mp3" for a URL
            // of the protocol "Artist".
            return avformat_open_input(&fmt_, ("file:" + name).constData(), nullptr, nullptr);
        }
        fd_ = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        if (fd_ < 0 || ::fstat(fd_, &info) != 0) {
            return AVERROR(errno);
        }
        base_ = audioStart;
        length_ = std::max<std::int64_t>(0, info.st_size - audioStart);
        pos_ = 0;
        constexpr int kBufferBytes = 64 * 1024;
        auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
        io_ = buffer
                  ? avio_alloc_context(buffer, kBufferBytes, 0, this, &Demuxer::read, nullptr, &Demuxer::seek)
                  : nullptr;
        fmt_ = io_ ? avformat_alloc_context() : nullptr;
        if (!fmt_) {
            if (!io_) {
                av_free(buffer);
            }
            return AVERROR(ENOMEM);
        }
        fmt_->pb = io_;
        fmt_->flags |= AVFMT_FLAG_CUSTOM_IO;
        return avformat_open_input(&fmt_, nullptr, av_find_input_format("mp3"), nullptr);
    }

    AVFormatContext* get() const { return fmt_; }

    void close() {
        avformat_close_input(&fmt_);
        if (io_) {
            av_freep(&io_->buffer);
            avio_context_free(&io_);
        }
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    static int read(void* opaque, std::uint8_t* out, int size) {
        auto* self = static_cast<Demuxer*>(opaque);
        const std::int64_t left = self->length_ - self->pos_;
        if (left <= 0 || size <= 0) {
            return AVERROR_EOF;
        }
        const ssize_t got =
            readAt(self->fd_, out, static_cast<std::size_t>(std::min<std::int64_t>(size, left)),
                   self->base_ + self->pos_);
        if (got < 0) {
            return AVERROR(errno);
        }
        if (got == 0) {
            return AVERROR_EOF;
        }
        self->pos_ += got;
        return static_cast<int>(got);
    }

    static std::int64_t seek(void* opaque, std::int64_t offset, int whence) {
        auto* self = static_cast<Demuxer*>(opaque);
        whence &= ~AVSEEK_FORCE;
        if (whence == AVSEEK_SIZE) {
            return self->length_;
        }
        std::int64_t to = -1;
        if (whence == SEEK_SET) {
            to = offset;
        } else if (whence == SEEK_CUR && offset <= INT64_MAX - self->pos_) {
            to = self->pos_ + offset;
        } else if (whence == SEEK_END && offset <= INT64_MAX - self->length_) {
            to = self->length_ + offset;
        }
        if (to < 0) {
            return AVERROR(EINVAL);
        }
        self->pos_ = to;
        return to;
    }

    AVFormatContext* fmt_ = nullptr;
    AVIOContext* io_ = nullptr;
    int fd_ = -1;
    std::int64_t base_ = 0;   // file offset of the first frame
    std::int64_t length_ = 0; // bytes from there to the end
    std::int64_t pos_ = 0;    // read position, from the first frame
};

// A channel layout as the converter takes it: a layout that only gives a channel count becomes that
// count's usual layout. The caller uninits it.
AVChannelLayout usableLayout(const AVChannelLayout& layout) {
    AVChannelLayout out{};
    if (layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        av_channel_layout_default(&out, layout.nb_channels);
    } else {
        av_channel_layout_copy(&out, &layout);
    }
    return out;
}

// Turns decoded audio of one layout, rate and sample format into the engine's stereo float.
class Converter {
public:
    Converter() = default;
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    ~Converter() { release(); }

    // Whether it was last set up (successfully or not) for this input.
    bool builtFor(const AVChannelLayout& layout, int format, int rate) const {
        AVChannelLayout wanted = usableLayout(layout);
        const bool same =
            format == format_ && rate == rate_ && av_channel_layout_compare(&wanted, &layout_) == 0;
        av_channel_layout_uninit(&wanted);
        return same;
    }

    // Sets up for a new input; false when that input cannot be converted (the converter then
    // takes nothing until it is set up again).
    bool build(const AVChannelLayout& layout, int format, int rate) {
        release();
        layout_ = usableLayout(layout);
        format_ = format;
        rate_ = rate;
        if (rate <= 0 || layout_.nb_channels <= 0 ||
            av_get_bytes_per_sample(static_cast<AVSampleFormat>(format)) <= 0) {
            return false;
        }
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        if (swr_alloc_set_opts2(&swr_, &stereo, AV_SAMPLE_FMT_FLT, kSampleRate, &layout_,
                                static_cast<AVSampleFormat>(format), rate, 0, nullptr) < 0) {
            swr_free(&swr_);
            return false;
        }
        // Mono sounds at its full level on both sides, as a stereo file with two equal channels
        // does (the converter's own choice would be 3 dB down on each).
        const double monoToStereo[2] = {1.0, 1.0};
        if ((layout_.nb_channels == 1 && swr_set_matrix(swr_, monoToStereo, 1) < 0) || swr_init(swr_) < 0) {
            swr_free(&swr_);
            return false;
        }
        return true;
    }

    bool ready() const { return swr_ != nullptr; }

    // Forgets the samples it holds back (a seek).
    void reset() {
        if (swr_) {
            swr_close(swr_);
            if (swr_init(swr_) < 0) {
                swr_free(&swr_);
            }
        }
    }

    // Appends the converted frames of `samples` input samples (nullptr: what it still holds back).
    void convert(const std::uint8_t* const* in, int samples, std::vector<float>& out) {
        if (!swr_) {
            return;
        }
        const int room = swr_get_out_samples(swr_, samples);
        if (room <= 0) {
            return;
        }
        const std::size_t had = out.size();
        out.resize(had + static_cast<std::size_t>(room) * 2);
        auto* to = reinterpret_cast<std::uint8_t*>(out.data() + had);
        const int got = swr_convert(swr_, &to, room, const_cast<const std::uint8_t**>(in), samples);
        out.resize(had + static_cast<std::size_t>(std::max(got, 0)) * 2);
    }

private:
    void release() {
        swr_free(&swr_);
        av_channel_layout_uninit(&layout_);
        format_ = AV_SAMPLE_FMT_NONE;
        rate_ = 0;
    }

    SwrContext* swr_ = nullptr;
    AVChannelLayout layout_{};
    int format_ = AV_SAMPLE_FMT_NONE;
    int rate_ = 0;
};

// Counts samples of changing rates on the output time line: within one run at one rate the time is
// computed from the run's start, so that a rate other than the engine's adds no rounding error frame
// after frame.
class TimeLine {
public:
    void restart(std::int64_t frame) {
        runStart_ = std::max<std::int64_t>(frame, 0);
        runCount_ = 0;
        unit_ = AVRational{0, 1};
    }
    // Output time after `count` more units of `unit` seconds (a sample at the source's rate, or a
    // tick of the container's time base).
    std::int64_t advance(std::int64_t count, AVRational unit) {
        if (av_cmp_q(unit, unit_) != 0) {
            runStart_ = now();
            runCount_ = 0;
            unit_ = unit;
        }
        runCount_ = count > INT64_MAX - runCount_ ? INT64_MAX : runCount_ + count;
        return now();
    }
    std::int64_t now() const {
        if (unit_.num <= 0 || runCount_ == 0) {
            return runStart_;
        }
        const std::int64_t run =
            av_rescale_rnd(runCount_, std::int64_t{unit_.num} * kSampleRate, unit_.den, AV_ROUND_DOWN);
        return run < 0 ? INT64_MAX : addClamped(runStart_, run);
    }
    // How many units of the current run lie before output time `frame`.
    std::int64_t unitsBefore(std::int64_t frame) const {
        return av_rescale_rnd(frame - runStart_, unit_.den, std::int64_t{unit_.num} * kSampleRate,
                              AV_ROUND_UP);
    }
    std::int64_t count() const { return runCount_; }

private:
    std::int64_t runStart_ = 0;
    std::int64_t runCount_ = 0;
    AVRational unit_{0, 1};
};

class FfmpegDecoder final : public Decoder {
public:
    ~FfmpegDecoder() override { closeAll(); }

    bool open(const QString& path, QString* error) override {
        path_ = path;
        if (!checkFile(path, error)) {
            return false;
        }
        if (openInternal(error)) {
            return true;
        }
        // Not something FFmpeg recognises; mp3 frames further in still play, as other players do.
        const auto start = findMpegAudio(files::NativePath(path_));
        if (!start) {
            return false;
        }
        audioStart_ = *start;
        QString ignored;
        if (openInternal(&ignored)) {
            setError(error, QString());
            return true;
        }
        audioStart_ = -1;
        return false;
    }

    bool measureLength(int packets) override {
        if (lengthKnown_) {
            return true;
        }
        if (!scan_) {
            const AVStream* st = fmt() ? fmt()->streams[stream_] : nullptr;
            if (!st) {
                return knowLength(0);
            }
            if (!isMpegAudio_ && st->duration != AV_NOPTS_VALUE && st->duration > 0) {
                return knowLength(av_rescale_q(st->duration, st->time_base, kOutputTimeBase));
            }
            if (!isMpegAudio_ && fmt()->duration != AV_NOPTS_VALUE && fmt()->duration > 0) {
                return knowLength(av_rescale_q(fmt()->duration, AV_TIME_BASE_Q, kOutputTimeBase));
            }
            scan_ = std::make_unique<PacketScan>();
            if (!startScan()) {
                scan_ = nullptr;
                return knowLength(0);
            }
        }
        if (!scanPackets(packets)) {
            return false;
        }
        const std::int64_t frames = finishScan();
        scan_ = nullptr;
        return knowLength(frames);
    }

    std::int64_t exactLengthFrames() override {
        while (!measureLength(kScanStepPackets)) {
        }
        return lengthFrames_;
    }

    int read(float* out, int maxFrames) override {
        int produced = 0;
        while (produced < maxFrames) {
            const std::size_t have = pending_.size() / 2 - pendingPos_;
            if (have > 0) {
                const std::size_t n =
                    std::min<std::size_t>(have, static_cast<std::size_t>(maxFrames - produced));
                std::memcpy(out + 2 * produced, pending_.data() + 2 * pendingPos_, n * 2 * sizeof(float));
                pendingPos_ += n;
                produced += static_cast<int>(n);
                continue;
            }
            if (!decodeMore()) {
                break;
            }
        }
        return produced;
    }

    void seek(std::int64_t frame) override {
        if (failed_) {
            return;
        }
        exactLengthFrames(); // the seek index
        const std::int64_t target = std::clamp<std::int64_t>(frame, 0, kMaxSeekFrame);
        const bool nearStart = index_.empty() ? target == 0 : locate(target) < kWarmupPackets;
        if (nearStart) {
            // Reopening gives exactly what a fresh start gives, encoder padding handled as at load.
            QString ignored;
            const auto index = std::move(index_);
            const bool known = lengthKnown_;
            const auto length = lengthFrames_;
            closeAll();
            if (!openInternal(&ignored)) {
                failed_ = true;
                return;
            }
            index_ = std::move(index);
            lengthKnown_ = known;
            lengthFrames_ = length;
            discardTo_ = target;
            return;
        }
        resetDecoding();
        discardTo_ = target;
        if (!index_.empty()) {
            const std::size_t j = locate(target) - kWarmupPackets;
            av_seek_frame(fmt(), -1, index_[j].pos, AVSEEK_FLAG_BYTE);
            time_.restart(index_[j].firstFrame);
            timeKnown_ = true;
            seekedByBytes_ = true;
        } else {
            const AVStream* st = fmt()->streams[stream_];
            const std::int64_t ts = av_rescale_q(target, kOutputTimeBase, st->time_base);
            av_seek_frame(fmt(), stream_, addClamped(ts, startTs_), AVSEEK_FLAG_BACKWARD);
            timeKnown_ = false;
        }
    }

private:
    struct IndexEntry {
        std::int64_t pos;        // byte position of the packet
        std::int64_t firstFrame; // output frame its audio starts at
        // The decoder's skip at the start and the end of the packet, as a read from the start gives
        // them (after a seek by bytes FFmpeg takes the packet it lands on for the first).
        std::uint32_t skipStart = 0;
        std::uint32_t skipEnd = 0;
    };
    static constexpr std::size_t kWarmupPackets = 10; // mp3 frames borrow bits from the ones before
    static constexpr int kScanStepPackets = 4096;

    AVFormatContext* fmt() const { return demuxer_.get(); }

    std::size_t locate(std::int64_t target) const {
        auto it = std::upper_bound(index_.begin(), index_.end(), target,
                                   [](std::int64_t t, const IndexEntry& e) { return t < e.firstFrame; });
        return it == index_.begin() ? 0 : static_cast<std::size_t>(it - index_.begin()) - 1;
    }

    bool openInternal(QString* error) {
        int r = demuxer_.open(files::NativePath(path_), audioStart_);
        if (r < 0) {
            setError(error, QStringLiteral("not an audio file (%1)").arg(ffError(r)));
            return false;
        }
        r = avformat_find_stream_info(fmt(), nullptr);
        if (r < 0) {
            setError(error, QStringLiteral("cannot read the stream (%1)").arg(ffError(r)));
            closeAll();
            return false;
        }
        const AVCodec* codec = nullptr;
        stream_ = av_find_best_stream(fmt(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (stream_ == AVERROR_DECODER_NOT_FOUND) {
            setError(error, undecodableFormat());
            closeAll();
            return false;
        }
        if (stream_ < 0 || !codec) {
            setError(error, QStringLiteral("no audio stream in the file"));
            closeAll();
            return false;
        }
        AVStream* st = fmt()->streams[stream_];
        codec_ = avcodec_alloc_context3(codec);
        if (!codec_ || avcodec_parameters_to_context(codec_, st->codecpar) < 0 ||
            avcodec_open2(codec_, codec, nullptr) < 0) {
            setError(error,
                     QStringLiteral("cannot open the %1 decoder").arg(QString::fromLatin1(codec->name)));
            closeAll();
            return false;
        }
        if (codec_->sample_rate <= 0 || codec_->ch_layout.nb_channels <= 0) {
            setError(error, QStringLiteral("the audio stream has no sample rate or channels"));
            closeAll();
            return false;
        }
        isMpegAudio_ =
            codec->id == AV_CODEC_ID_MP3 || codec->id == AV_CODEC_ID_MP2 || codec->id == AV_CODEC_ID_MP1;
        startTs_ = st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time;
        if (!converter_.build(codec_->ch_layout, codec_->sample_fmt, codec_->sample_rate)) {
            setError(error, QStringLiteral("cannot convert this sample format"));
            closeAll();
            return false;
        }
        packet_ = av_packet_alloc();
        frame_ = av_frame_alloc();
        resetDecoding();
        time_.restart(0);
        timeKnown_ = true;
        seekedByBytes_ = false;
        discardTo_ = 0;
        failed_ = !packet_ || !frame_;
        return !failed_;
    }

    // The file holds audio in a format FFmpeg has no decoder for: named as FFmpeg names it, by its
    // codec, or by the container's tag for it (a WAVE format tag) where FFmpeg knows no codec.
    QString undecodableFormat() const {
        const QString what = QStringLiteral("the file's audio format cannot be decoded");
        for (unsigned i = 0; i < fmt()->nb_streams; ++i) {
            const AVCodecParameters* par = fmt()->streams[i]->codecpar;
            if (par->codec_type != AVMEDIA_TYPE_AUDIO)
                continue;
            if (par->codec_id != AV_CODEC_ID_NONE)
                return what +
                       QStringLiteral(" (%1)").arg(QString::fromLatin1(avcodec_get_name(par->codec_id)));
            if (par->codec_tag != 0)
                return what + QStringLiteral(" (format tag 0x%1)")
                                  .arg(QString::number(par->codec_tag, 16).toUpper().rightJustified(4, u'0'));
            break;
        }
        return what;
    }

    void resetDecoding() {
        if (codec_) {
            avcodec_flush_buffers(codec_);
        }
        converter_.reset();
        pending_.clear();
        pendingPos_ = 0;
        inputDone_ = false;
        drained_ = false;
    }

    void closeAll() {
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&codec_);
        demuxer_.close();
    }

    bool knowLength(std::int64_t frames) {
        lengthFrames_ = std::max<std::int64_t>(frames, 0);
        lengthKnown_ = true;
        return true;
    }

    // The pass over every packet of the stream that gives the exact length and the seek index, on a
    // second demuxer of its own, so that it can go on in steps between decoding. An mp3 frame's
    // length comes from its own header, since the rate may change from one frame to the next.
    struct PacketScan {
        ~PacketScan() { av_packet_free(&packet); }
        Demuxer demuxer;
        AVPacket* packet = nullptr;
        TimeLine total;
        std::int64_t skipStart = 0;
        std::int64_t skipEnd = 0;
        // A packet a few hundred bytes long: a long file's index runs to a MB, grown a block at a
        // time (a vector's regrowth would leave as much again freed behind it).
        std::deque<IndexEntry> index;
        AVRational timeBase{0, 1};
        AVRational codecUnit{1, 1};
    };

    bool startScan() {
        PacketScan& scan = *scan_;
        if (scan.demuxer.open(files::NativePath(path_), audioStart_) < 0) {
            return false;
        }
        AVFormatContext* sc = scan.demuxer.get();
        // Read straight through and never seeked: FFmpeg's own index of it (a MB for a long
        // file) would only be built and freed.
        sc->max_index_size = 0;
        if (avformat_find_stream_info(sc, nullptr) < 0 || stream_ >= static_cast<int>(sc->nb_streams)) {
            return false;
        }
        scan.packet = av_packet_alloc();
        scan.timeBase = sc->streams[stream_]->time_base;
        scan.codecUnit = AVRational{1, std::max(1, sc->streams[stream_]->codecpar->sample_rate)};
        return scan.packet != nullptr;
    }

    // Reads up to `packets` more packets; true once the stream has no more.
    bool scanPackets(int packets) {
        PacketScan& scan = *scan_;
        AVPacket* pkt = scan.packet;
        const AVRational tb = scan.timeBase;
        for (int read = 0; read < packets; ++read) {
            if (av_read_frame(scan.demuxer.get(), pkt) < 0) {
                return true;
            }
            if (pkt->stream_index == stream_) {
                IndexEntry entry{pkt->pos, scan.total.now()};
                readSkipSamples(pkt, entry.skipStart, entry.skipEnd);
                // An mp3 packet that does not start with a frame header (junk between two joined
                // files) is refused by the decoder and plays nothing.
                const auto header =
                    isMpegAudio_ ? mpeg::parseHeader(std::span(pkt->data, pkt->size)) : std::nullopt;
                const AVRational sampleUnit = header ? AVRational{1, header->sampleRate} : scan.codecUnit;
                if (header) {
                    scan.total.advance(header->samples, sampleUnit);
                } else if (!isMpegAudio_ && pkt->duration > 0 && tb.num > 0 && tb.den > 0) {
                    scan.total.advance(pkt->duration, tb);
                }
                scan.skipStart += av_rescale_q(entry.skipStart, sampleUnit, kOutputTimeBase);
                scan.skipEnd += av_rescale_q(entry.skipEnd, sampleUnit, kOutputTimeBase);
                scan.index.push_back(entry);
            }
            av_packet_unref(pkt);
        }
        return false;
    }

    // The length the whole pass gives; an mp3's seek index is kept.
    std::int64_t finishScan() {
        PacketScan& scan = *scan_;
        for (auto& e : scan.index) {
            e.firstFrame = std::max<std::int64_t>(0, e.firstFrame - scan.skipStart);
        }
        if (isMpegAudio_) {
            index_ = std::move(scan.index);
        }
        const std::int64_t frames = scan.total.now();
        const std::int64_t skipped = scan.skipStart + scan.skipEnd;
        return frames > skipped ? frames - skipped : 0;
    }

    // The decoder's skips that FFmpeg attached to a packet (encoder delay, end padding).
    static void readSkipSamples(const AVPacket* pkt, std::uint32_t& start, std::uint32_t& end) {
        std::size_t size = 0;
        const std::uint8_t* side = av_packet_get_side_data(pkt, AV_PKT_DATA_SKIP_SAMPLES, &size);
        if (side && size >= 8) {
            start = AV_RL32(side);
            end = AV_RL32(side + 4);
        }
    }

    // After a seek by bytes: the skips a read from the start gave this packet, in place of FFmpeg's
    // guess (it drops the encoder delay again from the packet it landed on).
    void restoreSkipSamples(AVPacket* pkt) const {
        const auto it = std::lower_bound(index_.begin(), index_.end(), pkt->pos,
                                         [](const IndexEntry& e, std::int64_t pos) { return e.pos < pos; });
        const bool known = it != index_.end() && it->pos == pkt->pos;
        const std::uint32_t start = known ? it->skipStart : 0;
        const std::uint32_t end = known ? it->skipEnd : 0;
        std::size_t size = 0;
        std::uint8_t* side = av_packet_get_side_data(pkt, AV_PKT_DATA_SKIP_SAMPLES, &size);
        if (!side && (start || end)) {
            side = av_packet_new_side_data(pkt, AV_PKT_DATA_SKIP_SAMPLES, 10);
            size = side ? 10 : 0;
            if (side) {
                std::memset(side, 0, 10);
            }
        }
        if (side && size >= 8) {
            AV_WL32(side, start);
            AV_WL32(side + 4, end);
        }
    }

    // Decodes until converted frames are pending; false at the end of the stream.
    bool decodeMore() {
        pending_.clear();
        pendingPos_ = 0;
        if (failed_ || !codec_) {
            return false;
        }
        while (true) {
            int r = avcodec_receive_frame(codec_, frame_);
            if (r == 0) {
                convertFrame();
                av_frame_unref(frame_);
                if (!pending_.empty()) {
                    return true;
                }
                continue;
            }
            if (r == AVERROR_EOF) {
                if (!drained_) {
                    drained_ = true;
                    converter_.convert(nullptr, 0, pending_);
                    if (!pending_.empty()) {
                        return true;
                    }
                }
                return false;
            }
            if (r != AVERROR(EAGAIN)) {
                return false;
            }
            if (inputDone_) {
                return false;
            }
            r = av_read_frame(fmt(), packet_);
            if (r < 0) {
                inputDone_ = true;
                avcodec_send_packet(codec_, nullptr);
                continue;
            }
            if (packet_->stream_index == stream_) {
                if (seekedByBytes_) {
                    restoreSkipSamples(packet_);
                }
                if (isMpegAudio_) {
                    const auto header = mpeg::parseHeader(std::span(packet_->data, packet_->size));
                    packetRate_ = header ? header->sampleRate : 0;
                }
                // A damaged packet is skipped; the rest of the file still plays.
                avcodec_send_packet(codec_, packet_);
            }
            av_packet_unref(packet_);
        }
    }

    void convertFrame() {
        const int n = frame_->nb_samples;
        // FFmpeg's mp3 decoder labels the first frame after a change of sample rate with the old
        // rate; the frame's own header (one packet, one frame) says the true one.
        const int rate = packetRate_ > 0 ? packetRate_ : frame_->sample_rate;
        const int channels = frame_->ch_layout.nb_channels;
        if (n <= 0 || rate <= 0 || channels <= 0) {
            return;
        }
        const AVRational unit{1, rate};
        if (!timeKnown_) {
            const std::int64_t ts = frame_->best_effort_timestamp;
            time_.restart(ts == AV_NOPTS_VALUE || ts < startTs_
                              ? discardTo_
                              : av_rescale_q(subtractClamped(ts, startTs_),
                                             fmt()->streams[stream_]->time_base, kOutputTimeBase));
            timeKnown_ = true;
        }
        const std::int64_t start = time_.now();
        if (time_.advance(n, unit) <= discardTo_) {
            return; // wholly before a seek's target
        }
        std::int64_t skip = 0;
        if (start < discardTo_) {
            skip = std::clamp<std::int64_t>(time_.unitsBefore(discardTo_) - (time_.count() - n), 0, n);
        }
        if (!converter_.builtFor(frame_->ch_layout, frame_->format, rate)) {
            // The stream changed its layout, rate or sample format: what the old converter holds
            // back plays first.
            converter_.convert(nullptr, 0, pending_);
            converter_.build(frame_->ch_layout, frame_->format, rate);
        }
        if (!converter_.ready()) {
            return; // a stretch in a form that cannot be converted is skipped
        }
        const auto format = static_cast<AVSampleFormat>(frame_->format);
        const int bytes = av_get_bytes_per_sample(format);
        const bool planar = av_sample_fmt_is_planar(format);
        planes_.assign(planar ? static_cast<std::size_t>(channels) : 1, nullptr);
        for (std::size_t c = 0; c < planes_.size(); ++c) {
            planes_[c] = frame_->extended_data[c] + skip * bytes * (planar ? 1 : channels);
        }
        converter_.convert(planes_.data(), static_cast<int>(n - skip), pending_);
    }

    QString path_;
    std::int64_t audioStart_ = -1; // where the mp3 frames start, when FFmpeg could not probe the file
    Demuxer demuxer_;
    AVCodecContext* codec_ = nullptr;
    Converter converter_;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    std::vector<const std::uint8_t*> planes_;
    int stream_ = -1;
    bool isMpegAudio_ = false;
    std::int64_t startTs_ = 0;
    std::vector<float> pending_;
    std::size_t pendingPos_ = 0;
    bool inputDone_ = false;
    bool drained_ = false; // the converter has given what it held back at the end
    bool failed_ = false;
    TimeLine time_;         // output time of the next decoded sample
    bool timeKnown_ = true; // false after a seek by time stamp, until the first frame tells
    bool seekedByBytes_ = false;
    int packetRate_ = 0;         // sample rate in the header of the mp3 packet decoded last
    std::int64_t discardTo_ = 0; // decoded audio before this output frame is dropped (after a seek)
    std::deque<IndexEntry> index_;
    std::unique_ptr<PacketScan> scan_; // the length's pass while it is under way
    bool lengthKnown_ = false;
    std::int64_t lengthFrames_ = 0;
};

} // namespace

std::unique_ptr<Decoder> makeFfmpegDecoder() {
    return std::make_unique<FfmpegDecoder>();
}

} // namespace kelvane::audio
