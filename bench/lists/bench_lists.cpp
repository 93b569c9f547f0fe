// Long lists and the UI thread: how long the window stops answering while the jukebox LOADs a song
// list of 20,000 entries (with an entry selected) and SAVEs it, while the exit writes 20,000
// entries to "Registry.dat" and the settings section "list1", and while a deck's "Add Dir" adds a
// folder of 20,000 mp3 files.
//
// The stall is measured from the event loop itself: a zero-interval timer notes every turn of the
// loop, and the longest gap between two turns, from the press until the work and its painting are
// done, is the time the window could not answer. The panels are shown on the offscreen platform,
// so painting counts. The exit write runs as the program runs it at exit (nothing else is left to
// answer then), timed whole; beside it, the same section written through QSettings for comparison.
// The mp3 files are real and distinct, written just before; their pages are in the file cache.
//
// Prints each figure; the last line holds all four and the target (each under 100 ms).
#include "bench/support/bare_jukebox.h"
#include "bench/support/paired_runs.h"
#include "bench/support/ui_stall.h"
#include "decks/panel/dj_console.h"
#include "mainwindow/playlist_store.h"
#include "platform/bass/audio_engine_link.h"
#include "platform/files/native_path.h"
#include "platform/forms/layout_scaler.h"
#include "platform/forms/settings.h"
#include "support/audio_fixtures.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QWidget>

#include <cstdio>

using namespace kelvane;

namespace {

constexpr int kEntries = 20000;
constexpr double kTargetMs = 100.0;

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as it is known
    QApplication app(argc, argv);
    if (argc < 2) {
        std::printf("usage: bench_lists WORKDIR\n");
        return 2;
    }
    const QString work = QString::fromLocal8Bit(argv[1]);
    QStringList entries;
    QByteArray listText;
    for (int i = 0; i < kEntries; ++i) {
        const QString path =
            QStringLiteral("/music/Artist %1/Album/%2 - Song number %1.mp3").arg(i).arg(i % 20);
        entries << path;
        listText += '"' + files::NativePath(path) + "\"\r\n";
    }
    if (!testing::writeBytes(work + "/long.Klvn", listText))
        return 1;

    // The jukebox in its frames, shown, with one entry selected.
    mainwindow::FileDialogs dialogs;
    dialogs.open = [&](const mainwindow::FileDialogRequest&) {
        return work + "/long.Klvn";
    };
    dialogs.save = [&](const mainwindow::FileDialogRequest&) {
        return work + "/saved.Klvn";
    };
    bench::BareJukebox bare(std::move(dialogs));
    audio::Engine& engine = bare.engine;
    forms::TestMessageBoxes& boxes = bare.boxes;
    QWidget& window = bare.window;
    mainwindow::JukeboxPanel& jukebox = *bare.jukebox;
    jukebox.Playlist->AddItems({QStringLiteral("/music/first.mp3"), QStringLiteral("/music/second.mp3")});
    jukebox.Playlist->setListIndex(1);
    window.show();
    QApplication::processEvents();

    const bench::Stall load = bench::LongestStall(
        [&] { jukebox.Command26->click(); }, [&] { return jukebox.Playlist->ListCount() == kEntries + 2; });
    std::printf("LOAD of %d entries, one selected: longest UI stall %.1f ms (its own work %.1f ms)\n",
                kEntries, load.wallMs, load.cpuMs);
    const bench::Stall save =
        bench::LongestStall([&] { jukebox.Command27->click(); },
                            [&] { return QFile(work + "/saved.Klvn").size() > listText.size(); });
    std::printf("SAVE of %d entries: longest UI stall %.1f ms (its own work %.1f ms)\n", kEntries + 2,
                save.wallMs, save.cpuMs);
    if (!boxes.shown().isEmpty()) {
        std::printf("a message box: %s\n", qPrintable(boxes.shown()[0].text));
        return 1;
    }

    // The exit: the second run's, where the settings file already holds the last run's list.
    const QString program = work + "/program", data = work + "/data", config = work + "/config";
    QDir().mkpath(program);
    const forms::SettingsStore settings(config);
    mainwindow::WriteList1(entries, settings, QStringLiteral("Kelvane"));
    QElapsedTimer clock;
    clock.start();
    const qint64 cpuBefore = bench::ThreadCpuNs();
    const bool wrote = !mainwindow::WriteRegistryDat(entries, program, data).isEmpty() &&
                       mainwindow::WriteList1(entries, settings, QStringLiteral("Kelvane"));
    const double exitWrite = clock.nsecsElapsed() / 1e6, exitCpu = (bench::ThreadCpuNs() - cpuBefore) / 1e6;
    if (!wrote) {
        std::printf("the exit write failed\n");
        return 1;
    }
    // The same section through QSettings, also over a file that already holds it.
    const auto throughQSettings = [&] {
        QSettings qt(config + "/Kelvane/Qt.ini", QSettings::IniFormat);
        qt.beginGroup(QStringLiteral("list1"));
        for (int i = 0; i < kEntries; ++i)
            qt.setValue(QStringLiteral("song%1").arg(i), entries[i]);
        qt.endGroup();
        qt.sync();
    };
    throughQSettings();
    clock.restart();
    throughQSettings();
    const double qsettings = clock.nsecsElapsed() / 1e6;
    std::printf(
        "exit write of %d entries (Registry.dat and list1): %.1f ms (its own work %.1f ms; list1 alone "
        "through QSettings: %.1f ms)\n",
        kEntries, exitWrite, exitCpu, qsettings);

    // A deck's "Add Dir" of 20,000 small mp3 files, half of them tagged.
    const QString folder = work + "/songs";
    QDir().mkpath(folder);
    if (!testing::encodeMp3(work + "/one.mp3", {.seconds = 0.1}, testing::Mp3Mode::Cbr128))
        return 1;
    QFile one(work + "/one.mp3");
    one.open(QIODevice::ReadOnly);
    const QByteArray audio = one.readAll();
    for (int i = 0; i < kEntries; ++i) {
        QByteArray bytes = audio;
        if (i % 2 == 0) {
            QByteArray tag = "TAG" +
                             QByteArray("Title ").append(QByteArray::number(i)).leftJustified(30, ' ') +
                             QByteArray("Artist").leftJustified(30, ' ');
            bytes += tag.leftJustified(128, '\0');
        }
        if (!testing::writeBytes(folder + QStringLiteral("/Band %1 - Song.mp3").arg(i), bytes))
            return 1;
    }
    bass::AudioEngineLink link(engine);
    decks::DeckEngine deck;
    decks::BassStartup startup;
    startup.programFolder = KELVANE_BENCH_PROGRAM_DIR;
    startup.engine = &link;
    startup.boxes = &boxes;
    if (!deck.InitBass(startup))
        return 1;
    struct Answers : decks::DeckDialogs {
        QString folder;
        QString openFile(QWidget*) override { return {}; }
        QString browseFolder(QWidget*, const QString&) override { return folder; }
    } answers;
    answers.folder = folder;
    forms::LayoutScaler scaler(&window);
    auto* frame9 = new QWidget(&window);
    scaler.add(frame9, QRect(16, 314, 640, 396));
    decks::DjConsoleServices services;
    services.engine = &deck;
    services.dialogs = &answers;
    decks::DjConsole console(frame9, scaler, services);
    frame9->show();
    QApplication::processEvents();
    bool added = false;
    QObject::connect(&console.panel(), &decks::DeckPanel::FolderAdded, [&] { added = true; });
    QElapsedTimer whole;
    whole.start();
    double listed = 0;
    const bench::Stall addDir = bench::LongestStall([&] { console.panel().AddDirButton(1)->click(); },
                                                    [&] {
                                                        if (added && listed == 0)
                                                            listed = whole.nsecsElapsed() / 1e6;
                                                        return added;
                                                    });
    const int rows = console.panel().ListCount(1);
    std::printf(
        "Add Dir of %d mp3 files: longest UI stall %.1f ms (its own work %.1f ms; %d listed in %.0f ms)\n",
        kEntries, addDir.wallMs, addDir.cpuMs, rows, listed);
    deck.FreeBass();
    if (rows != kEntries)
        return 1;

    const auto stall = [](const char* what, double ms) {
        return bench::Verdict(QStringLiteral("longest UI stall, ") + QLatin1String(what), ms, kTargetMs,
                              QStringLiteral(" ms"), 1);
    };
    bench::PrintLastLine({stall("LOAD", load.wallMs), stall("SAVE", save.wallMs),
                          stall("exit write", exitWrite), stall("Add Dir", addDir.wallMs)});
    return 0;
}
