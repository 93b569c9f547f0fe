// Long lists and the real window: how long the window stops answering while the jukebox LOADs a
// song list of 20,000 entries and SAVEs it, while a deck's "Add Dir" adds a folder of 20,000 mp3
// files, and while the exit writes the 20,000 entries to "Registry.dat" and the settings section
// "list1", the first time (neither file there) and again (both there); beside them, the recording
// window closed with its close box (the console's poll loads it again).
//
// app::Program as the entry builds it, the whole window up on the display (Xvfb), its sound on a
// private PulseAudio server, and the UI thread in the program's own event loop. Everything is done
// as a user does it, through the display's own input (xdotool): the buttons clicked, Qt's own file
// dialogs (as the program shows them) given the path typed into them and Return. The song list lies
// with the songs, as a user keeps it: LOAD's dialog is taken into that folder of 20,000 files first
// (its path typed, Return), and SAVE's dialog opens there, where the last one was. The stall is the
// longest time the UI thread's loop took to answer a ping posted to it every 2 ms from a thread of
// its own (bench/support/ui_stall.h), from the click until the work and its painting are done; at
// the exit, until the X server has taken the window off the screen (seen by an X client of the
// benchmark's own), since after that nobody waits for it.
//
// Each round is a process of its own (the exit ends the program): the rounds alternate between a
// first write (the benchmark removes both files before) and a rewrite (the files the last round
// left). The files are made by a separate run ("make"), in the page cache as a user's are after a
// first look.
//
// usage: bench_lists make <work folder>     the song list and the mp3 files
//        bench_lists rounds <work folder>   the rounds, each figure and the verdict line
//        bench_lists measure <work folder>  one round (run by "rounds")
#include "bench/support/paired_runs.h"
#include "bench/support/program_run.h"
#include "bench/support/ui_stall.h"
#include "decks/panel/deck_panel.h"
#include "decks/panel/dj_console.h"
#include "mainwindow/jukebox/song_list_file.h"
#include "mainwindow/panels.h"
#include "platform/files/native_path.h"
#include "platform/forms/settings.h"
#include "recording/form100.h"
#include "recording/recording_panel.h"
#include "support/audio_fixtures.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QWindow>

#include <xcb/xcb.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

using namespace kelvane;

namespace {

constexpr int kEntries = 20000;
constexpr int kRounds = 6; // three of each exit
constexpr double kTargetMs = 100.0;
constexpr int kSettleMs = 300; // after the work: its painting and what it left behind

QString MusicFolder(const QDir& dir) {
    return dir.filePath(QStringLiteral("music"));
}
// The song list lies with the songs, as a user keeps it: its dialogs list the folder's 20,000 files.
QString LongList(const QDir& dir) {
    return MusicFolder(dir) + QStringLiteral("/long.Klvn");
}

// The 20,000 mp3 files, each with an ID3v1 tag of its own, and a song list of them beside them.
int make(const QDir& dir) {
    const QString music = MusicFolder(dir);
    QDir().mkpath(music);
    const QString one = dir.filePath(QStringLiteral("one.mp3"));
    if (!testing::encodeMp3(one, {.seconds = 0.1}, testing::Mp3Mode::Cbr128))
        return 1;
    QFile file(one);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray audio = file.readAll();
    QStringList entries;
    for (int i = 0; i < kEntries; ++i) {
        const QByteArray tag = "TAG" +
                               QByteArray("Song ").append(QByteArray::number(i)).leftJustified(30, ' ') +
                               QByteArray("Band ").append(QByteArray::number(i % 100)).leftJustified(30, ' ');
        const QString path = music + QStringLiteral("/Band %1 - Song %2.mp3").arg(i % 100).arg(i);
        if (!testing::writeBytes(path, audio + tag.leftJustified(128, '\0')))
            return 1;
        entries << path;
    }
    QString error;
    if (!saveSongList(LongList(dir), entries, &error)) {
        std::printf("the song list could not be written: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%d mp3 files and a song list of them are written\n", kEntries);
    return 0;
}

// Runs f on the UI thread and gives its result; waits for the UI thread as a user would.
template <typename F> auto OnUi(F f) {
    decltype(f()) result{};
    QMetaObject::invokeMethod(qApp, f, Qt::BlockingQueuedConnection, &result);
    return result;
}

void Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// xdotool started with the arguments; the caller waits for it.
std::unique_ptr<QProcess> StartXdotool(const QStringList& arguments) {
    auto p = std::make_unique<QProcess>();
    p->start(QStringLiteral("xdotool"), arguments);
    return p;
}

bool Finished(QProcess& p) {
    return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool Xdotool(const QStringList& arguments) {
    return Finished(*StartXdotool(arguments));
}

// A click of the display's own pointer in the middle of the widget, started.
std::unique_ptr<QProcess> StartClick(QWidget* widget) {
    const QPoint at = OnUi([widget] { return widget->mapToGlobal(widget->rect().center()); });
    return StartXdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                         QStringLiteral("click"), QStringLiteral("1")});
}

bool Click(QWidget* widget) {
    return Finished(*StartClick(widget));
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs, int pollMs = 10) {
    const long long until = bench::SteadyNs() + timeoutMs * 1'000'000LL;
    while (!OnUi(done)) {
        if (bench::SteadyNs() > until)
            return false;
        Sleep(pollMs);
    }
    return true;
}

struct ShownDialog {
    WId window = 0;
    QString folder; // where it opened
};

// The modal file dialog the click opened, once it is on the screen.
ShownDialog WaitForFileDialog() {
    ShownDialog shown;
    WaitUntil(
        [&shown] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || !dialog->windowHandle() ||
                !dialog->windowHandle()->isExposed())
                return false;
            shown = {dialog->winId(), dialog->directory().path()};
            return true;
        },
        10000);
    return shown;
}

// The path typed into the dialog's file name as a user types it, then Return.
bool TypeInto(const ShownDialog& dialog, const QString& path) {
    const QString window = QString::number(dialog.window);
    return Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}) &&
           Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("8"), path});
}

bool PressReturn() {
    return Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
}

// An X client of the benchmark's own on one window: sees it leave the screen, and closes it as a
// window manager does when its close box is clicked.
class XWindow {
public:
    explicit XWindow(WId window) : window_(xcb_window_t(window)), connection_(xcb_connect(nullptr, nullptr)) {
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, window_, XCB_CW_EVENT_MASK, &mask);
        xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, window_), nullptr);
        mapped_ = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        free(reply);
    }
    ~XWindow() { xcb_disconnect(connection_); }
    XWindow(const XWindow&) = delete;
    XWindow& operator=(const XWindow&) = delete;

    bool mapped() const { return mapped_; }
    // When the window was unmapped or destroyed (SteadyNs), -1 when not within timeoutMs.
    long long waitUnmapped(int timeoutMs) {
        const long long until = bench::SteadyNs() + timeoutMs * 1'000'000LL;
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                const uint8_t type = event->response_type & 0x7f;
                free(event);
                if (type == XCB_UNMAP_NOTIFY || type == XCB_DESTROY_NOTIFY)
                    return bench::SteadyNs();
            }
            const long long left = until - bench::SteadyNs();
            if (left <= 0 || xcb_connection_has_error(connection_))
                return -1;
            pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
            ::poll(&fd, 1, int(std::min<long long>(left / 1'000'000 + 1, 1000)));
        }
    }
    // WM_DELETE_WINDOW, the close box's message.
    void close() {
        const xcb_atom_t protocols = atom("WM_PROTOCOLS"), deleteWindow = atom("WM_DELETE_WINDOW");
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window_;
        message.type = protocols;
        message.data.data32[0] = deleteWindow;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection_, false, window_, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(connection_);
    }

private:
    xcb_atom_t atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : XCB_NONE;
        free(reply);
        return a;
    }

    xcb_window_t window_;
    xcb_connection_t* connection_;
    bool mapped_ = false;
};

// The figures of one round, printed as "@ name value" lines for "rounds" to gather.
void Figure(const char* name, double value) {
    std::printf("@ %s %.1f\n", name, value);
}

// A file dialog's whole use: the click that opens it, the path typed into it, Return, and the work
// until done() holds and the window has settled. The two stalls: while the dialog was up (its
// listing, the typing) and from Return on.
// A file dialog's whole use: the click that opens it; each text typed into its name field and
// Return (the ones before the last go into a folder, as a user goes to where the file is); and the
// work until done() holds and the window has settled. The stalls: while the dialog was up (its
// listings, the typing) and from the last Return on.
struct DialogStalls {
    bench::Stall dialog, after;
    QString folder;
    bool ok = false;
};

DialogStalls ThroughDialog(bench::StallWatch& watch, QWidget* button, const QStringList& typed,
                           const std::function<bool()>& done, int timeoutMs) {
    DialogStalls s;
    watch.mark();
    if (!Click(button))
        return s;
    const ShownDialog dialog = WaitForFileDialog();
    if (!dialog.window)
        return s;
    s.folder = dialog.folder;
    for (qsizetype i = 0; i < typed.size(); ++i) {
        Sleep(1000); // a user's look at it: what it lists meanwhile counts
        if (!TypeInto(dialog, typed[i]))
            return s;
        if (i + 1 < typed.size() && !PressReturn())
            return s;
    }
    s.dialog = watch.longest();
    watch.mark();
    if (!PressReturn() || !WaitUntil(done, timeoutMs))
        return s;
    Sleep(kSettleMs);
    s.after = watch.longest();
    s.ok = true;
    return s;
}

void Print(const char* what, const DialogStalls& s) {
    std::printf(
        "  %s (the dialog opened at %s): longest stall %.1f ms (its own work %.1f ms) with the dialog "
        "up, %.1f ms (%.1f ms) from Return until done\n",
        what, qPrintable(files::DisplayPath(s.folder)), s.dialog.wallMs, s.dialog.cpuMs, s.after.wallMs,
        s.after.cpuMs);
}

struct ExitTimes {
    long long startNs = 0;    // the UI thread's last answer before the exit
    long long unmappedNs = 0; // the window off the screen
    bench::Stall shown;       // the longest stall while the window was still on the screen
};

// The round, on a thread of its own while the UI thread runs the program's loop.
bool Drive(bench::ProgramRun& run, const QDir& dir, bench::StallWatch& watch, ExitTimes* exit) {
    mainwindow::Form1& form = run.form();
    mainwindow::JukeboxPanel* jukebox = form.jukebox();
    decks::DjConsole* console = form.djConsole();
    if (!jukebox || !console) {
        std::printf("the window has no jukebox or no DJ console\n");
        return false;
    }
    Sleep(3000); // the start-up's tail: the hidden panels, the recording window's load
    watch.mark();
    Sleep(2000);
    const bench::Stall idle = watch.longest();
    std::printf("  idle for 2 s: longest stall %.1f ms\n", idle.wallMs);
    Figure("idle", idle.wallMs);

    const int before = OnUi([jukebox] { return jukebox->Playlist->ListCount(); });
    const DialogStalls load = ThroughDialog(
        watch, jukebox->Command26, {MusicFolder(dir) + QLatin1Char('/'), QFileInfo(LongList(dir)).fileName()},
        [jukebox, before] { return jukebox->Playlist->ListCount() == before + kEntries; }, 30000);
    if (!load.ok) {
        std::printf("LOAD did not load the list\n");
        return false;
    }
    Print("LOAD", load);
    Figure("load", std::max(load.dialog.wallMs, load.after.wallMs));

    const QString saved = MusicFolder(dir) + QStringLiteral("/saved-%1.Klvn").arg(::getpid());
    const qint64 size = QFileInfo(LongList(dir)).size() * (before + kEntries) / kEntries;
    const DialogStalls save = ThroughDialog(
        watch, jukebox->Command27, {saved}, [&saved, size] { return QFileInfo(saved).size() >= size; },
        30000);
    QFile::remove(saved);
    if (!save.ok) {
        std::printf("SAVE did not write the list\n");
        return false;
    }
    Print("SAVE", save);
    Figure("save", std::max(save.dialog.wallMs, save.after.wallMs));

    decks::DeckPanel& decks = console->panel();
    const DialogStalls addDir = ThroughDialog(
        watch, decks.AddDirButton(1), {MusicFolder(dir)}, [&decks] { return decks.ListCount(1) == kEntries; },
        60000);
    if (!addDir.ok) {
        std::printf("Add Dir did not add the folder\n");
        return false;
    }
    Print("Add Dir", addDir);
    Figure("adddir", std::max(addDir.dialog.wallMs, addDir.after.wallMs));

    // The recording window, shown with its button and closed with its close box: the console's poll
    // loads a new one within half a second.
    recording::RecordingPanel* recording = form.recordingPanel();
    if (!recording || !Click(recording->Command51) ||
        !WaitUntil([recording] { return recording->form100().isVisible(); }, 10000))
        return false;
    Sleep(1000);
    {
        XWindow window(OnUi([recording] { return recording->form100().winId(); }));
        watch.mark();
        window.close();
        if (window.waitUnmapped(10000) < 0) {
            std::printf("the recording window did not close\n");
            return false;
        }
        Sleep(1500);
        const bench::Stall unloaded = watch.longest();
        std::printf(
            "  the recording window closed with its close box: longest stall %.1f ms (its own work %.1f ms) "
            "over the next 1.5 s\n",
            unloaded.wallMs, unloaded.cpuMs);
        Figure("recording-closed", unloaded.wallMs);
    }

    XWindow gone(OnUi([&form] { return form.winId(); }));
    if (!gone.mapped()) {
        std::printf("the window is not on the screen\n");
        return false;
    }
    watch.mark();
    // Watched while the click is made: the X client reads the window's going as it comes.
    const std::unique_ptr<QProcess> click = StartClick(form.Picture8().Command4);
    const long long clicked = bench::SteadyNs();
    exit->unmappedNs = gone.waitUnmapped(60000);
    if (!Finished(*click))
        return false;
    if (exit->unmappedNs < 0) {
        std::printf("the window did not go after EXIT\n");
        return false;
    }
    exit->shown = watch.longest(exit->unmappedNs);
    const long long since = watch.unansweredSinceNs();
    exit->startNs = since >= 0 ? since : clicked;
    return true;
}

int measure(bench::ProgramRun& run, const QDir& dir) {
    const QString registry = run.form().services().programFolder + QStringLiteral("/Registry.dat");
    const QString settings = forms::SettingsStore().fileName(QCoreApplication::applicationName());
    const bool first = !QFileInfo::exists(registry) && !QFileInfo::exists(settings);
    std::printf("  %s\n", first ? "no Registry.dat, no settings file: the exit's first write"
                                : "Registry.dat and the settings file there: the exit's rewrite");
    bench::StallWatch watch;
    ExitTimes exit;
    bool driven = false;
    std::thread driver([&] {
        driven = Drive(run, dir, watch, &exit);
        if (!driven) // the program's loop is left as its exit would leave it
            QMetaObject::invokeMethod(
                qApp, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    });
    QApplication::exec(); // the program's own loop, until its exit leaves it
    const long long loopLeft = bench::SteadyNs();
    run.end(); // as the entry's return ends it; the window may leave the screen only now
    const long long ended = bench::SteadyNs();
    driver.join();
    if (!driven)
        return 1;
    const double steps = (loopLeft - exit.startNs) / 1e6, end = (ended - loopLeft) / 1e6;
    std::printf(
        "  EXIT: longest stall while the window showed %.1f ms; from the exit's start "
        "the window left the screen after %.1f ms, its steps were done after %.1f ms, and the program's end "
        "took %.1f ms more\n",
        exit.shown.wallMs, (exit.unmappedNs - exit.startNs) / 1e6, steps, end);
    Figure(first ? "exit-first" : "exit-again", exit.shown.wallMs);
    Figure(first ? "exit-first-steps" : "exit-again-steps", steps);
    Figure("exit-end", end);
    const bool wrote = QFileInfo(registry).size() > 0 && QFileInfo(settings).size() > 0;
    if (!wrote)
        std::printf("the exit did not write Registry.dat and the settings file\n");
    return wrote ? 0 : 1;
}

// The rounds, each a process of its own, and the figures over them.
int rounds(const QDir& dir) {
    const QString program = QCoreApplication::applicationDirPath();
    const QString settingsFolder =
        QFileInfo(forms::SettingsStore().fileName(QStringLiteral("Kelvane"))).path();
    const QString dataFolder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Kelvane");
    QMap<QString, std::vector<double>> figures;
    for (int round = 0; round < kRounds; ++round) {
        if (round % 2 == 0) { // the first write: nothing of an earlier exit left
            QFile::remove(program + QStringLiteral("/Registry.dat"));
            QDir(settingsFolder).removeRecursively();
            QDir(dataFolder).removeRecursively();
        }
        std::printf("round %d:\n", round + 1);
        QProcess one;
        one.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        one.start(QCoreApplication::applicationFilePath(), {QStringLiteral("measure"), dir.path()});
        if (!one.waitForStarted(10000))
            return 1;
        QByteArray pending;
        while (one.state() != QProcess::NotRunning || one.bytesAvailable() > 0) {
            one.waitForReadyRead(1000);
            pending += one.readAllStandardOutput();
            for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1)) {
                const QByteArray line = pending.left(end);
                if (line.startsWith("@ ")) {
                    const QList<QByteArray> parts = line.split(' ');
                    figures[QString::fromLatin1(parts.value(1))].push_back(parts.value(2).toDouble());
                } else {
                    std::printf("%s\n", line.constData());
                }
            }
            if (one.state() == QProcess::NotRunning && one.bytesAvailable() == 0)
                break;
        }
        one.waitForFinished(-1);
        if (one.exitStatus() != QProcess::NormalExit || one.exitCode() != 0) {
            std::printf("round %d failed\n", round + 1);
            return 1;
        }
    }

    const auto describe = [&figures](const QString& name) {
        std::vector<double> values = figures.value(name);
        const bench::Spread s = bench::SpreadOf(values);
        const double max = values.empty() ? 0 : *std::max_element(values.begin(), values.end());
        return std::make_pair(s, QStringLiteral("%1, max %2 ms")
                                     .arg(bench::Describe(s, 1, QStringLiteral(" ms")))
                                     .arg(max, 0, 'f', 1));
    };
    std::printf("over %d rounds (longest UI stall of each):\n", kRounds);
    const QList<std::pair<QString, QString>> shown = {
        {QStringLiteral("idle"), QStringLiteral("idle, 2 s")},
        {QStringLiteral("load"), QStringLiteral("LOAD of %1 entries").arg(kEntries)},
        {QStringLiteral("save"), QStringLiteral("SAVE of %1 entries").arg(kEntries)},
        {QStringLiteral("adddir"), QStringLiteral("Add Dir of %1 mp3 files").arg(kEntries)},
        {QStringLiteral("recording-closed"), QStringLiteral("the recording window closed, 1.5 s after")},
        {QStringLiteral("exit-first"), QStringLiteral("EXIT, first write, while the window showed")},
        {QStringLiteral("exit-first-steps"),
         QStringLiteral("EXIT, first write, its steps (the window gone or not)")},
        {QStringLiteral("exit-again"), QStringLiteral("EXIT, rewrite, while the window showed")},
        {QStringLiteral("exit-again-steps"),
         QStringLiteral("EXIT, rewrite, its steps (the window gone or not)")},
        {QStringLiteral("exit-end"),
         QStringLiteral("the program's end after the exit's steps, off the screen")},
    };
    for (const auto& [name, what] : shown)
        std::printf("  %s: %s\n", qPrintable(what), qPrintable(describe(name).second));
    QStringList verdicts;
    for (const auto& [name, what] : QList<std::pair<QString, QString>>{
             {QStringLiteral("load"), QStringLiteral("LOAD")},
             {QStringLiteral("save"), QStringLiteral("SAVE")},
             {QStringLiteral("adddir"), QStringLiteral("Add Dir")},
             {QStringLiteral("exit-first"), QStringLiteral("exit, first write")},
             {QStringLiteral("exit-again"), QStringLiteral("exit, rewrite")}})
        verdicts << bench::Verdict(QStringLiteral("longest UI stall (median), ") + what,
                                   describe(name).first.median, kTargetMs, QStringLiteral(" ms"), 1);
    bench::PrintLastLine(verdicts);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as it is known
    if (argc == 3 && QByteArray(argv[1]) == "rounds") {
        QCoreApplication app(argc, argv);
        return rounds(QDir(files::PathFromNative(argv[2])));
    }
    return bench::ProgramBenchMain(argc, argv, "bench_lists", make, measure);
}
