// A private PulseAudio server for tests and benchmarks: one null sink, the daemon's and the clients'
// configuration written here, the socket, cookie, runtime and state folders all in one temporary
// folder. Nothing of the user's or the system's sound setup is read or touched. The monitor of the
// null sink is what "the speakers" played; MonitorRecording keeps it in a file.
//
// As root (CI) PulseAudio only warns: it refuses nothing without --system, and the per-user paths
// it would use are all pointed into the folder.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace kelvane::testing {

class PulseServer {
public:
    // The folder holds everything; a second server started over the same folder reuses its socket.
    explicit PulseServer(QString folder);
    ~PulseServer();
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    // Whether pulseaudio, pactl and parec are installed.
    static bool installed();

    // Starts the server and waits until it answers (at most 30 s).
    bool start(QString* error);
    // Ends it at once (SIGKILL), as a crash would, and waits for it to be gone.
    void kill();
    bool running() const;

    QString serverString() const; // unix:<folder>/native
    static QString monitorSource() { return QStringLiteral("kelvane_null.monitor"); }
    // A desktop's default source is a microphone, not the monitor of its output: this adds a null
    // source (a microphone that hears silence) and makes it the default, to which the server also
    // moves the streams that record from the default. Whether it could.
    bool useMicrophoneAsDefaultSource() const;
    static QString microphoneSource() { return QStringLiteral("kelvane_microphone"); }

    // Points this process's PulseAudio clients (SDL included) at the server: PULSE_SERVER, a client
    // configuration without autospawn, a cookie in the folder, and SDL's pulseaudio driver.
    void useInThisProcess() const;
    // The same for a child process.
    QProcessEnvironment clientEnvironment() const;

    // Runs pactl against the server; its output, empty when it failed.
    QString pactl(const QStringList& arguments) const;
    // The largest latency the server reports for a playing stream: its buffer plus the sink's, in ms;
    // negative when no stream plays.
    double playbackLatencyMs() const;

private:
    QString folder_;
    std::unique_ptr<QProcess> daemon_;
};

// parec of the null sink's monitor, raw 16-bit stereo at 44100 Hz, into a file.
class MonitorRecording {
public:
    MonitorRecording(const PulseServer& server, QString file);
    ~MonitorRecording();
    bool start(QString* error);
    void stop(); // ends parec (it also ends by itself when the server goes)
    // What has been recorded so far, interleaved stereo.
    std::vector<std::int16_t> samples() const;

private:
    const PulseServer& server_;
    QString file_;
    std::unique_ptr<QProcess> parec_;
};

// Processes that only burn CPU, one per count, until destroyed.
class BusyLoops {
public:
    explicit BusyLoops(int count);
    ~BusyLoops();
    BusyLoops(const BusyLoops&) = delete;
    BusyLoops& operator=(const BusyLoops&) = delete;

private:
    std::vector<std::unique_ptr<QProcess>> loops_;
};

} // namespace kelvane::testing
