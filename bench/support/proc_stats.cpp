// Reading /proc. utime and stime are in clock ticks (sysconf(_SC_CLK_TCK), 100 a second here), so a
// figure over 30 s is good to about 0.03 % of a core.
#include "bench/support/proc_stats.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <unistd.h>

#include <algorithm>
#include <map>

namespace kelvane::bench {

namespace {

// Reads the whole file, or gives an empty array when it cannot be opened (the process or thread
// has ended); every reader below then finds nothing and reports failure.
QByteArray readProcFile(const QString& path) {
    QFile f(path);
    // /proc files report size 0: read until the end.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// /proc/<pid>/stat and /proc/<pid>/task/<tid>/stat: "pid (comm) state ...", the name in parentheses
// may hold spaces and parentheses itself, so the fields are counted from the last ')'.
struct StatLine {
    QString name;
    CpuTimes cpu;
};
// The name lies between the first '(' and the last ')'. What follows ") " is split at single
// spaces, so fields[0] is field 3 (state), and fields[11] and fields[12] are fields 14 and 15.
// Parentheses out of order, or fewer than 13 fields, give nothing.
std::optional<StatLine> parseStat(const QByteArray& text) {
    const qsizetype open = text.indexOf('(');
    const qsizetype close = text.lastIndexOf(')');
    if (open < 0 || close < open)
        return std::nullopt;
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    // After the name: state (field 3) ... utime (14), stime (15).
    if (fields.size() < 13)
        return std::nullopt;
    // Seconds per clock tick, asked of the system once: at 100 ticks a second, a utime of 250
    // becomes 2.5 s.
    static const double tick = 1.0 / double(sysconf(_SC_CLK_TCK));
    StatLine line;
    line.name = QString::fromUtf8(text.mid(open + 1, close - open - 1));
    line.cpu.user = fields[11].toDouble() * tick;
    line.cpu.system = fields[12].toDouble() * tick;
    return line;
}

// The value of "Key:" in a /proc status file, first number only.
long long statusValue(const QByteArray& status, const QByteArray& key) {
    // A line matches only when ':' follows the key at once, so "Rss" never takes "RssAnon:" and
    // "Pss" never takes "Pss_Anon:". "VmRSS:   1234 kB" gives 1234; an absent key or an empty file
    // gives -1.
    for (const QByteArray& line : status.split('\n')) {
        if (line.startsWith(key) && line.size() > key.size() && line[key.size()] == ':')
            return line.mid(key.size() + 1).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

QString procPath(pid_t pid) {
    return QStringLiteral("/proc/") + QString::number(pid);
}

} // namespace

CpuTimes operator-(const CpuTimes& a, const CpuTimes& b) {
    return {a.user - b.user, a.system - b.system};
}

std::optional<CpuTimes> ProcessCpu(pid_t pid) {
    const auto line = parseStat(readProcFile(procPath(pid) + QStringLiteral("/stat")));
    if (!line)
        return std::nullopt;
    return line->cpu;
}

// Lists the task directory and reads each thread's stat and status. A thread whose stat cannot be
// read is left out, and the thread whose tid equals the pid is marked main.
std::vector<ThreadStats> ThreadsOf(pid_t pid) {
    std::vector<ThreadStats> threads;
    const QString taskDir = procPath(pid) + QStringLiteral("/task");
    for (const QString& tid : QDir(taskDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString dir = taskDir + QLatin1Char('/') + tid;
        const auto line = parseStat(readProcFile(dir + QStringLiteral("/stat")));
        if (!line)
            continue; // ended meanwhile
        // A status that cannot be read leaves both switch counts at -1.
        const QByteArray status = readProcFile(dir + QStringLiteral("/status"));
        const auto id = static_cast<pid_t>(tid.toInt());
        threads.push_back({id, line->name, id == pid, line->cpu,
                           statusValue(status, "voluntary_ctxt_switches"),
                           statusValue(status, "nonvoluntary_ctxt_switches")});
    }
    return threads;
}

// Indexes the earlier reading by tid. A thread only in after keeps its full counts, and one only
// in before (ended) is dropped.
std::vector<ThreadStats> ThreadUse(const std::vector<ThreadStats>& before,
                                   const std::vector<ThreadStats>& after) {
    std::map<pid_t, const ThreadStats*> earlier;
    for (const ThreadStats& t : before)
        earlier[t.tid] = &t;
    std::vector<ThreadStats> use;
    for (const ThreadStats& t : after) {
        ThreadStats d = t;
        if (const auto it = earlier.find(t.tid); it != earlier.end()) {
            d.cpu = t.cpu - it->second->cpu;
            d.voluntarySwitches -= it->second->voluntarySwitches;
            d.involuntarySwitches -= it->second->involuntarySwitches;
        }
        use.push_back(d);
    }
    // Most CPU first; at equal CPU, such as idle threads at 0, more wake-ups come first.
    std::sort(use.begin(), use.end(), [](const ThreadStats& a, const ThreadStats& b) {
        return a.cpu.total() > b.cpu.total() ||
               (a.cpu.total() == b.cpu.total() && a.voluntarySwitches > b.voluntarySwitches);
    });
    return use;
}

// share is percent of one core: 0.3 s of CPU over 30 s is 1.00 %. Threads under both thresholds
// are only counted and summed in the closing line. The name is left-aligned in 22 characters.
QString ThreadTable(const std::vector<ThreadStats>& use, double seconds) {
    QString table;
    int quiet = 0;
    for (const ThreadStats& t : use) {
        const double share = 100.0 * t.cpu.total() / seconds;
        const double wakeups = double(t.voluntarySwitches) / seconds;
        if (share < 0.05 && wakeups < 1) {
            ++quiet;
            continue;
        }
        table +=
            QStringLiteral("  %1 %2 % of a core (user %3 s, system %4 s), %5 wake-ups/s, %6 preempted/s\n")
                .arg(t.main ? t.name + QStringLiteral(" (main)") : t.name, -22)
                .arg(share, 6, 'f', 2)
                .arg(t.cpu.user, 0, 'f', 2)
                .arg(t.cpu.system, 0, 'f', 2)
                .arg(wakeups, 0, 'f', 1)
                .arg(double(t.involuntarySwitches) / seconds, 0, 'f', 1);
    }
    if (quiet > 0)
        table += QStringLiteral("  (%1 more threads, each under 0.05 % and 1 wake-up/s)\n").arg(quiet);
    return table;
}

long long ContextSwitches(const std::vector<ThreadStats>& use) {
    long long switches = 0;
    for (const ThreadStats& t : use)
        switches += t.voluntarySwitches + t.involuntarySwitches;
    return switches;
}

// All five keys must be present; a status that could not be read makes each of them -1 and so
// gives nothing.
std::optional<ResidentMemory> MemoryOf(pid_t pid) {
    const QByteArray status = readProcFile(procPath(pid) + QStringLiteral("/status"));
    const ResidentMemory m{statusValue(status, "VmRSS"), statusValue(status, "VmHWM"),
                           statusValue(status, "RssAnon"), statusValue(status, "RssFile"),
                           statusValue(status, "RssShmem")};
    if (m.rssKb < 0 || m.hwmKb < 0 || m.anonKb < 0 || m.fileKb < 0 || m.shmemKb < 0)
        return std::nullopt;
    return m;
}

std::optional<long long> ProportionalSetKb(pid_t pid) {
    // statusValue serves smaps_rollup too, whose lines have the same "Key: number kB" form.
    const long long pss = statusValue(readProcFile(procPath(pid) + QStringLiteral("/smaps_rollup")), "Pss");
    return pss < 0 ? std::nullopt : std::optional(pss);
}

// Takes each maps line's path from its first '/' and counts it when its last component contains
// ".so", so "libc.so.6" counts. A library mapped in several segments is one path in the set.
// Anonymous and bracketed mappings have no '/' and are skipped.
int SharedLibraryCount(pid_t pid) {
    QSet<QByteArray> libraries;
    for (const QByteArray& line : readProcFile(procPath(pid) + QStringLiteral("/maps")).split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash < 0)
            continue;
        const QByteArray path = line.mid(slash).trimmed();
        const QByteArray file = path.mid(path.lastIndexOf('/') + 1);
        if (file.contains(".so"))
            libraries.insert(path);
    }
    return int(libraries.size());
}

double LoadAverage() {
    // The first field of /proc/loadavg is the 1-minute average.
    return readProcFile(QStringLiteral("/proc/loadavg")).split(' ').first().toDouble();
}

} // namespace kelvane::bench
