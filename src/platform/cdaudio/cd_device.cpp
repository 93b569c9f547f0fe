// The CD device over libcdio: the table of contents read at "Open", the read position kept in
// sectors, and a reader thread that verifies each sector through libcdio-paranoia (or reads it
// plainly where paranoia cannot drive the source) and feeds the sink.
#include "platform/cdaudio/cd_device.h"

#include "platform/files/native_path.h"

#include <QMetaObject>

#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

#include <algorithm>
#include <chrono>

namespace kelvane::cdaudio {

namespace {

constexpr int kSamplesPerSector = CDIO_CD_FRAMESIZE_RAW / 2;
constexpr std::size_t kFramesPerSector = CDIO_CD_FRAMESIZE_RAW / 4;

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

CdDevice::CdDevice(PcmSink* sink, QObject* parent) : QObject(parent), sink_(sink) {}

CdDevice::~CdDevice() {
    close();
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
    cdio_loglevel_default = CDIO_LOG_ERROR;
    CdIo_t* cdio = cdio_open(source.constData(), DRIVER_UNKNOWN);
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
    stopRequested_.store(false, std::memory_order_release);
    readerDone_.store(false, std::memory_order_release);
    readerReachedEnd_.store(false, std::memory_order_release);
    readFrom_ = from;
    setMode(ModePlaying);
    reader_ = std::thread(&CdDevice::readLoop, this, openSource_, from, end);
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
    if (reader_.joinable()) {
        stopRequested_.store(true, std::memory_order_release);
        reader_.join();
    }
    readerDone_.store(true, std::memory_order_release);
    if (sink_)
        sink_->reset();
}

void CdDevice::pauseReader() {
    if (reader_.joinable()) {
        stopRequested_.store(true, std::memory_order_release);
        reader_.join();
        if (sink_ && !readerReachedEnd_.load(std::memory_order_acquire)) {
            // Whole sectors, rounded up: a pause may repeat a few milliseconds, never skip any.
            const std::size_t unheard = sink_->queuedFrames();
            const auto back = static_cast<std::int32_t>((unheard + kFramesPerSector - 1) / kFramesPerSector);
            positionLsn_.store(std::max(readFrom_, position() - back), std::memory_order_release);
        }
    }
    stopReader();
}

bool CdDevice::waitForReader(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!readerDone_.load(std::memory_order_acquire)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (reader_.joinable())
        reader_.join();
    return true;
}

int CdDevice::Track() const {
    if (tracks_.empty())
        return 0;
    const int index = trackIndexAt(position());
    return tracks_[static_cast<std::size_t>(index < 0 ? 0 : index)].number;
}

int CdDevice::trackIndexAt(std::int32_t lsn) const {
    for (std::size_t i = 0; i < tracks_.size(); ++i) {
        if (lsn >= tracks_[i].first && lsn < tracks_[i].end)
            return static_cast<int>(i);
    }
    if (!tracks_.empty() && lsn >= tracks_.back().end)
        return static_cast<int>(tracks_.size()) - 1;
    return -1;
}

void CdDevice::setMode(int mode) {
    if (mode_.exchange(mode, std::memory_order_acq_rel) != mode)
        emit statusUpdate();
}

// The reader thread. It owns its own libcdio handle so that the UI's handle is never shared.
void CdDevice::readLoop(QByteArray source, std::int32_t from, std::int32_t end) {
    CdIo_t* cdio = cdio_open(source.constData(), DRIVER_UNKNOWN);
    cdrom_drive_t* drive = cdio ? cdio_cddap_identify_cdio(cdio, CDDA_MESSAGE_FORGETIT, nullptr) : nullptr;
    cdrom_paranoia_t* paranoia = nullptr;
    if (drive && cdio_cddap_open(drive) == 0) {
        paranoia = cdio_paranoia_init(drive);
        if (paranoia) {
            cdio_paranoia_modeset(paranoia, PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
            cdio_paranoia_seek(paranoia, from, SEEK_SET);
        }
    }

    std::int16_t plain[kSamplesPerSector];
    int lastTrack = trackIndexAt(from);
    bool failed = cdio == nullptr;
    for (std::int32_t lsn = from; !failed && lsn < end; ++lsn) {
        if (stopRequested_.load(std::memory_order_acquire))
            break;
        const int index = trackIndexAt(lsn);
        if (index >= 0 && !tracks_[static_cast<std::size_t>(index)].audio) {
            // A data track between audio tracks is not sound: step over it.
            lsn = tracks_[static_cast<std::size_t>(index)].end - 1;
            if (paranoia)
                cdio_paranoia_seek(paranoia, lsn + 1, SEEK_SET);
            continue;
        }
        const std::int16_t* samples = nullptr;
        if (paranoia) {
            samples = cdio_paranoia_read_limited(paranoia, nullptr, 5);
        } else if (cdio_read_audio_sectors(cdio, plain, lsn, 1) == DRIVER_OP_SUCCESS) {
            samples = plain;
        }
        if (!samples) {
            failed = true;
            break;
        }
        std::span<const std::int16_t> rest(samples, kSamplesPerSector);
        while (sink_ && !rest.empty()) {
            const std::size_t taken = sink_->write(rest);
            rest = rest.subspan(taken);
            if (rest.empty() || stopRequested_.load(std::memory_order_acquire))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (stopRequested_.load(std::memory_order_acquire))
            break;
        positionLsn_.store(lsn + 1 < end ? lsn + 1 : lsn, std::memory_order_release);
        const int now = trackIndexAt(lsn + 1 < end ? lsn + 1 : lsn);
        if (now != lastTrack) {
            lastTrack = now;
            QMetaObject::invokeMethod(
                this, [this] { emit statusUpdate(); }, Qt::QueuedConnection);
        }
    }

    if (paranoia)
        cdio_paranoia_free(paranoia);
    if (drive)
        cdio_cddap_close_no_free_cdio(drive);
    if (cdio)
        cdio_destroy(cdio);

    if (!stopRequested_.load(std::memory_order_acquire)) {
        // Played to the end of the disc (or the disc could not be read): stopped and back at the
        // first track, as a drive does.
        for (const TrackInfo& t : tracks_) {
            if (t.audio) {
                positionLsn_.store(t.first, std::memory_order_release);
                break;
            }
        }
        readerReachedEnd_.store(true, std::memory_order_release);
        mode_.store(ModeStopped, std::memory_order_release);
        QMetaObject::invokeMethod(
            this, [this] { emit statusUpdate(); }, Qt::QueuedConnection);
    }
    readerDone_.store(true, std::memory_order_release);
}

} // namespace kelvane::cdaudio
