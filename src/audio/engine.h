// The audio engine: every sound the program makes goes through one Engine and its one output
// device. Voices (the media players, the decks, the CD) decode on worker threads into lock-free
// ring buffers; the audio callback only mixes what is ready. The same mixing code runs without a
// device through render(), for tests and benchmarks.
//
// Threads: every member below is called from the UI thread (or a test's thread) unless it says
// otherwise. Nothing here blocks on the audio thread, and the audio thread never waits for the UI.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace kelvane::audio {

inline constexpr int kSampleRate = 44100;
inline constexpr int kChannels = 2;
inline constexpr int kPeriodFrames = 256; // mixing period: 256 frames, about 5.8 ms
// The device buffer asked of the sound server: 1024 frames, about 23 ms. PulseAudio takes it as the
// whole output latency (it reports 17 to 23 ms) and asks for a quarter of it at a time, so the device
// thread may wake about 11 ms late without a gap; 256 frames left it under 3 ms, which a busy machine
// overran many times a minute. More than about 1100 frames and the server reports over 25 ms. The
// engine mixes the buffer in kPeriodFrames periods.
inline constexpr int kDeviceFrames = 1024;
inline constexpr int kSpectrumFrames = 512; // frames kept by each voice's spectrum tap

// What a voice is doing, as the UI sees it.
enum class VoiceState {
    Empty,   // nothing opened yet
    Playing, // sounding (or waiting for its first decoded frames)
    Paused,  // holds its position
    Stopped, // stopped by a command; position back at 0
    Ended,   // played to its end (not looping), or the file could not be played
};

// What every voice answers alike: its transport, its level and balance, where it is, and what it
// mixed last.
class VoiceControls {
public:
    virtual ~VoiceControls() = default;

    virtual void play() = 0;
    virtual void pause() = 0; // holds the position (and what is queued)
    virtual void stop() = 0;
    virtual VoiceState state() const = 0;

    virtual void setVolume(float gain) = 0; // 0..1, linear
    virtual float volume() const = 0;
    virtual void setPan(float pan) = 0; // -1 full left, 0 centre, +1 full right
    virtual float pan() const = 0;

    // Position in seconds and in frames: what the listener hears now.
    virtual double position() const = 0;
    virtual std::int64_t positionFrames() const = 0;

    // The last kSpectrumFrames frames this voice mixed, down-mixed to mono and before its volume,
    // oldest first. Safe from the UI thread at any time.
    virtual void spectrumTap(std::span<float, kSpectrumFrames> out) const = 0;
};

// One stream of sound: a file decoded by FFmpeg (mp3, wav, wma, ogg, flac, ...) or rendered by
// FluidSynth (.mid, .midi), with its own volume, pan, loop and position. stop() goes back to the
// start, Stopped.
class Voice : public VoiceControls {
public:
    // Opens a file and starts decoding it from the start, paused (play() starts it). Returns false,
    // with the reason in error, when the file cannot be played (missing, not audio, corrupt); the
    // voice is then Ended with duration 0. Opening closes what was open before.
    virtual bool open(const QString& path, QString* error = nullptr) = 0;
    virtual void close() = 0;
    virtual QString path() const = 0;

    virtual void setLoop(bool loop) = 0;
    virtual bool loop() const = 0;

    // A seek is queued and position() answers the new place at once.
    virtual void seek(double seconds) = 0;
    // Exact length in seconds (VBR mp3 without a header included); 0 until known or when the file
    // could not be played.
    virtual double duration() const = 0;
    virtual std::int64_t durationFrames() const = 0;
    // Whether the length is known for the file last opened (or that it could not be played); false
    // for a voice that has never opened one.
    virtual bool durationKnown() const = 0;
};

// A voice that a producer thread of the caller's feeds with raw samples (the CD's reader): 44100 Hz,
// signed 16-bit, interleaved stereo. It shares the file voices' ring and mixing; it has no file,
// no length and no end. A new stream voice is Paused at position 0; its state is Paused, Playing or
// Stopped, never Empty or Ended. stop() makes it Stopped at position 0 and drops what had been
// pushed by then (the audio thread does, at its next period); what the producer pushes afterwards
// plays on the next play(). Its position counts the frames mixed since the last clear or stop.
//
// Producer side: pushPcm() and clearQueued() come from one thread at a time (the producer, or
// another thread while the producer is known to be idle, as the CD's UI thread after it stopped
// the reader). Neither ever blocks.
//
// An empty ring mixes silence: it is not counted as an underrun and does not move the position,
// on the device as in render(), because only the producer knows whether more is coming. render()
// does not wait for a stream voice; it mixes what is queued when it runs.
class StreamVoice : public VoiceControls {
public:
    // Producer: queues up to interleavedStereo.size() samples (whole frames only) in the voice's
    // ring; returns how many samples it took. Takes nothing while a clear is still on its way.
    virtual std::size_t pushPcm(std::span<const std::int16_t> interleavedStereo) = 0;
    // Producer: drops everything queued so far (a stop, a seek); what is pushed afterwards plays
    // from position 0. The audio thread skips to the cut point without a lock.
    virtual void clearQueued() = 0;
    // Any thread: frames pushed since the last clear that have not been mixed yet.
    virtual std::size_t queuedFrames() const = 0;
};

struct CaptureDeviceInfo {
    QString name;
    bool monitorOfOutput = false; // captures what the speakers play
};

// The capture device's period when its reader asks for none: 1024 frames, about 23 ms.
inline constexpr int kCaptureFrames = 1024;

// A capture device opened at a given rate and channel count. Its device thread pushes 16-bit
// interleaved samples into a lock-free queue, a period at a time; read() takes them on the reader's
// own thread. A reader is woken only once what it asked for is there (or the device is lost), so a
// reader that takes whole buffers wakes once a buffer, not for every piece the device delivers.
class CaptureStream {
public:
    virtual ~CaptureStream() = default;
    virtual int sampleRate() const = 0;
    virtual int channels() const = 0;
    // Copies up to out.size() samples that have arrived, oldest first; returns how many. Never blocks.
    virtual std::size_t read(std::span<std::int16_t> out) = 0;
    // Blocks the calling (reader) thread until at least `samples` samples wait to be read, or the
    // timeout passes, or the device is lost; whether they wait.
    virtual bool waitForData(std::size_t samples, int timeoutMs) = 0;
    // For a reader on an event loop: a descriptor that becomes readable once the samples last asked
    // for with notifyWhen() wait to be read (at once when they already do), and once the device is
    // lost. It stays readable until the next notifyWhen(); notifyWhen(0) asks for nothing.
    virtual int readyDescriptor() const = 0;
    virtual void notifyWhen(std::size_t samples) = 0;
    // Samples lost because the reader fell behind.
    virtual std::uint64_t overruns() const = 0;
    // Whether the device has gone (unplugged, or its sound server ended): nothing more will come.
    virtual bool lost() const = 0;
};

class Engine {
public:
    struct Options {
        bool openDevice = true;           // false: no output device, drive the mix with render()
        int periodFrames = kPeriodFrames; // at most 256
        int deviceFrames = kDeviceFrames; // the device buffer asked for (the driver may choose another)
        int maxVoices = 16;
        // With nothing to play for this long (every voice paused, stopped or ended, or a stream
        // with nothing queued; no master listener) the open device stands still until something
        // may sound again.
        int parkAfterMs = 1000;
        // Standing still for this long more, it is closed, until something may sound again.
        int closeAfterMs = 5000;
    };

    explicit Engine(Options options);
    Engine() : Engine(Options{}) {}
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Whether the audio system can open an output device at all (SDL's dummy driver counts).
    // Opens nothing that it does not close again.
    static bool canOpenOutputDevice(QString* error = nullptr);

    // Opens the output device (when Options::openDevice) and starts the audio callback. From then on
    // a device that goes away (the sound server ended) is noticed within a fraction of a second: one
    // line on stderr, every voice holds its position, and the device is tried again every second
    // until it opens; then the voices go on from where they were, with one more line. All of it
    // runs on a thread of the engine's own, never on the caller's.
    bool start(QString* error = nullptr);
    void stopDevice();
    // True from a successful start() to stopDevice(), also while a lost device is being reopened.
    bool deviceOpen() const;
    // True while the output device is gone (or has stopped taking sound) and nothing is mixed.
    bool deviceLost() const;
    // The device buffer in frames as the driver granted it; 0 without a device.
    int deviceFrames() const;

    // A new voice, owned by the engine and valid until the engine ends. Returns nullptr when all
    // voice slots are taken.
    Voice* createVoice(const QString& name);
    // A new stream voice, from the same slots and on the same terms as createVoice().
    StreamVoice* createStreamVoice(const QString& name);

    // Mixes `frames` frames of every voice into out (interleaved stereo float, out.size() =
    // 2 * frames) on the calling thread, exactly as the device callback does. Only without a device.
    // It waits for file voices' decoders, so a render is exact and repeatable; stream voices give
    // what their producers have queued by then (see StreamVoice).
    void render(std::span<float> out);

    // The last kSpectrumFrames frames of the master mix, interleaved stereo, oldest first.
    void masterTap(std::span<float, 2 * kSpectrumFrames> out) const;
    // Called on the audio thread with every mixed period (interleaved stereo float); the callback
    // must not lock, allocate or touch files. While the device runs, a change waits for the period
    // being mixed, so once this returns the old listener is no longer called. beforeMix, under the
    // same rules, is called before each period is mixed: a listener that copies the period can have
    // the cache fetch where it goes meanwhile.
    void setMasterListener(std::function<void(std::span<const float>)> listener,
                           std::function<void()> beforeMix = {});

    // Underruns of both kinds: periods in which a playing file voice had fewer decoded frames ready
    // than the period needed, and device underruns.
    std::uint64_t underruns() const;
    // Times the device itself ran dry: its callback came later than the whole device buffer lasts,
    // measured against the frames it has taken so far (the device's own clock). SDL 2 reports no
    // server underflow, so this is a lower bound: a request answered only a little late can still
    // cost the server one block.
    std::uint64_t deviceUnderruns() const;
    // The CPU the device's thread last mixed a period on, -1 while no device is open: bulk work on
    // other threads can leave that CPU to it.
    int audioThreadCpu() const;
    // Whether the device stands still because nothing can sound (Options::parkAfterMs): SDL's device
    // thread is held before its callback, so it wakes neither itself nor the sound server, and after
    // Options::closeAfterMs more the device is closed (an open stream keeps the server's output
    // running at the stream's latency, and a recording of its monitor gets a block every few ms).
    // Any command that may make a voice sound, and a master listener, start it again at once (a
    // closed one opens first, which takes a few ms).
    bool deviceParked() const;
    // Whether the parked device is closed.
    bool deviceClosedAtRest() const;

    // Capture devices, and opening one. Returns nullptr, with the reason in error, when it fails.
    static std::vector<CaptureDeviceInfo> captureDevices();
    // periodFrames: how many frames the device delivers at a time (up to 65535).
    std::unique_ptr<CaptureStream> openCapture(const QString& deviceName, int sampleRate, int channels,
                                               QString* error = nullptr, int periodFrames = kCaptureFrames);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace kelvane::audio
