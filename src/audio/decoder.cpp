// FFmpeg and FluidSynth decoders. Both deliver 44100 Hz interleaved stereo float.
//
// Exact positions: mp3 files are scanned once (packet by packet, no decoding) to learn their true
// length and where each frame starts, because FFmpeg only estimates the length of a VBR file
// without a header and seeks such files by bit rate. Seeks then go to a known frame by byte
// position and decode from there, dropping the samples before the target.
#include "audio/decoder.h"

#include "audio/engine.h"
#include "platform/files/file_io.h"
#include "platform/files/native_path.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}
#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kelvane::audio {
namespace {

QString ffError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromLocal8Bit(text);
}

void setError(QString* error, const QString& text) {
    if (error) {
        *error = text;
    }
}

// Checks common to every file type: present, readable, not empty.
bool checkFile(const QString& path, QString* error) {
    // FFmpeg's notes (bit-rate estimates, damaged packets skipped) are not for the user; the
    // reasons that matter come back through `error`.
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_QUIET);
        fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
        fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
        fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
        return true;
    }();
    (void)quiet;
    // By the name's own bytes: a name that is not UTF-8 is found too.
    const QByteArray name = files::NativePath(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0) {
        setError(error, QStringLiteral("file not found"));
        return false;
    }
    if (!S_ISREG(info.st_mode) || ::access(name.constData(), R_OK) != 0) {
        setError(error, QStringLiteral("not a readable file"));
        return false;
    }
    if (info.st_size == 0) {
        setError(error, QStringLiteral("the file is empty"));
        return false;
    }
    return true;
}

class FfmpegDecoder final : public Decoder {
public:
    ~FfmpegDecoder() override { closeAll(); }

    bool open(const QString& path, QString* error) override {
        path_ = path;
        if (!checkFile(path, error)) {
            return false;
        }
        return openInternal(error);
    }

    std::int64_t exactLengthFrames() override {
        if (lengthKnown_) {
            return lengthFrames_;
        }
        std::int64_t samples = -1;
        if (isMpegAudio_) {
            samples = scanPackets();
        } else {
            const AVStream* st = fmt_->streams[stream_];
            if (st->duration != AV_NOPTS_VALUE && st->duration > 0) {
                samples = av_rescale_q(st->duration, st->time_base, AVRational{1, srcRate_});
            } else if (fmt_->duration != AV_NOPTS_VALUE && fmt_->duration > 0) {
                samples = av_rescale_q(fmt_->duration, AVRational{1, AV_TIME_BASE}, AVRational{1, srcRate_});
            } else {
                samples = scanPackets();
            }
        }
        lengthFrames_ = samples <= 0 ? 0 : toOutput(samples);
        lengthKnown_ = true;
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
        const std::int64_t target =
            std::max<std::int64_t>(0, std::llround(static_cast<double>(frame) * srcRate_ / kSampleRate));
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
            discardSrc_ = target;
            return;
        }
        resetDecoding();
        discardSrc_ = target;
        if (!index_.empty()) {
            const std::size_t j = locate(target) - kWarmupPackets;
            av_seek_frame(fmt_, -1, index_[j].pos, AVSEEK_FLAG_BYTE);
            srcPos_ = index_[j].firstSample;
            srcPosKnown_ = true;
        } else {
            const AVStream* st = fmt_->streams[stream_];
            const std::int64_t ts = av_rescale_q(target, AVRational{1, srcRate_}, st->time_base) + startTs_;
            av_seek_frame(fmt_, stream_, ts, AVSEEK_FLAG_BACKWARD);
            srcPosKnown_ = false;
        }
    }

private:
    struct IndexEntry {
        std::int64_t pos;         // byte position of the packet
        std::int64_t firstSample; // source sample its output starts at
    };
    static constexpr std::size_t kWarmupPackets = 10; // mp3 frames borrow bits from the ones before

    std::int64_t toOutput(std::int64_t srcSamples) const {
        if (srcRate_ == kSampleRate) {
            return srcSamples;
        }
        return static_cast<std::int64_t>(
            std::nearbyint(static_cast<double>(srcSamples) * kSampleRate / srcRate_));
    }

    std::size_t locate(std::int64_t target) const {
        auto it = std::upper_bound(index_.begin(), index_.end(), target,
                                   [](std::int64_t t, const IndexEntry& e) { return t < e.firstSample; });
        return it == index_.begin() ? 0 : static_cast<std::size_t>(it - index_.begin()) - 1;
    }

    bool openInternal(QString* error) {
        const QByteArray name = files::NativePath(path_);
        int r = avformat_open_input(&fmt_, name.constData(), nullptr, nullptr);
        if (r < 0) {
            setError(error, QStringLiteral("not an audio file (%1)").arg(ffError(r)));
            return false;
        }
        r = avformat_find_stream_info(fmt_, nullptr);
        if (r < 0) {
            setError(error, QStringLiteral("cannot read the stream (%1)").arg(ffError(r)));
            closeAll();
            return false;
        }
        const AVCodec* codec = nullptr;
        stream_ = av_find_best_stream(fmt_, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (stream_ < 0 || !codec) {
            setError(error, QStringLiteral("no audio stream in the file"));
            closeAll();
            return false;
        }
        AVStream* st = fmt_->streams[stream_];
        codec_ = avcodec_alloc_context3(codec);
        if (!codec_ || avcodec_parameters_to_context(codec_, st->codecpar) < 0 ||
            (r = avcodec_open2(codec_, codec, nullptr)) < 0) {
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
        srcRate_ = codec_->sample_rate;
        isMpegAudio_ =
            codec->id == AV_CODEC_ID_MP3 || codec->id == AV_CODEC_ID_MP2 || codec->id == AV_CODEC_ID_MP1;
        startTs_ = st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time;
        inLayoutFromCodec();
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        r = swr_alloc_set_opts2(&swr_, &stereo, AV_SAMPLE_FMT_FLT, kSampleRate, &inLayout_,
                                codec_->sample_fmt, srcRate_, 0, nullptr);
        if (r < 0 || swr_init(swr_) < 0) {
            setError(error, QStringLiteral("cannot convert this sample format"));
            closeAll();
            return false;
        }
        packet_ = av_packet_alloc();
        frame_ = av_frame_alloc();
        resetDecoding();
        srcPos_ = 0;
        srcPosKnown_ = true;
        discardSrc_ = 0;
        failed_ = false;
        return true;
    }

    void inLayoutFromCodec() {
        av_channel_layout_uninit(&inLayout_);
        if (codec_->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
            av_channel_layout_default(&inLayout_, codec_->ch_layout.nb_channels);
        } else {
            av_channel_layout_copy(&inLayout_, &codec_->ch_layout);
        }
    }

    void resetDecoding() {
        if (codec_) {
            avcodec_flush_buffers(codec_);
        }
        if (swr_) {
            swr_close(swr_);
            swr_init(swr_);
        }
        pending_.clear();
        pendingPos_ = 0;
        inputDone_ = false;
        swrFlushed_ = false;
    }

    void closeAll() {
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        swr_free(&swr_);
        avcodec_free_context(&codec_);
        avformat_close_input(&fmt_);
        av_channel_layout_uninit(&inLayout_);
    }

    // Reads every packet of the stream once: the exact sample count and the seek index.
    std::int64_t scanPackets() {
        AVFormatContext* scan = nullptr;
        const QByteArray name = files::NativePath(path_);
        if (avformat_open_input(&scan, name.constData(), nullptr, nullptr) < 0) {
            return 0;
        }
        if (avformat_find_stream_info(scan, nullptr) < 0 || stream_ >= static_cast<int>(scan->nb_streams)) {
            avformat_close_input(&scan);
            return 0;
        }
        AVPacket* pkt = av_packet_alloc();
        std::int64_t total = 0;
        std::int64_t skipStart = 0;
        std::int64_t skipEnd = 0;
        std::vector<IndexEntry> index;
        const AVRational tb = scan->streams[stream_]->time_base;
        while (av_read_frame(scan, pkt) >= 0) {
            if (pkt->stream_index == stream_) {
                index.push_back({pkt->pos, total});
                total += pkt->duration > 0 ? av_rescale_q(pkt->duration, tb, AVRational{1, srcRate_}) : 0;
                std::size_t size = 0;
                const std::uint8_t* side = av_packet_get_side_data(pkt, AV_PKT_DATA_SKIP_SAMPLES, &size);
                if (side && size >= 8) {
                    std::uint32_t start = 0;
                    std::uint32_t end = 0;
                    std::memcpy(&start, side, 4);
                    std::memcpy(&end, side + 4, 4);
                    skipStart += start;
                    skipEnd += end;
                }
            }
            av_packet_unref(pkt);
        }
        av_packet_free(&pkt);
        avformat_close_input(&scan);
        for (auto& e : index) {
            e.firstSample = std::max<std::int64_t>(0, e.firstSample - skipStart);
        }
        if (isMpegAudio_) {
            index_ = std::move(index);
        }
        return std::max<std::int64_t>(0, total - skipStart - skipEnd);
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
                if (!swrFlushed_) {
                    swrFlushed_ = true;
                    convert(nullptr, 0);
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
            r = av_read_frame(fmt_, packet_);
            if (r < 0) {
                inputDone_ = true;
                avcodec_send_packet(codec_, nullptr);
                continue;
            }
            if (packet_->stream_index == stream_) {
                // A damaged packet is skipped; the rest of the file still plays.
                avcodec_send_packet(codec_, packet_);
            }
            av_packet_unref(packet_);
        }
    }

    void convertFrame() {
        const std::int64_t n = frame_->nb_samples;
        if (n <= 0) {
            return;
        }
        if (!srcPosKnown_) {
            const std::int64_t ts = frame_->best_effort_timestamp;
            srcPos_ = ts == AV_NOPTS_VALUE ? discardSrc_
                                           : av_rescale_q(ts - startTs_, fmt_->streams[stream_]->time_base,
                                                          AVRational{1, srcRate_});
            srcPosKnown_ = true;
        }
        std::int64_t skip = 0;
        if (srcPos_ + n <= discardSrc_) {
            srcPos_ += n;
            return;
        }
        if (srcPos_ < discardSrc_) {
            skip = discardSrc_ - srcPos_;
        }
        srcPos_ += n;
        const int bytes = av_get_bytes_per_sample(static_cast<AVSampleFormat>(frame_->format));
        const int channels = frame_->ch_layout.nb_channels;
        const std::uint8_t* planes[AV_NUM_DATA_POINTERS] = {};
        if (av_sample_fmt_is_planar(static_cast<AVSampleFormat>(frame_->format))) {
            for (int c = 0; c < channels && c < AV_NUM_DATA_POINTERS; ++c) {
                planes[c] = frame_->extended_data[c] + skip * bytes;
            }
        } else {
            planes[0] = frame_->extended_data[0] + skip * bytes * channels;
        }
        convert(planes, static_cast<int>(n - skip));
    }

    void convert(const std::uint8_t** in, int samples) {
        const int room = swr_get_out_samples(swr_, samples);
        if (room <= 0) {
            return;
        }
        pending_.resize(static_cast<std::size_t>(room) * 2);
        std::uint8_t* out = reinterpret_cast<std::uint8_t*>(pending_.data());
        const int got = swr_convert(swr_, &out, room, in, samples);
        pending_.resize(static_cast<std::size_t>(std::max(got, 0)) * 2);
    }

    QString path_;
    AVFormatContext* fmt_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    SwrContext* swr_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVChannelLayout inLayout_{};
    int stream_ = -1;
    int srcRate_ = kSampleRate;
    bool isMpegAudio_ = false;
    std::int64_t startTs_ = 0;
    std::vector<float> pending_;
    std::size_t pendingPos_ = 0;
    bool inputDone_ = false;
    bool swrFlushed_ = false;
    bool failed_ = false;
    std::int64_t srcPos_ = 0; // source sample of the next decoded sample
    bool srcPosKnown_ = true;
    std::int64_t discardSrc_ = 0; // source samples before this are dropped (after a seek)
    std::vector<IndexEntry> index_;
    bool lengthKnown_ = false;
    std::int64_t lengthFrames_ = 0;
};

// What FluidSynth needs beyond playing the file: its length and tempo map, read from the file.
struct MidiTiming {
    struct Tempo {
        std::int64_t tick;
        double secondsAt; // seconds from the start at this tick
        double secondsPerTick;
    };
    std::vector<Tempo> tempos;
    std::int64_t lastTick = 0;
    double secondsPerTickSmpte = 0; // SMPTE division: constant

    double secondsAt(std::int64_t tick) const {
        if (secondsPerTickSmpte > 0) {
            return tick * secondsPerTickSmpte;
        }
        auto it = std::upper_bound(tempos.begin(), tempos.end(), tick,
                                   [](std::int64_t t, const Tempo& e) { return t < e.tick; });
        const Tempo& e = *(it - 1);
        return e.secondsAt + static_cast<double>(tick - e.tick) * e.secondsPerTick;
    }
    std::int64_t tickAt(double seconds) const {
        if (secondsPerTickSmpte > 0) {
            return static_cast<std::int64_t>(seconds / secondsPerTickSmpte);
        }
        auto it = std::upper_bound(tempos.begin(), tempos.end(), seconds,
                                   [](double s, const Tempo& e) { return s < e.secondsAt; });
        const Tempo& e = it == tempos.begin() ? tempos.front() : *(it - 1);
        return e.tick + static_cast<std::int64_t>((seconds - e.secondsAt) / e.secondsPerTick);
    }
};

bool parseMidi(const QByteArray& data, MidiTiming& timing, QString* error) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(data.constData());
    const std::size_t size = static_cast<std::size_t>(data.size());
    auto be32 = [&](std::size_t at) {
        return (std::uint32_t(p[at]) << 24) | (std::uint32_t(p[at + 1]) << 16) |
               (std::uint32_t(p[at + 2]) << 8) | p[at + 3];
    };
    if (size < 14 || std::memcmp(p, "MThd", 4) != 0 || be32(4) < 6) {
        setError(error, QStringLiteral("not a MIDI file"));
        return false;
    }
    const int division = (p[12] << 8) | p[13];
    int ticksPerQuarter = 0;
    if (division & 0x8000) {
        const int fps = -static_cast<std::int8_t>(p[12]);
        const int perFrame = p[13];
        if (fps <= 0 || perFrame <= 0) {
            setError(error, QStringLiteral("the MIDI file has an invalid time division"));
            return false;
        }
        timing.secondsPerTickSmpte = 1.0 / (fps * perFrame);
    } else {
        ticksPerQuarter = division;
        if (ticksPerQuarter == 0) {
            setError(error, QStringLiteral("the MIDI file has an invalid time division"));
            return false;
        }
    }
    std::vector<std::pair<std::int64_t, std::uint32_t>> changes; // tick, microseconds per quarter
    int tracks = 0;
    std::size_t at = 8 + be32(4);
    while (at + 8 <= size) {
        const bool isTrack = std::memcmp(p + at, "MTrk", 4) == 0;
        const std::size_t length = be32(at + 4);
        std::size_t pos = at + 8;
        const std::size_t end = std::min(size, pos + length); // a cut file plays what it has
        at = pos + length;
        if (!isTrack) {
            continue;
        }
        ++tracks;
        std::int64_t tick = 0;
        std::uint8_t running = 0;
        auto vlq = [&](std::uint32_t& v) {
            v = 0;
            for (int i = 0; i < 4; ++i) {
                if (pos >= end) {
                    return false;
                }
                const std::uint8_t b = p[pos++];
                v = (v << 7) | (b & 0x7f);
                if (!(b & 0x80)) {
                    return true;
                }
            }
            return false;
        };
        while (pos < end) {
            std::uint32_t delta = 0;
            if (!vlq(delta) || pos >= end) {
                break;
            }
            tick += delta;
            std::uint8_t status = p[pos];
            if (status & 0x80) {
                ++pos;
            } else if (running) {
                status = running;
            } else {
                break;
            }
            if (status == 0xff) {
                if (pos >= end) {
                    break;
                }
                const std::uint8_t type = p[pos++];
                std::uint32_t len = 0;
                if (!vlq(len) || pos + len > end) {
                    break;
                }
                if (type == 0x51 && len == 3) {
                    changes.emplace_back(tick, (std::uint32_t(p[pos]) << 16) |
                                                   (std::uint32_t(p[pos + 1]) << 8) | p[pos + 2]);
                }
                pos += len;
                timing.lastTick = std::max(timing.lastTick, tick);
                if (type == 0x2f) {
                    break;
                }
            } else if (status == 0xf0 || status == 0xf7) {
                std::uint32_t len = 0;
                if (!vlq(len) || pos + len > end) {
                    break;
                }
                pos += len;
                timing.lastTick = std::max(timing.lastTick, tick);
            } else if (status >= 0x80 && status < 0xf0) {
                running = status;
                const std::size_t bytes = (status & 0xf0) == 0xc0 || (status & 0xf0) == 0xd0 ? 1 : 2;
                if (pos + bytes > end) {
                    break;
                }
                pos += bytes;
                timing.lastTick = std::max(timing.lastTick, tick);
            } else {
                break;
            }
        }
    }
    if (tracks == 0) {
        setError(error, QStringLiteral("the MIDI file has no tracks"));
        return false;
    }
    if (timing.secondsPerTickSmpte == 0) {
        std::stable_sort(changes.begin(), changes.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        double seconds = 0;
        std::int64_t lastTick = 0;
        double perTick = 0.5 / ticksPerQuarter;
        timing.tempos.push_back({0, 0.0, perTick});
        for (const auto& [tick, us] : changes) {
            seconds += static_cast<double>(tick - lastTick) * perTick;
            lastTick = tick;
            perTick = us / 1e6 / ticksPerQuarter;
            if (timing.tempos.back().tick == tick) {
                timing.tempos.back().secondsPerTick = perTick;
            } else {
                timing.tempos.push_back({tick, seconds, perTick});
            }
        }
    }
    return true;
}

class MidiDecoder final : public Decoder {
public:
    ~MidiDecoder() override {
        if (player_) {
            fluid_player_stop(player_);
            delete_fluid_player(player_);
        }
        if (synth_) {
            delete_fluid_synth(synth_);
        }
        if (settings_) {
            delete_fluid_settings(settings_);
        }
    }

    bool open(const QString& path, QString* error) override {
        path_ = path;
        if (!checkFile(path, error)) {
            return false;
        }
        const int fd = files::OpenRegularFile(path, error);
        QFile file;
        if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            if (fd >= 0)
                ::close(fd);
            return false;
        }
        // MIDI files are small; the header and tempo map are read in full.
        const QByteArray data = file.read(16 * 1024 * 1024);
        if (!parseMidi(data, timing_, error)) {
            return false;
        }
        if (!QFileInfo::exists(soundFont())) {
            setError(error, QStringLiteral("the General MIDI sound font %1 is missing").arg(soundFont()));
            return false;
        }
        lengthFrames_ =
            static_cast<std::int64_t>(std::nearbyint(timing_.secondsAt(timing_.lastTick) * kSampleRate));
        return true;
    }

    std::int64_t exactLengthFrames() override { return lengthFrames_; }

    int read(float* out, int maxFrames) override {
        if (!ensureSynth()) {
            return 0;
        }
        const int n = static_cast<int>(std::min<std::int64_t>(maxFrames, lengthFrames_ - rendered_));
        if (n <= 0) {
            return 0;
        }
        fluid_synth_write_float(synth_, n, out, 0, 2, out, 1, 2);
        rendered_ += n;
        return n;
    }

    void seek(std::int64_t frame) override {
        if (!ensureSynth()) {
            return;
        }
        restartPlayer(timing_.tickAt(static_cast<double>(frame) / kSampleRate));
        rendered_ = std::clamp<std::int64_t>(frame, 0, lengthFrames_);
    }

    static QString soundFont() { return QStringLiteral("/usr/share/sounds/sf2/default-GM.sf2"); }

private:
    bool ensureSynth() {
        if (synth_) {
            return player_ != nullptr;
        }
        settings_ = new_fluid_settings();
        fluid_settings_setnum(settings_, "synth.sample-rate", kSampleRate);
        fluid_settings_setstr(settings_, "player.timing-source", "sample");
        fluid_settings_setint(settings_, "synth.lock-memory", 0);
        synth_ = new_fluid_synth(settings_);
        if (!synth_ ||
            fluid_synth_sfload(synth_, QFile::encodeName(soundFont()).constData(), 1) == FLUID_FAILED) {
            return false;
        }
        restartPlayer(0);
        return player_ != nullptr;
    }

    void restartPlayer(std::int64_t tick) {
        if (player_) {
            fluid_player_stop(player_);
            delete_fluid_player(player_);
            player_ = nullptr;
        }
        fluid_synth_all_sounds_off(synth_, -1);
        fluid_synth_system_reset(synth_);
        player_ = new_fluid_player(synth_);
        if (!player_) {
            return;
        }
        fluid_player_add(player_, files::NativePath(path_).constData());
        fluid_player_play(player_);
        if (tick > 0) {
            fluid_player_seek(player_, static_cast<int>(tick));
        }
    }

    QString path_;
    MidiTiming timing_;
    std::int64_t lengthFrames_ = 0;
    std::int64_t rendered_ = 0;
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    fluid_player_t* player_ = nullptr;
};

} // namespace

std::unique_ptr<Decoder> makeDecoder(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("mid") || suffix == QLatin1String("midi")) {
        return std::make_unique<MidiDecoder>();
    }
    return std::make_unique<FfmpegDecoder>();
}

} // namespace kelvane::audio
