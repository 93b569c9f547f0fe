// The real program's CPU while it idles and while it plays: app::Program as the entry builds it, the
// whole window up under Xvfb (bench/cpu/run.sh starts one), its output device and the VU meter's
// capture on a private PulseAudio server with a null sink. CPU is the whole process's, user + system, every
// thread, from /proc/self/stat; each thread's share and wake-ups are printed beside it.
//   - idle: 30 s with nothing playing, after the start-up has settled (the output device, standing
//     still, is closed 6 s after the last sound); then the same for the program's own executable,
//     started beside it on the same display and server. Beside the CPU, the whole process's
//     wake-ups a second: every context switch of every thread, voluntary or not, from
//     /proc/PID/task/*/status (each one gave the process a CPU, which wakes an idle machine);
//   - what the UI thread does: after each window (so that the counting weighs on no figure), 10 s
//     of paint events by widget and timer events by timer interval, a second;
//   - playing: one mp3 in the jukebox, put in the playlist and started through the panel's own
//     handlers (the entry double-clicked, then PLAY), against mpg123 playing the same file to the
//     same server at the same time: both processes' CPU over the same 30 s, so that the machine's
//     load weighs on both alike. Both start 3 s before the window, so neither side's start counts.
//   - both again with a microphone as the default source (the figures): the VU meter records from
//     the default source, which on a desktop is a microphone, pushing blocks at the rate the
//     recording asks for, whereas the monitor of the output pushes them at the rate the output
//     sink renders at. A null source stands in for the microphone; the server moves the program's
//     recording to it, and the executable starts with it.
//
// The song is made by a separate run ("make").
//
// usage: bench_cpu make <work folder>
//        bench_cpu measure <work folder>
#include "bench/support/first_frame_launch.h"
#include "bench/support/paired_runs.h"
#include "bench/support/proc_stats.h"
#include "bench/support/program_run.h"
#include "support/audio_fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QMap>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

using namespace kelvane;

namespace {

constexpr int kWindowMs = 30000;
// After the start-up or the last sound: the output device has been parked and closed by then.
constexpr int kSettleMs = 10000;
const QString kSong = QStringLiteral("Jukebox - Song.mp3");

int make(const QDir& dir) {
    const bool ok = testing::encodeMp3(
        dir.filePath(kSong), {.seconds = 120, .amplitude = 0.4, .noiseFrom = 5}, testing::Mp3Mode::Cbr128);
    std::printf("the song %s\n", ok ? "is written" : "could not be written");
    return ok ? 0 : 1;
}

// What a process used over one window: CPU in % of one core, and wake-ups a second.
struct Use {
    double cpu = 0;
    double wakeUps = 0;
};

// A process's CPU and wake-ups over one window, with each thread's share.
struct Window {
    pid_t pid;
    bench::CpuTimes before;
    std::vector<bench::ThreadStats> threadsBefore;
    static std::optional<Window> open(pid_t pid) {
        const auto cpu = bench::ProcessCpu(pid);
        if (!cpu)
            return std::nullopt;
        return Window{pid, *cpu, bench::ThreadsOf(pid)};
    }
    std::optional<Use> close(const char* what) const {
        const auto now = bench::ProcessCpu(pid);
        if (!now)
            return std::nullopt;
        const bench::CpuTimes used = *now - before;
        const double seconds = kWindowMs / 1000.0;
        const double share = 100.0 * used.total() / seconds;
        const auto threads = bench::ThreadUse(threadsBefore, bench::ThreadsOf(pid));
        const double wakeUps = double(bench::ContextSwitches(threads)) / seconds;
        std::printf("%s: %.2f %% of a core (user %.2f s, system %.2f s in %d s), %.1f wake-ups a second "
                    "(every thread, woken or preempted); by thread:\n%s",
                    what, share, used.user, used.system, kWindowMs / 1000, wakeUps,
                    qPrintable(bench::ThreadTable(threads, seconds)));
        return Use{share, wakeUps};
    }
};

// The program's own executable idling beside this process, on the same display and sound server,
// measured alike: the idle figure of the program as a user starts it.
std::optional<Use> executableIdle(const QDir& dir, const char* what) {
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/kelvane");
    const auto launch = bench::FirstFrameLaunch::Start(program, dir.filePath(QStringLiteral("kelvane.txt")));
    if (!launch) {
        std::printf("%s painted no first frame within 30 s\n", qPrintable(program));
        return std::nullopt;
    }
    bench::RunEventLoop(kSettleMs); // its start-up's sounds and first ticks are over
    const auto window = Window::open(launch->pid());
    if (!window)
        return std::nullopt;
    bench::RunEventLoop(kWindowMs);
    return window->close(what);
}

// Counts the UI thread's paint and timer events while installed on the application.
class UiActivity : public QObject {
public:
    QMap<QString, int> paints, timers;

    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            const QString name = receiver->objectName();
            ++paints[QString::fromLatin1(receiver->metaObject()->className()) +
                     (name.isEmpty() ? QString() : QLatin1Char(' ') + name)];
        } else if (event->type() == QEvent::Timer) {
            const auto* timer = qobject_cast<const QTimer*>(receiver);
            ++timers[timer
                         ? QStringLiteral("QTimer of %1 ms (%2)").arg(timer->interval(), 4).arg(owner(timer))
                         : QString::fromLatin1(receiver->metaObject()->className())];
        }
        return false;
    }

    // Who a timer ticks for: the panels' timers are QTimers inside a named timer object, which
    // belongs to the panel or control; the first name or class up the chain that says which.
    static QString owner(const QObject* timer) {
        for (const QObject* o = timer->parent(); o; o = o->parent()) {
            if (!o->objectName().isEmpty())
                return o->objectName() + QLatin1String(" of ") +
                       QString::fromLatin1(o->parent() ? o->parent()->metaObject()->className() : "nothing");
            if (qstrcmp(o->metaObject()->className(), "kelvane::forms::Timer") != 0)
                return QString::fromLatin1(o->metaObject()->className());
        }
        return QStringLiteral("nobody");
    }

    // Counts over 10 s of the event loop and prints the rates.
    static void count(const char* when) {
        UiActivity activity;
        QCoreApplication::instance()->installEventFilter(&activity);
        bench::RunEventLoop(10000);
        QCoreApplication::instance()->removeEventFilter(&activity);
        std::printf("the UI thread %s, over 10 s:\n", when);
        print("paint events", activity.paints, 10);
        print("timer events", activity.timers, 10);
    }

    static void print(const char* what, const QMap<QString, int>& counts, double seconds) {
        std::vector<std::pair<int, QString>> sorted;
        for (auto it = counts.begin(); it != counts.end(); ++it)
            sorted.emplace_back(it.value(), it.key());
        std::sort(sorted.rbegin(), sorted.rend());
        std::printf("  %s a second:", what);
        for (const auto& [count, name] : sorted)
            std::printf(" %s %.1f;", qPrintable(name), count / seconds);
        std::printf("\n");
    }
};

// The song played in the jukebox, started through the panel's own handlers (the entry
// double-clicked, then PLAY), against mpg123 playing it to the same server over the same window:
// the program's CPU over mpg123's, or nothing when either side failed.
std::optional<double> playingAgainstMpg123(bench::ProgramRun& run, const QDir& dir, const char* what,
                                           bool countUi) {
    mainwindow::JukeboxPanel* jukebox = run.form().jukebox();
    QProcess mpg123;
    mpg123.setProcessEnvironment(run.soundClientEnvironment());
    mpg123.setStandardOutputFile(QProcess::nullDevice());
    mpg123.setStandardErrorFile(dir.filePath(QStringLiteral("mpg123.txt")));
    mpg123.start(QStringLiteral("mpg123"),
                 {QStringLiteral("-q"), QStringLiteral("-o"), QStringLiteral("pulse"), dir.filePath(kSong)});
    if (!mpg123.waitForStarted(5000)) {
        std::printf("mpg123 did not start (scripts/setup.sh installs it): %s\n",
                    qPrintable(mpg123.errorString()));
        return std::nullopt;
    }
    jukebox->Playlist->setListIndex(0);
    jukebox->Playlist_DblClick();
    jukebox->Command23_Click(); // PLAY
    bench::RunEventLoop(3000);
    const pid_t peer = static_cast<pid_t>(mpg123.processId());
    const auto peerBefore = bench::ProcessCpu(peer);
    const Window playingWindow = *Window::open(getpid());
    bench::RunEventLoop(kWindowMs);
    const auto peerAfter = bench::ProcessCpu(peer);
    const double playing = playingWindow.close(what)->cpu;
    if (countUi)
        UiActivity::count("playing");
    const bool stillPlaying = jukebox->Media().playState() == 3;
    jukebox->StopJukebox();
    mpg123.kill();
    mpg123.waitForFinished(5000);
    if (!peerBefore || !peerAfter || !stillPlaying) {
        std::printf("%s\n", stillPlaying ? "mpg123 ended before the window did (see mpg123.txt)"
                                         : "the jukebox was not playing at the end of the window");
        return std::nullopt;
    }
    const bench::CpuTimes peerUsed = *peerAfter - *peerBefore;
    const double peerShare = 100.0 * peerUsed.total() / (kWindowMs / 1000.0);
    std::printf("mpg123 -o pulse, the same song to the same server over the same %d s: %.2f %% of a core "
                "(user %.2f s, system %.2f s)\n",
                kWindowMs / 1000, peerShare, peerUsed.user, peerUsed.system);
    return playing / peerShare;
}

int measure(bench::ProgramRun& run, const QDir& dir) {
    mainwindow::JukeboxPanel* jukebox = run.form().jukebox();
    if (!jukebox) {
        std::printf("the window has no jukebox (no audio engine)\n");
        return 1;
    }
    bench::RunEventLoop(kSettleMs); // the start-up's sounds and first ticks are over

    const Window idleWindow = *Window::open(getpid());
    bench::RunEventLoop(kWindowMs);
    const double idleHere = idleWindow.close("idle, whole window, nothing playing")->cpu;
    UiActivity::count("idle");
    const auto idle = executableIdle(dir, "idle, the program's executable beside it, whole window, nothing "
                                          "playing, the output's monitor as the default source");
    if (!idle)
        return 1;
    jukebox->Playlist->AddItem(dir.filePath(kSong));
    const auto playing = playingAgainstMpg123(
        run, dir, "playing one mp3 in the jukebox, the output's monitor as the default source", true);
    if (!playing)
        return 1;

    if (!run.soundServer().useMicrophoneAsDefaultSource()) {
        std::printf("the null source could not be made the default source\n");
        return 1;
    }
    const auto idleMicrophone = executableIdle(dir, "idle, the program's executable beside it, whole window, "
                                                    "nothing playing, a microphone as the default source");
    if (!idleMicrophone)
        return 1;
    const auto playingMicrophone = playingAgainstMpg123(
        run, dir, "playing one mp3 in the jukebox, a microphone as the default source", false);
    if (!playingMicrophone)
        return 1;
    std::printf("the sources, and the recording streams by source, at the end:\n%s%s",
                qPrintable(run.soundServer().pactl(
                    {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sources")})),
                qPrintable(run.soundServer().pactl(
                    {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")})));
    bench::PrintLastLine(
        {bench::Verdict(QStringLiteral("idle CPU, whole window, a microphone as the default source"),
                        idleMicrophone->cpu, 2, QStringLiteral("% of a core"), 2) +
             QStringLiteral(" (the output's monitor as the default source %1%, in this process %2%)")
                 .arg(idle->cpu, 0, 'f', 2)
                 .arg(idleHere, 0, 'f', 2),
         bench::Verdict(QStringLiteral("idle wake-ups, whole process, a microphone as the default source"),
                        idleMicrophone->wakeUps, 25, QStringLiteral("/s"), 1),
         bench::Verdict(
             QStringLiteral("idle wake-ups, whole process, the output's monitor as the default source"),
             idle->wakeUps, 25, QStringLiteral("/s"), 1),
         bench::Verdict(QStringLiteral("playing one mp3 against mpg123, a microphone as the default source"),
                        *playingMicrophone, 3, QStringLiteral("x"), 1) +
             QStringLiteral(" (the output's monitor as the default source %1x)").arg(*playing, 0, 'f', 1)});
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return bench::ProgramBenchMain(argc, argv, "bench_cpu", make, measure);
}
