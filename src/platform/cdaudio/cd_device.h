// The CD device the CD panel and the jukebox drive: it opens a drive, reports its mode and the
// current track, and takes the commands the panels send ("Open", "Close", "Play", "Pause",
// "Stop", "Next", "Prev", "Eject") as the multimedia control did. It also answers the two
// command strings sent at shut-down ("stop cd", "close all"), and says which buttons of the CD
// control's own row it can act on now (the row itself is drawn by the window that shows it).
//
// Playing reads the disc's audio sector by sector (cd_sectors.h) on a reader thread and hands the
// samples (44100 Hz, two channels, signed 16-bit, interleaved) to a PcmSink. The UI thread starts
// a reader and tells it to stop, and never waits for it: a drive's read may take minutes, and a
// command that stops the reader only cuts it off from the sink and the device (the reader's
// generation is no longer the device's), keeps its thread among those that are ending, and goes
// on. A cut-off reader delivers nothing more and changes nothing; it ends when its read returns.
// The reader tells the UI of a track change or the disc's end through a queued statusUpdate().
#pragma once

#include "platform/cdaudio/cd_sectors.h"

#include <QObject>
#include <QString>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <span>
#include <thread>
#include <vector>

namespace kelvane::cdaudio {

// Where the disc's audio goes.
class PcmSink {
public:
    virtual ~PcmSink() = default;
    // Called on the reader thread: takes up to samples.size() samples, returns how many it took.
    // Never blocks; the reader tries again with the rest once there is room.
    virtual std::size_t write(std::span<const std::int16_t> samples) = 0;
    // Called on the UI thread, never while a write is under way (the device hands over to the sink
    // under one lock): drop whatever is queued (stop, pause, a track step), so that the next play
    // starts clean.
    virtual void reset() = 0;
    // Any thread: frames taken but not heard yet. Pause backs the disc up by that much, so that
    // Play goes on where the listener left off rather than where the reader had got to.
    virtual std::size_t queuedFrames() const { return 0; }
};

// The device's modes, as the panels read them.
enum Mode : int {
    ModeNotReady = 524, // not open, or no disc in the drive
    ModeStopped = 525,
    ModePlaying = 526,
    ModeSeeking = 528,
    ModePaused = 529,
    ModeReady = 530, // ready for a disc: the tray is out (after Eject)
};

// The CD control's own buttons, in their order on its row.
enum class Button { Prev, Next, Play, Pause, Back, Step, Stop, Record, Eject };
inline constexpr std::array<Button, 9> kButtons{Button::Prev,  Button::Next,   Button::Play,
                                                Button::Pause, Button::Back,   Button::Step,
                                                Button::Stop,  Button::Record, Button::Eject};
// The command a button sends: "Prev", "Next", "Play", "Pause", "Back", "Step", "Stop", "Record",
// "Eject".
QString ButtonCommand(Button button);

// Opens the reader of a source for one reader thread (OpenSectorReader unless a test gives another).
// Called on the device's thread at Play: libcdio's parsing of an image is not safe beside another
// thread's, so every source is opened there.
using SectorReaderFactory =
    std::function<std::unique_ptr<SectorReader>(const QByteArray& source, StopQuery stopped)>;

class CdDevice : public QObject {
    Q_OBJECT
public:
    explicit CdDevice(PcmSink* sink = nullptr, QObject* parent = nullptr);
    ~CdDevice() override;
    CdDevice(const CdDevice&) = delete;
    CdDevice& operator=(const CdDevice&) = delete;

    // The drive "Open" opens: a libcdio source (a device node, or a .cue image). Empty means the
    // default drive.
    void setDrive(const QString& source) { drive_ = source; }
    QString drive() const { return drive_; }
    void setDeviceType(const QString& type) { deviceType_ = type; }
    // How the readers started from now on read the disc.
    void setSectorReaders(SectorReaderFactory open) { openReader_ = std::move(open); }
    QString DeviceType() const { return deviceType_; }

    // Runs one command; returns 0 on success or a non-zero error number, also kept in Error().
    int setCommand(const QString& command);
    int Error() const { return error_; }

    int Mode() const { return mode_.load(std::memory_order_acquire); }
    // The track under the read position (1 for the first track); 0 while no disc is open.
    int Track() const;
    int Tracks() const { return static_cast<int>(tracks_.size()); }
    bool isOpen() const { return cdio_ != nullptr; }
    // Sectors (1/75 s) from the start of the disc's first track.
    std::int32_t position() const { return positionLsn_.load(std::memory_order_acquire); }

    // Whether the button can act now. An audio CD cannot step by frames (Back, Step) or record;
    // Play waits for a disc that is not playing, Pause for one that plays, Stop for one that plays
    // or is paused; Eject needs a drive that ejects (an image file does not).
    bool ButtonEnabled(Button button) const;
    bool canEject() const { return canEject_; }

    // A command string: "stop cd" (or "stop cdaudio") stops playing, "close all" closes the device.
    // Returns 0 on success, non-zero for what it does not know or cannot do.
    int sendString(const QString& command);

    // Waits until every reader this device started has ended (by itself, or told to stop and out of
    // its read); true when they have. For tests and for shutting down, which waits only so long:
    // a reader still inside a read then ends on its own after the device has gone.
    bool waitForReader(int timeoutMs);

signals:
    // The mode or the track changed (delivered on the device's thread).
    void statusUpdate();

private:
    struct TrackInfo {
        int number = 0;
        std::int32_t first = 0; // first sector
        std::int32_t end = 0;   // one past the last sector
        bool audio = false;
    };

    struct Feed;
    struct ReaderJob;
    struct ReaderThread {
        std::thread thread;
        std::future<void> ended;
    };

    int open();
    void close();
    int play();
    void stopReader();
    void pauseReader();
    void cutOffReader();
    void joinEndedReaders();
    int step(int delta);
    int eject();
    int trackIndexAt(std::int32_t lsn) const;
    void setMode(int mode);
    static void ReadLoop(ReaderJob job);
    static bool Deliver(ReaderJob& job, std::int32_t lsn, std::span<const std::int16_t> samples,
                        int& lastTrack);

    PcmSink* sink_ = nullptr;
    QString drive_;
    QString deviceType_;
    void* cdio_ = nullptr; // CdIo_t of the open drive; the reader opens its own
    QByteArray openSource_;
    std::vector<TrackInfo> tracks_;
    int error_ = 0;
    bool canEject_ = false; // the open drive's own eject (a file standing in for a disc has none)
    std::atomic<int> mode_{ModeNotReady};      // the reader sets it only under the feed's lock
    std::atomic<std::int32_t> positionLsn_{0}; // likewise
    std::int32_t readFrom_ = 0;                // where the running reader started
    SectorReaderFactory openReader_ = OpenSectorReader;
    std::shared_ptr<Feed> feed_;        // shared with the readers, which may outlive the device
    std::vector<ReaderThread> readers_; // started and not yet joined: the current one, and those ending
};

} // namespace kelvane::cdaudio
