#include "search/core/music_search.h"

#include "platform/files/native_path.h"
#include "platform/files/program_file.h"
#include "platform/files/trailer_batch.h"
#include "platform/files/windows1252.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <deque>
#include <fcntl.h>
#include <iterator>
#include <mutex>
#include <sched.h>
#include <span>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvane::search {

namespace {

const QString kUnknown = QStringLiteral("Unknown");

} // namespace

bool MatchesSearchType(QByteArrayView name, QByteArrayView type) {
    return name.endsWith(type);
}

QString TagText(QByteArrayView field) {
    if (field.isEmpty() || std::all_of(field.begin(), field.end(), [](char c) { return c == ' '; }))
        return kUnknown;
    const qsizetype nul = field.indexOf('\0');
    const QByteArrayView shown = nul < 0 ? field : field.first(nul);
    return files::DecodeWindows1252(shown.data(), static_cast<int>(shown.size()));
}

void TitleAndArtist(const files::TrailerRead& trailer, QString& title, QString& artist) {
    if (!trailer.read || !trailer.block.hasTag()) {
        title = artist = kUnknown;
        return;
    }
    title = TagText(trailer.block.Title());
    artist = TagText(trailer.block.Artist());
}

namespace {

// One folder's found files.
struct FolderResults {
    std::vector<SearchResult> results;
    QStringList names;
};

// One step of a part of the walk: a folder's results, or the place of another part's.
struct Piece {
    static constexpr std::size_t kNone = SIZE_MAX;
    FolderResults found;
    std::size_t part = kNone;
};
using PartPieces = std::deque<Piece>; // growing at its end leaves earlier pieces where they are

// Every part's pieces, by part number, filled from every thread of the walk.
class Parts {
public:
    PartPieces& at(std::size_t part) {
        const std::lock_guard lock(mutex_);
        while (parts_.size() <= part)
            parts_.emplace_back();
        return parts_[part];
    }

    // The results in walk order: part 0's pieces, each part's own where its place is marked. Only
    // once the walk's threads have ended.
    void collect(SearchOutcome& outcome) {
        std::size_t count = 0;
        for (const PartPieces& part : parts_)
            for (const Piece& p : part)
                count += p.found.results.size();
        outcome.SearchResults.reserve(count);
        outcome.FoundNames.reserve(qsizetype(count));
        if (parts_.empty())
            return;
        struct Place {
            PartPieces* part;
            std::size_t next;
        };
        std::vector<Place> way{{&parts_.front(), 0}};
        while (!way.empty()) {
            Place& at = way.back();
            if (at.next == at.part->size()) {
                way.pop_back();
                continue;
            }
            Piece& p = (*at.part)[at.next++];
            if (p.part != Piece::kNone) {
                if (p.part < parts_.size())
                    way.push_back({&parts_[p.part], 0}); // a part left unlisted has no pieces
                continue;
            }
            std::move(p.found.results.begin(), p.found.results.end(),
                      std::back_inserter(outcome.SearchResults));
            outcome.FoundNames.append(p.found.names);
        }
    }

private:
    std::mutex mutex_;
    std::deque<PartPieces> parts_;
};

// A folder whose files wait for their trailers, with a descriptor of its own: the walk closes its
// own once the folder's visit ends. Its piece, already in its place, gets the results.
struct PendingFolder {
    QByteArray path;
    int fd = -1;
    std::vector<QByteArray> names;
    Piece* piece = nullptr;
};

FolderResults ResultsOf(const PendingFolder& folder, std::span<const files::TrailerRead> trailers) {
    FolderResults found;
    const QString folderPath = files::PathFromNative(folder.path);
    found.results.reserve(folder.names.size());
    for (std::size_t i = 0; i < folder.names.size(); ++i) {
        const files::TrailerRead& trailer = trailers[i];
        if (trailer.opened && !trailer.regular)
            continue; // replaced by a FIFO or a device since the listing
        SearchResult result;
        TitleAndArtist(trailer, result.Title, result.Artist);
        result.FolderPath = folderPath;
        if (trailer.regular) {
            result.Size = trailer.size;
        } else {
            // Not ours to read: its size still shows.
            struct stat info {};
            if (::fstatat(folder.fd, folder.names[i].constData(), &info, 0) == 0)
                result.Size = info.st_size;
        }
        found.names.append(files::PathFromNative(folder.names[i]));
        found.results.push_back(std::move(result));
    }
    return found;
}

// Where the search's threads run: the CPUs the caller may use, less the one it is asked to leave
// (the audio thread's). A walk fills the caches of the CPU it runs on with folders' and files'
// kernel structures, and its rings' completions wake its threads there; sharing the audio thread's
// CPU it made each period about half as dear again, on other CPUs nothing measurable.
class CpuPlan {
public:
    explicit CpuPlan(const CpuToLeave& leave) : leave_(leave) {
        if (leave_ && ::sched_getaffinity(0, sizeof allowed_, &allowed_) != 0)
            leave_ = nullptr;
    }
    bool active() const { return bool(leave_); }
    int cpuToLeave() const { return leave_(); }
    const cpu_set_t& allowed() const { return allowed_; }

    // The CPUs allowed less cpu; all of them when cpu is not one (-1) or is the only one.
    cpu_set_t without(int cpu) const {
        cpu_set_t cpus = allowed_;
        if (cpu >= 0 && cpu < CPU_SETSIZE && CPU_ISSET(cpu, &cpus) && CPU_COUNT(&cpus) > 1)
            CPU_CLR(cpu, &cpus);
        return cpus;
    }

private:
    CpuToLeave leave_;
    cpu_set_t allowed_{};
};

// One thread's share of the search: gathers its folders until they hold a batch's worth of files,
// so that the trailers of small folders are read together, through a ring of its own.
class TrailerReader : public WalkSink {
public:
    TrailerReader(Parts& parts, const CpuPlan& plan) : parts_(parts), plan_(plan) { followCpuToLeave(); }
    ~TrailerReader() override { flush(); }

    void startPart(std::size_t part) override { part_ = &parts_.at(part); }

    void partHere(std::size_t part) override { part_->push_back({.part = part}); }

    void visit(const QByteArray& folder, int dirfd, const std::vector<QByteArray>& names) override {
        followCpuToLeave();
        Piece* piece = &part_->emplace_back();
        const int fd = ::fcntl(dirfd, F_DUPFD_CLOEXEC, 0);
        if (fd < 0) {
            // Out of descriptors: this folder is read now, on the walk's own descriptor.
            flush();
            pending_.push_back({folder, dirfd, names, piece});
            readPending();
            pending_.clear();
            return;
        }
        pending_.push_back({folder, fd, names, piece});
        files_ += names.size();
        if (files_ >= files::TrailerBatch::kFiles)
            flush();
    }

private:
    // Moves this thread and its ring's workers off the CPU to leave when that is another than
    // before: the audio thread moves now and then.
    void followCpuToLeave() {
        if (!plan_.active())
            return;
        const int cpu = plan_.cpuToLeave();
        if (cpu == left_)
            return;
        left_ = cpu;
        const cpu_set_t cpus = plan_.without(cpu);
        ::sched_setaffinity(0, sizeof cpus, &cpus);
        batch_.setWorkerCpus(cpus);
    }

    void flush() {
        readPending();
        for (const PendingFolder& f : pending_)
            ::close(f.fd);
        pending_.clear();
        files_ = 0;
    }

    void readPending() {
        batchFiles_.clear();
        for (const PendingFolder& f : pending_)
            for (const QByteArray& name : f.names)
                batchFiles_.push_back({f.fd, &name});
        trailers_.resize(batchFiles_.size());
        batch_.read(batchFiles_, trailers_);
        std::size_t at = 0;
        for (const PendingFolder& f : pending_) {
            f.piece->found = ResultsOf(f, std::span(trailers_).subspan(at, f.names.size()));
            at += f.names.size();
        }
    }

    Parts& parts_;
    const CpuPlan& plan_;
    int left_ = -2; // the CPU this thread was last kept off (-1: none), -2 before the first look
    PartPieces* part_ = nullptr;
    files::TrailerBatch batch_;
    std::vector<PendingFolder> pending_;
    std::size_t files_ = 0;
    std::vector<files::FileInFolder> batchFiles_;
    std::vector<files::TrailerRead> trailers_;
};

} // namespace

KeptOffCpu::KeptOffCpu(const CpuToLeave& leave) {
    const CpuPlan plan(leave);
    if (!plan.active())
        return;
    active_ = true;
    allowed_ = plan.allowed();
    const cpu_set_t cpus = plan.without(plan.cpuToLeave());
    ::sched_setaffinity(0, sizeof cpus, &cpus);
}

KeptOffCpu::~KeptOffCpu() {
    if (active_)
        ::sched_setaffinity(0, sizeof allowed_, &allowed_);
}

SearchOutcome RunSearch(const QString& root, const QString& type, const std::atomic<bool>* cancel,
                        std::size_t threads, const CpuToLeave& leave) {
    SearchOutcome outcome;
    const QByteArray nativeType = files::NativePath(type);
    const FileFilter matches = [&nativeType](QByteArrayView name) {
        return MatchesSearchType(name, nativeType);
    };
    // The results are gathered folder by folder and put together once at the end: growing one large
    // array step by step maps and unmaps memory again and again, and each unmapping stalls every
    // thread of the process, the audio thread among them.
    Parts parts;
    const CpuPlan plan(leave);
    // The caller first, so that the threads it starts begin where it runs; made after the plan,
    // which takes every CPU allowed.
    const KeptOffCpu caller(leave);
    outcome.end = WalkFoldersSplit(
        root, matches, threads, [&parts, &plan] { return std::make_unique<TrailerReader>(parts, plan); },
        cancel, &outcome.error);
    parts.collect(outcome);
    return outcome;
}

QString SizeText(std::int64_t bytes, const QLocale& locale) {
    // Hundredths of a MiB, rounded half to even, in integers: whole MiBs and the rest apart, so that
    // no size overflows.
    constexpr std::uint64_t kMiB = 1024 * 1024;
    const std::uint64_t size = bytes < 0 ? 0 : std::uint64_t(bytes);
    const std::uint64_t scaledRest = (size % kMiB) * 100;
    std::uint64_t hundredths = (size / kMiB) * 100 + scaledRest / kMiB;
    const std::uint64_t rest = scaledRest % kMiB;
    if (2 * rest > kMiB || (2 * rest == kMiB && (hundredths & 1u)))
        ++hundredths;
    // Written into one string: the result list makes one for every row when it orders the column.
    char whole[24];
    const char* wholeEnd = std::to_chars(std::begin(whole), std::end(whole), hundredths / 100).ptr;
    const auto cents = static_cast<unsigned>(hundredths % 100);
    const QString point = locale.decimalPoint();
    QString text;
    text.reserve(qsizetype(wholeEnd - whole) + point.size() + 5);
    text.append(QLatin1StringView(whole, wholeEnd));
    text.append(point);
    text.append(QChar(char16_t(u'0' + cents / 10)));
    text.append(QChar(char16_t(u'0' + cents % 10)));
    text.append(u" MB");
    return text;
}

QByteArray SearchRecordBytes(const SearchOutcome& outcome) {
    QByteArray bytes;
    // A folder's results share its path (one string): it is converted once for them all. The path
    // ends with "/", so its bytes and the name's join as the full path's would.
    const QString* folder = nullptr;
    QByteArray nativeFolder;
    bool folderBreaks = false;
    for (std::size_t i = 0; i < outcome.SearchResults.size(); ++i) {
        const QString& path = outcome.SearchResults[i].FolderPath;
        if (!folder || (path.constData() != folder->constData() && path != *folder)) {
            folder = &path;
            nativeFolder = files::NativePath(path);
            folderBreaks = nativeFolder.contains('\n') || nativeFolder.contains('\r');
            if (bytes.isEmpty())
                bytes.reserve(qsizetype(outcome.SearchResults.size()) * (nativeFolder.size() + 24));
        }
        const QByteArray name = files::NativePath(outcome.FoundNames[qsizetype(i)]);
        if (folderBreaks || name.contains('\n') || name.contains('\r'))
            continue;
        bytes += nativeFolder;
        bytes += name;
        bytes += "\r\n";
    }
    return bytes;
}

QString WriteSearchRecord(const SearchOutcome& outcome, const QString& programFolder,
                          const QString& dataFolder, QString* error) {
    return files::WriteBesideProgram(QStringLiteral("Registry1.dat"), programFolder, dataFolder,
                                     SearchRecordBytes(outcome), error);
}

} // namespace kelvane::search
