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
//   audio DIR   the audio thread's cost per period (its own CPU time, SCHED_RR where allowed) while
//               three voices play on a paced output device, in paired rounds of five stretches:
//               idle, searching the tree as the program does (off the audio thread's CPU), searching
//               on any CPU, and as many threads as the search walks on kept busy as long without
//               touching a file (spinning, sweeping memory); the underruns. Every CPU is kept from
//               halting throughout by a thread of the lowest policy (SCHED_IDLE) spinning on it,
//               which any other thread displaces at once: a halted CPU makes the next wake-up of
//               the audio thread dearer (on a virtual machine the host runs other work there
//               meanwhile), so without them a period is cheaper beside any busy thread, 25 to 55 %
//               in the least disturbed rounds, and each arm's figure would be where the threads
//               happened to land rather than what they do. The verdict sets the search against the
//               spinning threads; the changes over the others are printed too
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
#include <sched.h>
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

search::SearchOutcome SearchOnce(const QDir& dir, Cost* cost, std::size_t threads = search::WalkThreads(),
                                 const search::CpuToLeave& leave = {}) {
    const double cpu = ProcessCpuSeconds();
    const auto start = Clock::now();
    search::SearchOutcome outcome =
        search::RunSearch(Tree(dir), QStringLiteral("mp3"), nullptr, threads, leave);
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
    // Made on the search's thread in the program, with each column's order.
    const auto results = std::make_shared<const search::ResultTable>(outcome);
    search::ResultList list;
    list.resize(616, 278);
    list.show();
    QApplication::processEvents();
    const auto fill = [&] {
        const auto start = Clock::now();
        list.setResults(results);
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

// What runs beside the audio thread in one stretch of a round: nothing, the search (leaving the
// audio thread's CPU free as the program's does, or on any CPU), or as many threads as the search
// walks on kept busy for as long as it took without touching a file (spinning on registers, or
// sweeping memory of their own).
enum Arm { kIdle, kSpinning, kSweeping, kSearchingAnywhere, kSearching, kArms };
constexpr const char* kArmNames[kArms] = {"idle", "threads spinning", "threads sweeping memory",
                                          "searching on any CPU", "searching"};

std::uint64_t ThreadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::uint64_t(now.tv_sec) * 1'000'000'000u + std::uint64_t(now.tv_nsec);
}

// The audio thread's CPU time per period, kept per arm in arrays made before the device starts:
// from one mixed period to the next (all of the thread's time: the mixing, SDL's own loop, the
// device's wait and the wake-up from it), and of the mixing alone.
struct PeriodCost {
    static constexpr std::size_t kMax = 1 << 15;
    std::atomic<int> arm{-1};
    std::atomic<int> thread{0};
    std::vector<std::uint32_t> whole[kArms], mixing[kArms];
    std::atomic<std::size_t> count[kArms] = {};
    std::uint64_t last = 0, mixFrom = 0; // audio thread only

    PeriodCost() {
        for (int a = 0; a < kArms; ++a) {
            whole[a].resize(kMax);
            mixing[a].resize(kMax);
        }
    }
    void beforeMix() {
        mixFrom = ThreadCpuNs();
        if (thread.load(std::memory_order_relaxed) == 0)
            thread.store(int(::gettid()), std::memory_order_relaxed);
    }
    void onPeriod() {
        const std::uint64_t ns = ThreadCpuNs();
        const int a = arm.load(std::memory_order_relaxed);
        if (last != 0 && a >= 0) {
            const std::size_t i = count[a].load(std::memory_order_relaxed);
            if (i < kMax) {
                whole[a][i] = static_cast<std::uint32_t>(ns - last);
                mixing[a][i] = static_cast<std::uint32_t>(ns - mixFrom);
                count[a].store(i + 1, std::memory_order_release);
            }
        }
        last = ns;
    }
    // The mean of samples [from, to), in microseconds.
    static double Mean(const std::vector<std::uint32_t>& samples, std::size_t from, std::size_t to) {
        if (to <= from)
            return 0;
        double sum = 0;
        for (std::size_t i = from; i < to; ++i)
            sum += samples[i];
        return sum / double(to - from) / 1e3;
    }
};

// WalkThreads() threads kept busy for the given time, registers only or sweeping memory of their
// own (8 MiB each, a cache line a step: far more than a core's caches hold).
void KeepBusy(Arm arm, double seconds, std::vector<std::vector<unsigned char>>& memory) {
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    std::atomic<std::uint64_t> sink{0};
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < search::WalkThreads(); ++t) {
        threads.emplace_back([&, t] {
            std::uint64_t x = t + 1;
            while (Clock::now() < until) {
                if (arm == kSweeping) {
                    for (std::size_t i = 0; i < memory[t].size(); i += 64)
                        memory[t][i] = static_cast<unsigned char>(memory[t][i] + 1);
                } else {
                    for (int i = 0; i < 1 << 16; ++i)
                        x = x * 6364136223846793005u + 1442695040888963407u;
                }
            }
            sink.fetch_add(x, std::memory_order_relaxed);
        });
    }
    for (std::thread& t : threads)
        t.join();
}

// One thread on each CPU the process may use, of the lowest scheduling policy, spinning on registers
// until destroyed: no CPU halts, and any other thread takes the CPU from it at once.
class CpusKeptAwake {
public:
    CpusKeptAwake() {
        cpu_set_t allowed;
        if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
            return;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (!CPU_ISSET(cpu, &allowed))
                continue;
            threads_.emplace_back([this, cpu] {
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(cpu, &one);
                const sched_param lowest{};
                if (sched_setaffinity(0, sizeof one, &one) != 0 ||
                    sched_setscheduler(0, SCHED_IDLE, &lowest) != 0)
                    return; // never spin at an ordinary priority
                awake_.fetch_add(1);
                std::uint64_t x = std::uint64_t(cpu) + 1;
                while (!stop_.load(std::memory_order_relaxed))
                    for (int i = 0; i < 1 << 12; ++i)
                        x = x * 6364136223846793005u + 1442695040888963407u;
                sink_.fetch_add(x, std::memory_order_relaxed);
            });
        }
    }
    ~CpusKeptAwake() {
        stop_ = true;
        for (std::thread& t : threads_)
            t.join();
    }
    CpusKeptAwake(const CpusKeptAwake&) = delete;
    CpusKeptAwake& operator=(const CpusKeptAwake&) = delete;
    int awake() const { return awake_.load(); }
    // The CPU time the threads have taken so far, all together.
    double cpuSeconds() {
        double seconds = 0;
        for (std::thread& t : threads_) {
            clockid_t clock;
            timespec used{};
            if (pthread_getcpuclockid(t.native_handle(), &clock) == 0 && clock_gettime(clock, &used) == 0)
                seconds += double(used.tv_sec) + double(used.tv_nsec) * 1e-9;
        }
        return seconds;
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<int> awake_{0};
    std::atomic<std::uint64_t> sink_{0};
    std::vector<std::thread> threads_;
};

// The middle half of a list: its quarter and three-quarter marks.
std::pair<double, double> MiddleHalf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values[values.size() / 4], values[values.size() * 3 / 4]};
}

int Audio(const QDir& dir) {
    audio::Engine engine(audio::Engine::Options{.openDevice = true});
    PeriodCost cost;
    engine.setMasterListener([&cost](std::span<const float>) { cost.onPeriod(); },
                             [&cost] { cost.beforeMix(); });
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
    std::vector<std::vector<unsigned char>> memory(search::WalkThreads(),
                                                   std::vector<unsigned char>(8u << 20));
    const search::CpuToLeave audioCpu = [&engine] {
        return engine.audioThreadCpu();
    };
    CpusKeptAwake awake;
    Cost searched;
    SearchOnce(dir, &searched); // the cache warmed
    // A stretch of each arm holds this long at least (searches back to back, whole ones), so that
    // it holds enough periods; the busy arms last as long as the searching stretch before them.
    constexpr double kStretch = 0.4;
    double searchStretch = kStretch;
    std::vector<double> searchThreadsBusy; // CPU time (less the keep-awake threads') per wall time
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // the rings fill
    // Paired rounds: an idle stretch, then the two searches and the two busy arms in an order that
    // turns from round to round, so that the machine's changing load and any after-effect of one arm
    // on the next fall on all alike. Each busy arm lasts as long as the search before it; the search
    // runs on a thread of its own, as the panel runs it. A stretch's mean is ruled by the few periods that
    // waited for the device (the wake-up), whose cost has a long tail on a shared machine: the
    // rounds' median changes swing with the other load from run to run, so the figure is the change
    // between the least disturbed round of each arm, the paired rounds' median change beside it. With
    // 30 rounds the two arms that disturb nothing (idle, spinning) came out up to 13 % apart by it;
    // with 90, 6 %. The spinning threads keep the machine at least as busy as the search does (it
    // waits on its rings and its threads now and then); the memory they sweep instead, on any CPU,
    // shows what memory traffic of any kind beside the audio thread costs it, as the search on any
    // CPU does.
    constexpr int kRounds = 90;
    std::vector<double> means[kArms], mixMeans[kArms], overIdle[kArms], overSpinning, overSweeping,
        overAnywhere;
    std::uint64_t underruns[kArms] = {}, deviceLate = 0;
    const double loadBefore = bench::LoadAverage();
    for (int round = 0; round < kRounds; ++round) {
        double roundMean[kArms] = {};
        for (int step = 0; step < kArms; ++step) {
            const Arm arm = step == 0 ? kIdle : Arm(1 + (step - 1 + round) % (kArms - 1));
            const std::size_t from = cost.count[arm];
            const std::uint64_t atStart = engine.underruns(), lateAtStart = engine.deviceUnderruns();
            cost.arm = arm;
            if (arm == kIdle) {
                std::this_thread::sleep_for(std::chrono::duration<double>(kStretch));
            } else if (arm == kSearching || arm == kSearchingAnywhere) {
                const auto start = Clock::now();
                const double cpuFrom = ProcessCpuSeconds() - awake.cpuSeconds();
                std::thread searching([&] {
                    do
                        SearchOnce(dir, &searched, search::WalkThreads(),
                                   arm == kSearching ? audioCpu : nullptr);
                    while (Seconds(start) < kStretch);
                });
                searching.join();
                searchStretch = Seconds(start);
                searchThreadsBusy.push_back((ProcessCpuSeconds() - awake.cpuSeconds() - cpuFrom) /
                                            searchStretch);
            } else {
                KeepBusy(arm, searchStretch, memory);
            }
            cost.arm = -1;
            underruns[arm] += engine.underruns() - atStart;
            if (arm == kSearching)
                deviceLate += engine.deviceUnderruns() - lateAtStart;
            roundMean[arm] = PeriodCost::Mean(cost.whole[arm], from, cost.count[arm]);
            means[arm].push_back(roundMean[arm]);
            mixMeans[arm].push_back(PeriodCost::Mean(cost.mixing[arm], from, cost.count[arm]));
        }
        for (int a = kSpinning; a < kArms; ++a)
            overIdle[a].push_back(100.0 * (roundMean[a] - roundMean[kIdle]) / roundMean[kIdle]);
        const auto over = [&](Arm control) {
            return 100.0 * (roundMean[kSearching] - roundMean[control]) / roundMean[control];
        };
        overSpinning.push_back(over(kSpinning));
        overSweeping.push_back(over(kSweeping));
        overAnywhere.push_back(over(kSearchingAnywhere));
    }
    const int policy = sched_getscheduler(cost.thread.load());
    engine.stopDevice();
    std::printf(
        "%d paired rounds of %.0f ms stretches, %zu busy threads as the search walks on %zu "
        "(the search keeps %.1f busy, the median of its stretches), a search %.0f ms; %d CPUs kept from "
        "halting; audio thread %s; load average %.1f before\n",
        kRounds, searchStretch * 1e3, search::WalkThreads(), search::WalkThreads(),
        bench::SpreadOf(searchThreadsBusy).median, searched.wall * 1e3, awake.awake(),
        (policy & ~SCHED_RESET_ON_FORK) == SCHED_RR     ? "SCHED_RR"
        : (policy & ~SCHED_RESET_ON_FORK) == SCHED_FIFO ? "SCHED_FIFO"
                                                        : "not real-time",
        loadBefore);
    std::printf("audio thread's CPU time per period (the rounds' means: least, median), of which mixing:\n");
    for (int a = 0; a < kArms; ++a) {
        std::printf("  %-24s %s; mixing %s; %zu periods, %llu underruns\n", kArmNames[a],
                    qPrintable(bench::Describe(bench::SpreadOf(means[a]), 1, QStringLiteral(" us"))),
                    qPrintable(bench::Describe(bench::SpreadOf(mixMeans[a]), 1, QStringLiteral(" us"))),
                    cost.count[a].load(), static_cast<unsigned long long>(underruns[a]));
    }
    // One arm against another: the least disturbed rounds' change, the paired rounds' median change
    // with their middle half, and the least disturbed change of the mixing alone.
    const auto least = [](const std::vector<double>* of, Arm arm, Arm control) {
        return 100.0 * (bench::SpreadOf(of[arm]).min / bench::SpreadOf(of[control]).min - 1);
    };
    const auto change = [&](Arm arm, Arm control, const std::vector<double>& paired) {
        const auto [low, high] = MiddleHalf(paired);
        std::printf(
            "%s over %s: least disturbed %+.1f%%, paired rounds' median %+.1f%% (middle half %+.1f%% to "
            "%+.1f%%); the mixing alone %+.1f%%\n",
            kArmNames[arm], kArmNames[control], least(means, arm, control), bench::SpreadOf(paired).median,
            low, high, least(mixMeans, arm, control));
    };
    change(kSpinning, kIdle, overIdle[kSpinning]);
    change(kSweeping, kIdle, overIdle[kSweeping]);
    change(kSearching, kIdle, overIdle[kSearching]);
    change(kSearchingAnywhere, kIdle, overIdle[kSearchingAnywhere]);
    change(kSearching, kSearchingAnywhere, overAnywhere);
    change(kSearching, kSweeping, overSweeping);
    change(kSearching, kSpinning, overSpinning);
    std::printf("underruns during the searches: %llu (the device late for %llu of these)\n",
                static_cast<unsigned long long>(underruns[kSearching]),
                static_cast<unsigned long long>(deviceLate));
    bench::PrintLastLine(
        {bench::Verdict(QStringLiteral("audio period cost change during the search over as many threads "
                                       "spinning (least disturbed rounds), either way"),
                        std::abs(least(means, kSearching, kSpinning)), 10, QStringLiteral("%"), 1),
         bench::Verdict(QStringLiteral("underruns during the searches"), double(underruns[kSearching]), 0,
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
