// The music search's benchmarks. Subcommands, each given a work folder:
//   make DIR    writes the tree the others search: 100,000 files in 1,100 folders, 20,000 of them
//               mp3 (half with an ID3v1 trailer), and two mp3 songs for the audio run
//   walk DIR    the search of the tree (walk, trailers, "Registry1.dat"), warm, against
//               `find DIR -xdev -type f -name '*mp3'` and against that find piped to a python3 loop
//               that reads each file's trailer the same way, in paired rounds (best and median);
//               the peers' start-up is taken out; the search once more with plain system calls
//   fill DIR    the result list filled with the search's 20,000 rows and painted once
//   audio DIR   the audio thread's cost per period (its own CPU time) while three voices play on a
//               paced output device, idle and while the tree is searched, in turns; the underruns
// Each prints its figure on its last line.
#include "audio/engine.h"
#include "audio/realtime.h"
#include "search/core/music_search.h"
#include "search/panel/result_list.h"
#include "support/audio_fixtures.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace kelvane;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kArtists = 100, kAlbums = 10, kFilesPerAlbum = 100, kMp3PerAlbum = 20;

double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

QString Tree(const QDir& dir) {
    return dir.filePath("tree");
}

bool WriteFile(const QByteArray& path, const QByteArray& bytes) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.constData(), std::size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && ok;
}

int Make(const QDir& dir) {
    const QByteArray audio(2048, '\x55');
    const char* others[] = {".jpg", ".txt", ".flac", ".wav", ".m3u", ".nfo", ".png", ".ogg"};
    for (int a = 0; a < kArtists; ++a) {
        for (int b = 0; b < kAlbums; ++b) {
            const QByteArray folder = QFile::encodeName(Tree(dir)) + "/Artist " + QByteArray::number(a) +
                                      "/Album " + QByteArray::number(b);
            if (!QDir().mkpath(QString::fromLatin1(folder)))
                return 1;
            for (int f = 0; f < kFilesPerAlbum; ++f) {
                const QByteArray base = folder + "/Track " + QByteArray::number(f);
                bool ok;
                if (f < kMp3PerAlbum) {
                    QByteArray bytes = audio;
                    if (f % 2 == 0) {
                        QByteArray tag = "TAG" + ("Song " + QByteArray::number(f)).leftJustified(30, '\0') +
                                         ("Artist " + QByteArray::number(a)).leftJustified(30, '\0');
                        bytes += tag.leftJustified(128, '\0');
                    }
                    ok = WriteFile(base + ".mp3", bytes);
                } else {
                    ok = WriteFile(base + others[f % 8], QByteArray(f, 'x'));
                }
                if (!ok)
                    return 1;
            }
        }
    }
    const bool songs = testing::encodeMp3(dir.filePath("a.mp3"), {.seconds = 30, .noiseFrom = 10},
                                          testing::Mp3Mode::Cbr128) &&
                       testing::encodeMp3(dir.filePath("b.mp3"), {.seconds = 30, .frequency = 330},
                                          testing::Mp3Mode::VbrWithoutXing);
    std::printf("tree of %d files written, songs %s\n", kArtists * kAlbums * kFilesPerAlbum,
                songs ? "written" : "FAILED");
    return songs ? 0 : 1;
}

// One run of a shell command line, in seconds (its output thrown away).
double RunShell(const QString& line) {
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    const auto start = Clock::now();
    p.start(QStringLiteral("sh"), {QStringLiteral("-c"), line});
    p.waitForFinished(-1);
    const double s = Seconds(start);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        std::printf("command failed: %s\n", qPrintable(line));
    return s;
}

double Best(int runs, const std::function<double()>& run) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i)
        best = std::min(best, run());
    return best;
}

search::SearchOutcome SearchOnce(const QDir& dir, double* seconds) {
    const auto start = Clock::now();
    search::SearchOutcome outcome = search::RunSearch(Tree(dir), QStringLiteral("mp3"));
    search::WriteSearchRecord(outcome, dir.path(), QString());
    *seconds = Seconds(start);
    return outcome;
}

const char* kTrailerScript = R"(
import os, sys
found = 0
for line in sys.stdin.buffer:
    path = line.rstrip(b'\n')
    title = artist = 'Unknown'
    try:
        fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
        try:
            size = os.fstat(fd).st_size
            if size >= 128:
                block = os.pread(fd, 128, size - 128)
                if block[:3] == b'TAG':
                    title = block[3:33].split(b'\0')[0].decode('cp1252', 'replace')
                    artist = block[33:63].split(b'\0')[0].decode('cp1252', 'replace')
        finally:
            os.close(fd)
    except OSError:
        pass
    found += 1
)";

// The smallest and the median of a set of runs.
struct Spread {
    double min = 0, median = 0;
};

Spread SpreadOf(std::vector<double> runs) {
    std::sort(runs.begin(), runs.end());
    return {runs.front(), runs[runs.size() / 2]};
}

QByteArray LoadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("unknown");
}

int Walk(const QDir& dir) {
    const QString tree = Tree(dir);
    const QString empty = dir.filePath("empty");
    QDir().mkpath(empty);
    QFile script(dir.filePath("trailers.py"));
    if (!script.open(QIODevice::WriteOnly) || script.write(kTrailerScript) < 0)
        return 1;
    script.close();
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3"))
                               ? QStringLiteral("/usr/bin/python3")
                               : QStringLiteral("python3");
    const auto find = [](const QString& root) {
        return QStringLiteral("find '%1' -xdev -type f -name '*mp3'").arg(root);
    };
    const auto piped = [&](const QString& root) {
        return find(root) + QStringLiteral(" | %1 '%2'").arg(python, script.fileName());
    };
    const auto walkOnly = [&] {
        const auto start = Clock::now();
        std::size_t files = 0;
        search::WalkFolders(
            tree, [](QByteArrayView name) { return search::MatchesSearchType(name, "mp3"); },
            [&files](const QByteArray&, int, const std::vector<QByteArray>& names) {
                files += names.size();
            });
        return files == std::size_t(kArtists * kAlbums * kMp3PerAlbum) ? Seconds(start) : 1e9;
    };
    // The same search with the trailers read by four system calls each, as where io_uring cannot
    // be had.
    const auto plainCalls = [&] {
        ::setenv("KELVANE_NO_IO_URING", "1", 1);
        double s = 0;
        SearchOnce(dir, &s);
        ::unsetenv("KELVANE_NO_IO_URING");
        return s;
    };
    const QByteArray loadBefore = LoadAverage();
    double ours = 0;
    const search::SearchOutcome outcome = SearchOnce(dir, &ours); // the cache warmed
    RunShell(piped(tree));
    // Paired rounds: every contender runs once per round, so that the machine's changing load falls
    // on each alike; each peer's start-up is measured in the same round and taken out of its run.
    constexpr int kRounds = 7;
    std::vector<double> search, plain, walk, findAlone, pipedRun, startFind, startPiped, againstFind, speedUp;
    for (int round = 0; round < kRounds; ++round) {
        double s = 0;
        SearchOnce(dir, &s);
        search.push_back(s);
        startFind.push_back(RunShell(find(empty)));
        findAlone.push_back(RunShell(find(tree)) - startFind.back());
        plain.push_back(plainCalls());
        startPiped.push_back(RunShell(piped(empty)));
        pipedRun.push_back(RunShell(piped(tree)) - startPiped.back());
        walk.push_back(walkOnly());
        againstFind.push_back(search.back() / findAlone.back());
        speedUp.push_back(pipedRun.back() / search.back());
    }
    const auto show = [](const char* what, const std::vector<double>& runs, const char* more = "") {
        const Spread t = SpreadOf(runs);
        std::printf("%s: %.1f ms best, %.1f ms median%s\n", what, t.min * 1e3, t.median * 1e3, more);
    };
    std::printf("found %lld mp3 files; %d paired rounds; load average %s before, %s after\n",
                static_cast<long long>(outcome.FoundNames.size()), kRounds, loadBefore.constData(),
                LoadAverage().constData());
    show("search (walk, trailers, Registry1.dat)", search);
    show("the same, four system calls per trailer (KELVANE_NO_IO_URING=1)", plain);
    show("the walk alone", walk);
    show("find alone", findAlone,
         qPrintable(QStringLiteral(" (start-up, %1 ms median, taken out of each run)")
                        .arg(SpreadOf(startFind).median * 1e3, 0, 'f', 1)));
    show("find | python3 trailer reads", pipedRun,
         qPrintable(QStringLiteral(" (start-up, %1 ms median, taken out of each run)")
                        .arg(SpreadOf(startPiped).median * 1e3, 0, 'f', 1)));
    const Spread ratio = SpreadOf(againstFind), faster = SpreadOf(speedUp);
    std::printf("search against find alone, best runs / median of the rounds (target <= 2.00): %.2f / %.2f\n",
                SpreadOf(search).min / SpreadOf(findAlone).min, ratio.median);
    std::printf(
        "search speed-up over find | python3, best runs / median of the rounds (target >= 3.00): %.2f / "
        "%.2f\n",
        SpreadOf(pipedRun).min / SpreadOf(search).min, faster.median);
    return outcome.FoundNames.size() == kArtists * kAlbums * kMp3PerAlbum ? 0 : 1;
}

int Fill(const QDir& dir) {
    double walk = 0;
    const search::SearchOutcome outcome = SearchOnce(dir, &walk);
    search::ResultList list;
    list.resize(616, 278);
    list.show();
    QApplication::processEvents();
    const auto fill = [&] {
        const auto start = Clock::now();
        list.setRows(search::ResultRows(outcome));
        const QPixmap painted = list.grab(); // lays the rows out and paints them
        const double s = Seconds(start);
        list.clear();
        return painted.isNull() ? 1e9 : s;
    };
    const double unsorted = Best(5, fill);
    list.setSort(1, Qt::AscendingOrder, true);
    const double sorted = Best(5, fill);
    std::printf("rows: %lld\n", static_cast<long long>(outcome.FoundNames.size()));
    std::printf("filled and painted, sorted by artist: %.1f ms\n", sorted * 1e3);
    std::printf("result list filled and painted, walk order (target < 150 ms): %.1f ms\n", unsorted * 1e3);
    return 0;
}

// The audio thread's CPU time from one mixed period to the next, kept per phase (0 idle, 1 while a
// search runs) in arrays made before the device starts.
struct PeriodCost {
    static constexpr std::size_t kMax = 1 << 16;
    std::atomic<int> phase{-1};
    std::vector<std::uint32_t> samples[2] = {std::vector<std::uint32_t>(kMax),
                                             std::vector<std::uint32_t>(kMax)};
    std::atomic<std::size_t> count[2] = {};
    std::uint64_t last = 0; // audio thread only

    void onPeriod() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        const std::uint64_t ns = std::uint64_t(now.tv_sec) * 1'000'000'000u + std::uint64_t(now.tv_nsec);
        const int p = phase.load(std::memory_order_relaxed);
        if (last != 0 && p >= 0) {
            const std::size_t i = count[p].load(std::memory_order_relaxed);
            if (i < kMax) {
                samples[p][i] = static_cast<std::uint32_t>(ns - last);
                count[p].store(i + 1, std::memory_order_release);
            }
        }
        last = ns;
    }
    // The mean of samples [from, to) of a phase, in microseconds: all the thread's time, the periods
    // mixed back to back within one device buffer and the one that waited for the device alike.
    double mean(int p, std::size_t from, std::size_t to) const {
        if (to <= from)
            return 0;
        double sum = 0;
        for (std::size_t i = from; i < to; ++i)
            sum += samples[p][i];
        return sum / double(to - from) / 1e3;
    }
};

int Audio(const QDir& dir) {
    audio::Engine engine(audio::Engine::Options{.openDevice = true});
    PeriodCost cost;
    engine.setMasterListener([&cost](std::span<const float>) { cost.onPeriod(); });
    for (const char* name : {"a.mp3", "b.mp3", "a.mp3"}) {
        audio::Voice* v = engine.createVoice(QString::fromLatin1(name));
        if (!v || !v->open(dir.filePath(QString::fromLatin1(name))))
            return 1;
        v->setLoop(true);
        v->setVolume(0.5f);
        v->play();
    }
    QString error;
    if (!engine.start(&error)) {
        std::printf("no output device: %s\n", qPrintable(error));
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // the rings fill
    // Idle and searching in turns, each search beside the idle stretch just before it, so that the
    // machine's changing load falls on both alike; the figure is the median of the rounds' changes.
    // The search runs on a thread of its own, as the panel runs it.
    constexpr int kRounds = 16;
    const std::uint64_t underrunsBefore = engine.underruns();
    std::uint64_t underrunsDuring = 0, deviceDuring = 0;
    std::vector<double> idle, during, change;
    for (int round = 0; round < kRounds; ++round) {
        const std::size_t idleFrom = cost.count[0], duringFrom = cost.count[1];
        cost.phase = 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        cost.phase = -1;
        const std::uint64_t atStart = engine.underruns(), deviceAtStart = engine.deviceUnderruns();
        cost.phase = 1;
        std::thread searching([&] {
            double seconds = 0;
            SearchOnce(dir, &seconds);
        });
        searching.join();
        cost.phase = -1;
        underrunsDuring += engine.underruns() - atStart;
        deviceDuring += engine.deviceUnderruns() - deviceAtStart;
        idle.push_back(cost.mean(0, idleFrom, cost.count[0]));
        during.push_back(cost.mean(1, duringFrom, cost.count[1]));
        change.push_back(100.0 * (during.back() - idle.back()) / idle.back());
    }
    const std::uint64_t underrunsIdle = engine.underruns() - underrunsBefore - underrunsDuring;
    engine.stopDevice();
    std::printf("periods measured: %zu idle, %zu during %d searches\n", cost.count[0].load(),
                cost.count[1].load(), kRounds);
    std::printf(
        "audio thread per period (the rounds' median of their means): %.1f us idle, %.1f us searching\n",
        SpreadOf(idle).median, SpreadOf(during).median);
    std::printf("underruns: %llu idle, %llu during the searches (the device late for %llu of these)\n",
                static_cast<unsigned long long>(underrunsIdle),
                static_cast<unsigned long long>(underrunsDuring),
                static_cast<unsigned long long>(deviceDuring));
    std::printf(
        "period cost change during the search (target within 10%%), underruns (target 0): %+.1f%%, %llu\n",
        SpreadOf(change).median, static_cast<unsigned long long>(underrunsDuring));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    audio::realtime::KeepProcessMemoryMapped(); // as the program does
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s make|walk|fill|audio DIR\n", argv[0]);
        return 2;
    }
    const QString what = QString::fromLocal8Bit(argv[1]);
    const QDir dir(QString::fromLocal8Bit(argv[2]));
    if (what == "make")
        return Make(dir);
    if (what == "walk")
        return Walk(dir);
    if (what == "fill")
        return Fill(dir);
    if (what == "audio")
        return Audio(dir);
    return 2;
}
