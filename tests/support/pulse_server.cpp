// The private PulseAudio server, its monitor recording and the busy loops.
#include "support/pulse_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <cstring>

namespace kelvane::testing {

namespace {

// True only when the file opened and every byte was written; any earlier content is truncated.
bool writeText(const QString& path, const QByteArray& text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

} // namespace

PulseServer::PulseServer(QString folder) : folder_(std::move(folder)) {}

// The daemon is a child of this process and must not outlive the object.
PulseServer::~PulseServer() {
    kill();
}

bool PulseServer::installed() {
    // findExecutable searches PATH; any one missing makes the answer false.
    for (const char* tool : {"pulseaudio", "pactl", "parec"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            return false;
        }
    }
    return true;
}

// Matches the socket= path the start script gives module-native-protocol-unix.
QString PulseServer::serverString() const {
    return QStringLiteral("unix:") + folder_ + QStringLiteral("/native");
}

bool PulseServer::start(QString* error) {
    // A second start first ends the daemon already running, so one object never has two.
    kill();
    const QDir dir(folder_);
    // The runtime and state folders are what PULSE_RUNTIME_PATH and PULSE_STATE_PATH point at
    // below.
    dir.mkpath(QStringLiteral("runtime"));
    dir.mkpath(QStringLiteral("state"));
    // The daemon's own configuration (instead of /etc/pulse/daemon.conf) and its start script
    // (instead of default.pa): a null sink at the engine's rate, and the socket in the folder.
    const QByteArray script = "load-module module-null-sink sink_name=kelvane_null rate=44100 channels=2\n"
                              "load-module module-native-protocol-unix auth-anonymous=1 socket=" +
                              QFile::encodeName(folder_) +
                              "/native\n"
                              "set-default-sink kelvane_null\n"
                              "set-default-source kelvane_null.monitor\n";
    // An exit-idle-time of -1 keeps the daemon up with no clients connected; the default rate
    // matches the null sink's 44100.
    const QByteArray daemonConf = "exit-idle-time = -1\nflat-volumes = no\ndefault-sample-rate = 44100\n";
    // client.conf turns autospawn off, so a client pointed at it through clientEnvironment never
    // starts a daemon of its own.
    if (!writeText(dir.filePath(QStringLiteral("server.pa")), script) ||
        !writeText(dir.filePath(QStringLiteral("daemon.conf")), daemonConf) ||
        !writeText(dir.filePath(QStringLiteral("client.conf")), "autospawn = no\n")) {
        if (error) {
            *error = QStringLiteral("cannot write the server's configuration in %1").arg(folder_);
        }
        return false;
    }
    // Starts empty, not from the system environment, so the daemon sees only the variables
    // inserted here.
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH", QStringLiteral("/usr/bin:/bin")));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    // HOME and the XDG folders all point into the folder, so every per-user path the daemon
    // derives lands there.
    for (const char* var :
         {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
        env.insert(QString::fromLatin1(var), folder_);
    }
    env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), dir.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("PULSE_STATE_PATH"), dir.filePath(QStringLiteral("state")));
    env.insert(QStringLiteral("PULSE_CONFIG"), dir.filePath(QStringLiteral("daemon.conf")));
    env.insert(QStringLiteral("PULSE_COOKIE"), dir.filePath(QStringLiteral("cookie")));
    daemon_ = std::make_unique<QProcess>();
    daemon_->setProcessEnvironment(env);
    // With --log-target=stderr and merged channels, all output goes to server.log; appending keeps
    // the log of an earlier start.
    daemon_->setProcessChannelMode(QProcess::MergedChannels);
    daemon_->setStandardOutputFile(dir.filePath(QStringLiteral("server.log")), QIODevice::Append);
    // -n skips the default start script and -F runs server.pa; --daemonize=no keeps pulseaudio a
    // child, so QProcess can watch and kill it.
    daemon_->start(QStringLiteral("pulseaudio"),
                   {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                    QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
                    QStringLiteral("--log-target=stderr"), QStringLiteral("-F"),
                    dir.filePath(QStringLiteral("server.pa"))});
    // Only means the program was executed; whether the server answers is polled below.
    if (!daemon_->waitForStarted(5000)) {
        if (error) {
            *error = QStringLiteral("cannot start pulseaudio: %1").arg(daemon_->errorString());
        }
        daemon_.reset();
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    // Polls every 50 ms for up to 30 s, and stops early when the daemon has exited; the sink name
    // shows in pactl info only once the start script has run.
    while (clock.elapsed() < 30000) {
        if (daemon_->state() != QProcess::Running) {
            break;
        }
        if (pactl({QStringLiteral("info")}).contains(QLatin1String("kelvane_null"))) {
            return true;
        }
        QThread::msleep(50);
    }
    if (error) {
        *error = QStringLiteral("pulseaudio did not come up; see %1")
                     .arg(dir.filePath(QStringLiteral("server.log")));
    }
    kill();
    return false;
}

void PulseServer::kill() {
    if (!daemon_) {
        return;
    }
    if (daemon_->state() != QProcess::NotRunning) {
        // SIGKILL, as the header says: the server gets no chance to close its clients.
        daemon_->kill();
        daemon_->waitForFinished(5000);
    }
    daemon_.reset();
}

bool PulseServer::running() const {
    return daemon_ && daemon_->state() == QProcess::Running;
}

void PulseServer::useInThisProcess() const {
    // Only this process's environment changes, so only clients that read it after this call use
    // the server.
    const QProcessEnvironment env = clientEnvironment();
    for (const QString& key : {QStringLiteral("PULSE_SERVER"), QStringLiteral("PULSE_CLIENTCONFIG"),
                               QStringLiteral("PULSE_COOKIE"), QStringLiteral("SDL_AUDIODRIVER")}) {
        qputenv(key.toLatin1().constData(), env.value(key).toLocal8Bit());
    }
}

QProcessEnvironment PulseServer::clientEnvironment() const {
    // Starts from the system environment so a child keeps everything else, with the four
    // PulseAudio and SDL variables overriding it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"), serverString());
    env.insert(QStringLiteral("PULSE_CLIENTCONFIG"), folder_ + QStringLiteral("/client.conf"));
    env.insert(QStringLiteral("PULSE_COOKIE"), folder_ + QStringLiteral("/cookie"));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("pulseaudio"));
    return env;
}

QString PulseServer::pactl(const QStringList& arguments) const {
    QProcess p;
    p.setProcessEnvironment(clientEnvironment());
    p.start(QStringLiteral("pactl"), arguments);
    // A timeout, a crash or a non-zero exit all give an empty string; the kill ends a pactl still
    // running after the timeout.
    if (!p.waitForFinished(5000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

bool PulseServer::useMicrophoneAsDefaultSource() const {
    // pactl load-module prints the new module's index, so empty output here means the module was
    // not loaded.
    if (pactl({QStringLiteral("load-module"), QStringLiteral("module-null-source"),
               QStringLiteral("source_name=") + microphoneSource(), QStringLiteral("rate=44100"),
               QStringLiteral("channels=2")})
            .isEmpty()) {
        return false;
    }
    pactl({QStringLiteral("set-default-source"), microphoneSource()}); // says nothing either way
    // set-default-source prints nothing, so success is read back from the Default Source line.
    return pactl({QStringLiteral("info")}).contains(QStringLiteral("Default Source: ") + microphoneSource());
}

double PulseServer::playbackLatencyMs() const {
    // "Buffer Latency: 17414 usec" and "Sink Latency: 858 usec", in that order, for each stream.
    const QString list = pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")});
    static const QRegularExpression buffer(
        QStringLiteral("Buffer Latency: (\\d+) usec\\s+Sink Latency: (\\d+) usec"));
    // Stays -1 when no stream matches. Example: 17414 and 858 usec sum to 18272, giving 18.272 ms.
    double worst = -1;
    for (auto it = buffer.globalMatch(list); it.hasNext();) {
        const auto m = it.next();
        worst = std::max(worst, (m.captured(1).toDouble() + m.captured(2).toDouble()) / 1000.0);
    }
    return worst;
}

// Keeps a reference, so the server must outlive the recording.
MonitorRecording::MonitorRecording(const PulseServer& server, QString file)
    : server_(server), file_(std::move(file)) {}

MonitorRecording::~MonitorRecording() {
    stop();
}

bool MonitorRecording::start(QString* error) {
    // A new start ends any earlier parec first; the file is truncated, so only this recording is
    // in it.
    stop();
    parec_ = std::make_unique<QProcess>();
    parec_->setProcessEnvironment(server_.clientEnvironment());
    parec_->setStandardOutputFile(file_, QIODevice::Truncate);
    // A short fragment makes the null sink render in small blocks; it takes that up once it wakes
    // from its idle block (up to two seconds), which is when the first data arrives.
    parec_->start(QStringLiteral("parec"),
                  {QStringLiteral("--raw"), QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
                   QStringLiteral("--channels=2"), QStringLiteral("--latency-msec=10"),
                   QStringLiteral("--device=") + PulseServer::monitorSource()});
    if (!parec_->waitForStarted(5000)) {
        if (error) {
            *error = QStringLiteral("cannot start parec: %1").arg(parec_->errorString());
        }
        parec_.reset();
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    // Polls every 20 ms for up to 15 s; a file that stays empty fails, but parec is left running
    // until stop or the destructor.
    while (clock.elapsed() < 15000) {
        if (QFileInfo(file_).size() > 0) {
            return true;
        }
        QThread::msleep(20);
    }
    if (error) {
        *error = QStringLiteral("parec recorded nothing");
    }
    return false;
}

void MonitorRecording::stop() {
    if (!parec_) {
        return;
    }
    if (parec_->state() != QProcess::NotRunning) {
        // SIGTERM first, SIGKILL only when parec has not ended within 3 s.
        parec_->terminate();
        if (!parec_->waitForFinished(3000)) {
            parec_->kill();
            parec_->waitForFinished(3000);
        }
    }
    parec_.reset();
}

std::vector<std::int16_t> MonitorRecording::samples() const {
    QFile f(file_);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = f.readAll();
    // A trailing partial frame is dropped: 10 bytes give 2 frames, 4 samples, 8 bytes copied.
    std::vector<std::int16_t> out(static_cast<std::size_t>(bytes.size()) / 4 * 2);
    std::memcpy(out.data(), bytes.constData(), out.size() * sizeof(std::int16_t));
    return out;
}

BusyLoops::BusyLoops(int count) {
    for (int i = 0; i < count; ++i) {
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
        // The result is not checked; a shell that failed to start is still kept and killed later.
        p->waitForStarted(5000);
        loops_.push_back(std::move(p));
    }
}

BusyLoops::~BusyLoops() {
    for (auto& p : loops_) {
        // All are killed before any wait, so the waits overlap instead of adding up.
        p->kill();
    }
    for (auto& p : loops_) {
        p->waitForFinished(3000);
    }
}

} // namespace kelvane::testing
