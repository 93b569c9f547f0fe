// The music search's benchmarks. Subcommands, each given a work folder:
//   make DIR    writes the tree the others search: 100,000 files in 1,100 folders, 20,000 of them
//               mp3 (half with an ID3v1 trailer), and two mp3 songs for the audio run
//   walk DIR    the search of the tree (walk, trailers, "Registry1.dat") on its threads, warm, against
//               `find DIR -xdev -type f -name '*mp3'` and against that find piped to a python3 loop
//               that reads each file's trailer the same way, in paired rounds (least disturbed and
//               median), wall clock and CPU (every thread of the search, every process of the
//               peers); the peers' start-up is taken out; the search once more with plain system
//               calls, the search on one thread, and the walk alone (one thread)
//   fill DIR    the result list filled with the search's 20,000 rows and painted once
//   audio DIR   the audio thread's cost per period (its own CPU time) while three voices play on a
//               paced output device, idle and while the tree is searched, in turns; the underruns
//   repeat DIR  warm searches of the tree and nothing else, for a profiler
// Each but repeat prints its verdicts on its last line.
#include "audio/engine.h"
#include "audio/realtime.h"
#include "bench/support/paired_runs.h"
#include "bench/support/proc_stats.h"
#include "platform/files/native_path.h"
#include "search/core/music_search.h"
#include "search/panel/result_list.h"
#include "support/audio_fixtures.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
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

// The time one run took: wall clock and CPU (user + system; for a process, itself and every
// process it waited for; for the search, every thread of this process, the walk's threads and
// their rings' kernel workers among them).
struct Cost {
    double wall = 0, cpu = 0;
};

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double Seconds(const timeval& t) {
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

// One run of a shell command line (its output thrown away).
Cost RunShell(const QByteArray& line) {
    const char* argv[] = {"sh", "-c", line.constData(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, "/bin/sh", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage use{};
    if (spawned != 0 || ::wait4(pid, &status, 0, &use) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        std::printf("command failed: %s\n", line.constData());
        return {1e9, 1e9};
    }
    return {Seconds(start), Seconds(use.ru_utime) + Seconds(use.ru_stime)};
}

search::SearchOutcome SearchOnce(const QDir& dir, Cost* cost, std::size_t threads = search::WalkThreads()) {
    const double cpu = ProcessCpuSeconds();
    const auto start = Clock::now();
    search::SearchOutcome outcome = search::RunSearch(Tree(dir), QStringLiteral("mp3"), nullptr, threads);
    search::WriteSearchRecord(outcome, dir.path(), QString());
    *cost = {Seconds(start), ProcessCpuSeconds() - cpu};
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

// Runs of one contender, wall and CPU apart.
struct Runs {
    std::vector<double> wall, cpu;
    void add(const Cost& c) {
        wall.push_back(c.wall);
        cpu.push_back(c.cpu);
    }
};

// A peer's work without its start-up: the start-up (the same command on an empty folder) measured
// in the same rounds and taken out, least disturbed run from least disturbed run, median from
// median.
bench::Spread Without(const std::vector<double>& runs, const std::vector<double>& startUp) {
    const bench::Spread r = bench::SpreadOf(runs), s = bench::SpreadOf(startUp);
    return {r.min - s.min, r.median - s.median};
}

QString Milliseconds(const bench::Spread& seconds) {
    return bench::Describe({seconds.min * 1e3, seconds.median * 1e3}, 1, QStringLiteral(" ms"));
}

void Show(const char* what, const bench::Spread& wall, const bench::Spread& cpu) {
    std::printf("%s: wall %s; CPU %s\n", what, qPrintable(Milliseconds(wall)), qPrintable(Milliseconds(cpu)));
}

int Walk(const QDir& dir) {
    const QString tree = Tree(dir);
    const QString empty = dir.filePath("empty");
    QDir().mkpath(empty);
    QFile script(dir.filePath("trailers.py"));
    if (!script.open(QIODevice::WriteOnly) || script.write(kTrailerScript) < 0)
        return 1;
    script.close();
    const QByteArray python =
        QFile::exists(QStringLiteral("/usr/bin/python3")) ? "/usr/bin/python3" : "python3";
    const auto find = [](const QString& root) {
        return "find '" + files::NativePath(root) + "' -xdev -type f -name '*mp3'";
    };
    const auto piped = [&](const QString& root) {
        return find(root) + " | " + python + " '" + files::NativePath(script.fileName()) + "'";
    };
    const auto walkOnly = [&] {
        const double cpu = ProcessCpuSeconds();
        const auto start = Clock::now();
        std::size_t files = 0;
        search::WalkFolders(
            tree, [](QByteArrayView name) { return search::MatchesSearchType(name, "mp3"); },
            [&files](const QByteArray&, int, const std::vector<QByteArray>& names) {
                files += names.size();
            });
        return files == std::size_t(kArtists * kAlbums * kMp3PerAlbum)
                   ? Cost{Seconds(start), ProcessCpuSeconds() - cpu}
                   : Cost{1e9, 1e9};
    };
    // The same search with the trailers read by four system calls each, as where io_uring cannot
    // be had.
    const auto plainCalls = [&] {
        ::setenv("KELVANE_NO_IO_URING", "1", 1);
        Cost c;
        SearchOnce(dir, &c);
        ::unsetenv("KELVANE_NO_IO_URING");
        return c;
    };
    const double loadBefore = bench::LoadAverage();
    Cost warm;
    const search::SearchOutcome outcome = SearchOnce(dir, &warm); // the cache warmed
    RunShell(piped(tree));
    // Paired rounds: every contender runs once per round, so that the machine's changing load falls
    // on each alike.
    constexpr int kRounds = 9;
    Runs search, single, plain, walk, findAlone, findStart, pipedRun, pipedStart;
    for (int round = 0; round < kRounds; ++round) {
        Cost c;
        SearchOnce(dir, &c);
        search.add(c);
        SearchOnce(dir, &c, 1);
        single.add(c);
        findStart.add(RunShell(find(empty)));
        findAlone.add(RunShell(find(tree)));
        plain.add(plainCalls());
        pipedStart.add(RunShell(piped(empty)));
        pipedRun.add(RunShell(piped(tree)));
        walk.add(walkOnly());
    }
    std::printf("found %lld mp3 files; %d paired rounds; %zu walking threads; load average %.1f before\n",
                static_cast<long long>(outcome.FoundNames.size()), kRounds, search::WalkThreads(),
                loadBefore);
    const bench::Spread oursWall = bench::SpreadOf(search.wall), oursCpu = bench::SpreadOf(search.cpu);
    const bench::Spread findWall = Without(findAlone.wall, findStart.wall),
                        findCpu = Without(findAlone.cpu, findStart.cpu);
    const bench::Spread pipedWall = Without(pipedRun.wall, pipedStart.wall),
                        pipedCpu = Without(pipedRun.cpu, pipedStart.cpu);
    Show("search (walk, trailers, Registry1.dat)", oursWall, oursCpu);
    Show("the same on one thread", bench::SpreadOf(single.wall), bench::SpreadOf(single.cpu));
    Show("the same, four system calls per trailer (KELVANE_NO_IO_URING=1)", bench::SpreadOf(plain.wall),
         bench::SpreadOf(plain.cpu));
    Show("the walk alone", bench::SpreadOf(walk.wall), bench::SpreadOf(walk.cpu));
    Show("find alone, start-up taken out", findWall, findCpu);
    Show("  its start-up (find on an empty folder)", bench::SpreadOf(findStart.wall),
         bench::SpreadOf(findStart.cpu));
    Show("find | python3 trailer reads, start-up taken out", pipedWall, pipedCpu);
    Show("  its start-up (on an empty folder)", bench::SpreadOf(pipedStart.wall),
         bench::SpreadOf(pipedStart.cpu));
    const auto ratios = [](const char* what, const bench::Spread& ours, const bench::Spread& theirs) {
        std::printf("%s: %.2f least disturbed, %.2f median\n", what, ours.min / theirs.min,
                    ours.median / theirs.median);
    };
    ratios("search over find alone, wall", oursWall, findWall);
    ratios("search over find alone, CPU", oursCpu, findCpu);
    ratios("search over find | python3, wall (3x faster: 0.33)", oursWall, pipedWall);
    ratios("search over find | python3, CPU", oursCpu, pipedCpu);
    // The targets are on wall clock (the wait the user sees); the CPU the search spends on its
    // threads stands beside each.
    const auto cpuBeside = [](const bench::Spread& ours, const bench::Spread& theirs) {
        return QStringLiteral(" (CPU beside it: %1)").arg(ours.min / theirs.min, 0, 'f', 2);
    };
    bench::PrintLastLine({bench::Verdict(QStringLiteral("search over find alone, wall"),
                                         oursWall.min / findWall.min, 2, QString(), 2) +
                              cpuBeside(oursCpu, findCpu),
                          bench::Verdict(QStringLiteral("search over find | python3 (3x faster), wall"),
                                         oursWall.min / pipedWall.min, 0.333, QString(), 2) +
                              cpuBeside(oursCpu, pipedCpu)});
    return outcome.FoundNames.size() == kArtists * kAlbums * kMp3PerAlbum ? 0 : 1;
}

// Warm searches and nothing else, for a profiler: the walk with the trailers and the record's write
// timed apart.
int Repeat(const QDir& dir) {
    constexpr int kSearches = 20;
    std::vector<double> walks, records;
    std::size_t found = 0;
    for (int i = 0; i <= kSearches; ++i) {
        const auto start = Clock::now();
        const search::SearchOutcome outcome = search::RunSearch(Tree(dir), QStringLiteral("mp3"));
        const double walked = Seconds(start);
        const auto writing = Clock::now();
        search::WriteSearchRecord(outcome, dir.path(), QString());
        found = outcome.FoundNames.size();
        if (i > 0) { // the first warms the cache
            walks.push_back(walked);
            records.push_back(Seconds(writing));
        }
    }
    std::printf("%d searches: the walk and the trailers %s; Registry1.dat %s\n", kSearches,
                qPrintable(Milliseconds(bench::SpreadOf(walks))),
                qPrintable(Milliseconds(bench::SpreadOf(records))));
    return found == kArtists * kAlbums * kMp3PerAlbum ? 0 : 1;
}

int Fill(const QDir& dir) {
    Cost walk;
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
    const auto fills = [&] {
        std::vector<double> runs;
        for (int i = 0; i < 5; ++i)
            runs.push_back(fill());
        return bench::SpreadOf(runs);
    };
    const bench::Spread unsorted = fills();
    list.setSort(1, Qt::AscendingOrder, true);
    const bench::Spread sorted = fills();
    std::printf("rows: %lld\n", static_cast<long long>(outcome.FoundNames.size()));
    std::printf("filled and painted, sorted by artist: %s\n", qPrintable(Milliseconds(sorted)));
    std::printf("filled and painted, walk order: %s\n", qPrintable(Milliseconds(unsorted)));
    bench::PrintLastLine({bench::Verdict(QStringLiteral("result list of 20,000 rows filled and painted"),
                                         unsorted.min * 1e3, 150, QStringLiteral(" ms"), 1)});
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
            Cost spent;
            SearchOnce(dir, &spent);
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
        bench::SpreadOf(idle).median, bench::SpreadOf(during).median);
    std::printf("underruns: %llu idle, %llu during the searches (the device late for %llu of these)\n",
                static_cast<unsigned long long>(underrunsIdle),
                static_cast<unsigned long long>(underrunsDuring),
                static_cast<unsigned long long>(deviceDuring));
    const double changed = bench::SpreadOf(change).median;
    std::printf("audio thread's period cost change during the search: %+.1f%%\n", changed);
    bench::PrintLastLine(
        {bench::Verdict(QStringLiteral("audio period cost change during the search, either way"),
                        std::abs(changed), 10, QStringLiteral("%"), 1),
         bench::Verdict(QStringLiteral("underruns during the searches"), double(underrunsDuring), 0,
                        QString(), 0)});
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    audio::realtime::KeepProcessMemoryMapped(); // as the program does
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s make|walk|fill|audio|repeat DIR\n", argv[0]);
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
    if (what == "repeat")
        return Repeat(dir);
    if (what == "audio")
        return Audio(dir);
    return 2;
}
