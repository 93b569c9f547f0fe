// The CD device over libcdio: the table of contents read at "Open", the read position kept in
// sectors, and the reader threads that read the disc's sectors and feed the sink.
//
// The device and its readers share a Feed: a lock held only while one sector is handed to the sink
// (or while the UI stops, pauses or steps), and the generation of the reader that may deliver. A
// reader delivers, moves the position, reports a track change and marks the disc's end only under
// that lock and only while its generation is current; the UI moves the generation on under the same
// lock, so from then on the reader, however long its read takes, reaches neither the sink nor the
// device, which may have gone. The UI waits at most for one sector's copy into the sink.
#include "platform/cdaudio/cd_device.h"

#include "platform/cdaudio/cd_source.h"
#include "platform/files/native_path.h"

#include <QMetaObject>

#include <cdio/cdio.h>

#include <algorithm>
#include <chrono>
#include <mutex>

namespace kelvane::cdaudio {

namespace {

constexpr std::size_t kFramesPerSector = kSamplesPerSector / 2;
// At shut-down: how long the device waits for readers still inside a read before leaving them.
constexpr int kShutDownWaitMs = 500;

// Error numbers, after the multimedia interface's own where one fits.
constexpr int kErrNone = 0;
constexpr int kErrCannotOpen = 263; // the drive could not be opened
constexpr int kErrNotReady = 264;   // no disc, or not open
constexpr int kErrUnknownCommand = 274;
constexpr int kErrBadDeviceName = 275; // a command string for a device that is not open
constexpr int kErrCannotDo = 276;      // the drive cannot do it (an image file does not eject)

CdIo_t* Cdio(void* p) {
    return static_cast<CdIo_t*>(p);
}

} // namespace

struct CdDevice::Feed {
    std::mutex handOver;
    std::atomic<std::uint64_t> generation{0}; // the reader that may deliver; moved on under handOver
    CdDevice* device;
    PcmSink* sink;
};

struct CdDevice::ReaderJob {
    std::shared_ptr<Feed> feed;
    std::uint64_t generation = 0;
    std::unique_ptr<SectorReader> reader; // nullptr: the disc could not be opened for reading
    std::vector<TrackInfo> tracks;
    std::int32_t from = 0;
    std::int32_t end = 0;
    std::promise<void> ended;

    bool cutOff() const { return feed->generation.load(std::memory_order_acquire) != generation; }
};

namespace {

template <typename Track> int TrackIndexAt(const std::vector<Track>& tracks, std::int32_t lsn) {
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        if (lsn >= tracks[i].first && lsn < tracks[i].end)
            return static_cast<int>(i);
    }
    if (!tracks.empty() && lsn >= tracks.back().end)
        return static_cast<int>(tracks.size()) - 1;
    return -1;
}

} // namespace

CdDevice::CdDevice(PcmSink* sink, QObject* parent)
    : QObject(parent), sink_(sink), feed_(std::make_shared<Feed>()) {
    feed_->device = this;
    feed_->sink = sink;
}

CdDevice::~CdDevice() {
    close();
    // A reader stuck in a drive's read must not hold the program's exit: it is left to end by
    // itself, cut off from the sink and the device.
    if (!waitForReader(kShutDownWaitMs)) {
        for (ReaderThread& r : readers_)
            r.thread.detach();
    }
}

int CdDevice::setCommand(const QString& command) {
    const QString c = command.trimmed().toLower();
    int result = kErrUnknownCommand;
    if (c == QLatin1String("open")) {
        result = open();
    } else if (c == QLatin1String("close")) {
        close();
        result = kErrNone;
    } else if (c == QLatin1String("play")) {
        result = play();
    } else if (c == QLatin1String("pause")) {
        if (!isOpen() || tracks_.empty()) {
            result = kErrNotReady;
        } else {
            pauseReader();
            setMode(ModePaused);
            result = kErrNone;
        }
    } else if (c == QLatin1String("stop")) {
        if (!isOpen() || tracks_.empty()) {
            result = kErrNotReady;
        } else {
            stopReader();
            setMode(ModeStopped);
            result = kErrNone;
        }
    } else if (c == QLatin1String("next")) {
        result = step(+1);
    } else if (c == QLatin1String("prev")) {
        result = step(-1);
    } else if (c == QLatin1String("eject")) {
        result = eject();
    }
    error_ = result;
    return result;
}

QString ButtonCommand(Button button) {
    switch (button) {
    case Button::Prev:
        return QStringLiteral("Prev");
    case Button::Next:
        return QStringLiteral("Next");
    case Button::Play:
        return QStringLiteral("Play");
    case Button::Pause:
        return QStringLiteral("Pause");
    case Button::Back:
        return QStringLiteral("Back");
    case Button::Step:
        return QStringLiteral("Step");
    case Button::Stop:
        return QStringLiteral("Stop");
    case Button::Record:
        return QStringLiteral("Record");
    case Button::Eject:
        return QStringLiteral("Eject");
    }
    return {};
}

bool CdDevice::ButtonEnabled(Button button) const {
    const bool ready = isOpen() && !tracks_.empty();
    const int mode = Mode();
    switch (button) {
    case Button::Prev:
    case Button::Next:
        return ready;
    case Button::Play:
        return ready && mode != ModePlaying;
    case Button::Pause:
        return ready && mode == ModePlaying;
    case Button::Stop:
        return ready && (mode == ModePlaying || mode == ModePaused);
    case Button::Eject:
        return isOpen() && canEject_;
    case Button::Back:
    case Button::Step:
    case Button::Record:
        return false;
    }
    return false;
}

int CdDevice::sendString(const QString& command) {
    const QStringList words = command.simplified().toLower().split(QLatin1Char(' '));
    if (words.size() != 2)
        return kErrUnknownCommand;
    const QString& verb = words[0];
    const QString& device = words[1];
    if (verb == QLatin1String("close") && device == QLatin1String("all")) {
        close();
        return kErrNone;
    }
    if (device != QLatin1String("cd") && device != QLatin1String("cdaudio") && device != QLatin1String("all"))
        return kErrBadDeviceName;
    if (!isOpen())
        return kErrBadDeviceName;
    if (verb == QLatin1String("stop"))
        return setCommand(QStringLiteral("Stop"));
    if (verb == QLatin1String("close")) {
        close();
        return kErrNone;
    }
    return kErrUnknownCommand;
}

int CdDevice::open() {
    QByteArray source = files::NativePath(drive_);
    if (source.isEmpty()) {
        SilenceCdioLog();
        char* fallback = cdio_get_default_device(nullptr);
        if (fallback) {
            source = fallback;
            cdio_free(fallback);
        }
    }
    // Opening the drive that is open already keeps it as it is: the jukebox's STOP and the search
    // preview open it again and again, and a disc that plays goes on playing.
    if (isOpen() && source == openSource_ && !tracks_.empty())
        return kErrNone;
    close();
    if (source.isEmpty())
        return kErrCannotOpen;
    CdIo_t* cdio = OpenCdSource(source);
    if (!cdio)
        return kErrCannotOpen;
    cdio_ = cdio;
    openSource_ = source;
    // Only a drive that says it ejects is asked to: libcdio's image drivers free their state when
    // asked and then report failure, which would leave this handle dangling.
    cdio_drive_read_cap_t readCaps = 0;
    cdio_drive_write_cap_t writeCaps = 0;
    cdio_drive_misc_cap_t miscCaps = 0;
    cdio_get_drive_cap(cdio, &readCaps, &writeCaps, &miscCaps);
    canEject_ = !(miscCaps & (CDIO_DRIVE_CAP_MISC_FILE | CDIO_DRIVE_CAP_ERROR)) &&
                (miscCaps & (CDIO_DRIVE_CAP_MISC_EJECT | CDIO_DRIVE_CAP_UNKNOWN));

    const track_t first = cdio_get_first_track_num(cdio);
    const track_t count = cdio_get_num_tracks(cdio);
    if (first != CDIO_INVALID_TRACK && count != CDIO_INVALID_TRACK) {
        for (int t = first; t < first + count; ++t) {
            TrackInfo info;
            info.number = t;
            info.first = cdio_get_track_lsn(cdio, static_cast<track_t>(t));
            const track_t next = t + 1 < first + count ? static_cast<track_t>(t + 1)
                                                       : static_cast<track_t>(CDIO_CDROM_LEADOUT_TRACK);
            info.end = cdio_get_track_lsn(cdio, next);
            info.audio = cdio_get_track_format(cdio, static_cast<track_t>(t)) == TRACK_FORMAT_AUDIO;
            if (info.first == CDIO_INVALID_LSN || info.end == CDIO_INVALID_LSN || info.end <= info.first)
                continue;
            tracks_.push_back(info);
        }
    }
    bool anyAudio = false;
    for (const TrackInfo& t : tracks_) {
        if (t.audio && !anyAudio) {
            positionLsn_.store(t.first, std::memory_order_release);
            anyAudio = true;
        }
    }
    if (!anyAudio) {
        tracks_.clear();
        setMode(ModeNotReady);
        return kErrNotReady;
    }
    setMode(ModeStopped);
    return kErrNone;
}

void CdDevice::close() {
    stopReader();
    if (cdio_) {
        cdio_destroy(Cdio(cdio_));
        cdio_ = nullptr;
    }
    tracks_.clear();
    openSource_.clear();
    canEject_ = false;
    positionLsn_.store(0, std::memory_order_release);
    setMode(ModeNotReady);
}

int CdDevice::play() {
    if (!isOpen() || tracks_.empty())
        return kErrNotReady;
    stopReader();
    std::int32_t end = 0;
    for (const TrackInfo& t : tracks_) {
        if (t.audio)
            end = t.end;
    }
    std::int32_t from = positionLsn_.load(std::memory_order_acquire);
    const int index = trackIndexAt(from);
    if (from >= end || index < 0 || !tracks_[static_cast<std::size_t>(index)].audio) {
        for (const TrackInfo& t : tracks_) {
            if (t.audio) {
                from = t.first;
                break;
            }
        }
        positionLsn_.store(from, std::memory_order_release);
    }
    readFrom_ = from;
    setMode(ModePlaying);
    const std::uint64_t generation = feed_->generation.load(std::memory_order_acquire);
    ReaderJob job{.feed = feed_,
                  .generation = generation,
                  .reader = openReader_(openSource_,
                                        [feed = feed_, generation] {
                                            return feed->generation.load(std::memory_order_acquire) !=
                                                   generation;
                                        }),
                  .tracks = tracks_,
                  .from = from,
                  .end = end,
                  .ended = {}};
    std::future<void> ended = job.ended.get_future();
    readers_.push_back({std::thread(&CdDevice::ReadLoop, std::move(job)), std::move(ended)});
    return kErrNone;
}

int CdDevice::step(int delta) {
    if (!isOpen() || tracks_.empty())
        return kErrNotReady;
    const int current = trackIndexAt(position());
    int target = current < 0 ? 0 : current;
    // The next (or previous) audio track; at either end of the disc the position stays.
    for (int i = target + delta; i >= 0 && i < static_cast<int>(tracks_.size()); i += delta) {
        if (tracks_[static_cast<std::size_t>(i)].audio) {
            target = i;
            break;
        }
    }
    const bool wasPlaying = Mode() == ModePlaying;
    stopReader();
    positionLsn_.store(tracks_[static_cast<std::size_t>(target)].first, std::memory_order_release);
    const int result = wasPlaying ? play() : kErrNone;
    emit statusUpdate(); // the track changed, whether or not the mode did
    return result;
}

int CdDevice::eject() {
    if (!isOpen())
        return kErrNotReady;
    if (!canEject_)
        return kErrCannotDo;
    stopReader();
    // On success libcdio frees the handle and clears it; close() then only forgets the disc.
    const driver_return_code_t rc = cdio_eject_media(reinterpret_cast<CdIo_t**>(&cdio_));
    close();
    if (rc != DRIVER_OP_SUCCESS)
        return kErrNotReady;
    setMode(ModeReady); // the tray is out, waiting for a disc
    return kErrNone;
}

void CdDevice::stopReader() {
    {
        std::lock_guard lock(feed_->handOver);
        cutOffReader();
    }
    joinEndedReaders();
}

void CdDevice::pauseReader() {
    {
        std::lock_guard lock(feed_->handOver);
        // Still playing under the lock: the reader has not reached the disc's end, and the position
        // is just past the last sector it handed over.
        if (sink_ && Mode() == ModePlaying) {
            // Whole sectors, rounded up: a pause may repeat a few milliseconds, never skip any.
            const std::size_t unheard = sink_->queuedFrames();
            const auto back = static_cast<std::int32_t>((unheard + kFramesPerSector - 1) / kFramesPerSector);
            positionLsn_.store(std::max(readFrom_, position() - back), std::memory_order_release);
        }
        cutOffReader();
    }
    joinEndedReaders();
}

// Under the feed's lock: the running reader, wherever it is, delivers nothing more.
void CdDevice::cutOffReader() {
    feed_->generation.fetch_add(1, std::memory_order_acq_rel);
    if (sink_)
        sink_->reset();
}

void CdDevice::joinEndedReaders() {
    std::erase_if(readers_, [](ReaderThread& r) {
        if (r.ended.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return false;
        r.thread.join();
        return true;
    });
}

bool CdDevice::waitForReader(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (ReaderThread& r : readers_) {
        if (r.ended.wait_until(deadline) != std::future_status::ready)
            return false;
    }
    joinEndedReaders();
    return true;
}

int CdDevice::Track() const {
    if (tracks_.empty())
        return 0;
    const int index = trackIndexAt(position());
    return tracks_[static_cast<std::size_t>(index < 0 ? 0 : index)].number;
}

int CdDevice::trackIndexAt(std::int32_t lsn) const {
    return TrackIndexAt(tracks_, lsn);
}

void CdDevice::setMode(int mode) {
    if (mode_.exchange(mode, std::memory_order_acq_rel) != mode)
        emit statusUpdate();
}

// The reader thread. It reads through a libcdio handle of its own (opened for it at Play) and works
// on its own copy of the disc's tracks, so nothing of the device's is shared but the feed.
void CdDevice::ReadLoop(ReaderJob job) {
    std::unique_ptr<SectorReader>& reader = job.reader;
    std::array<std::int16_t, kSamplesPerSector> samples{};
    int lastTrack = TrackIndexAt(job.tracks, job.from);
    bool reachedEnd = true;
    for (std::int32_t lsn = job.from; reader && lsn < job.end; ++lsn) {
        const int index = TrackIndexAt(job.tracks, lsn);
        if (index >= 0 && !job.tracks[static_cast<std::size_t>(index)].audio) {
            // A data track between audio tracks is not sound: step over it.
            lsn = job.tracks[static_cast<std::size_t>(index)].end - 1;
            continue;
        }
        // A sector that cannot be read sounds as silence, and the track goes on.
        if (!job.cutOff() && !reader->read(lsn, samples))
            samples.fill(0);
        if (!Deliver(job, lsn, samples, lastTrack)) {
            reachedEnd = false;
            break;
        }
    }
    reader.reset();

    // Played to the end of the disc (or the disc could not be opened): stopped and back at the
    // first track, as a drive does.
    if (reachedEnd) {
        std::lock_guard lock(job.feed->handOver);
        if (!job.cutOff()) {
            CdDevice* device = job.feed->device;
            for (const TrackInfo& t : job.tracks) {
                if (t.audio) {
                    device->positionLsn_.store(t.first, std::memory_order_release);
                    break;
                }
            }
            device->mode_.store(ModeStopped, std::memory_order_release);
            QMetaObject::invokeMethod(
                device, [device] { emit device->statusUpdate(); }, Qt::QueuedConnection);
        }
    }
    job.ended.set_value();
}

// Hands one sector to the sink, waiting for room as long as the reader is not cut off; false once
// it is. The sector counts as played, and the position moves past it, once the sink has all of it.
bool CdDevice::Deliver(ReaderJob& job, std::int32_t lsn, std::span<const std::int16_t> samples,
                       int& lastTrack) {
    Feed& feed = *job.feed;
    while (true) {
        {
            std::lock_guard lock(feed.handOver);
            if (job.cutOff())
                return false;
            samples = samples.subspan(feed.sink ? feed.sink->write(samples) : samples.size());
            if (samples.empty()) {
                CdDevice* device = feed.device;
                const std::int32_t next = lsn + 1 < job.end ? lsn + 1 : lsn;
                device->positionLsn_.store(next, std::memory_order_release);
                const int now = TrackIndexAt(job.tracks, next);
                if (now != lastTrack) {
                    lastTrack = now;
                    QMetaObject::invokeMethod(
                        device, [device] { emit device->statusUpdate(); }, Qt::QueuedConnection);
                }
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace kelvane::cdaudio
