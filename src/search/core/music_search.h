// The drive-wide music search: every file of one type under a folder, in walk order, each with the
// title and artist of its ID3v1 trailer, its folder and its size; the size as the result list shows
// it; and the search record "Registry1.dat".
//
// A file matches when its name ends with the search type, letter case significant and the dot not
// part of the test ("mp3" finds "song.mp3" and "xmp3", not "SONG.MP3"). Names are matched on their
// own bytes. There is no limit on the number of results and sizes are 64-bit.
#pragma once

#include "platform/files/id3v1.h"
#include "search/core/folder_walk.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <sched.h>
#include <vector>

namespace kelvane::search {

// One found file. FolderPath ends with "/" ("/media/stick/Rock/", or "/" for a file in the root);
// the full path is FolderPath followed by the file's name.
struct SearchResult {
    QString Title;
    QString Artist;
    QString FolderPath;
    std::int64_t Size = 0;
};

struct SearchOutcome {
    WalkEnd end = WalkEnd::Done;
    int error = 0;                           // errno when the root failed
    QStringList FoundNames;                  // the file names, in walk order
    std::vector<SearchResult> SearchResults; // entry i describes FoundNames[i]
};

bool MatchesSearchType(QByteArrayView name, QByteArrayView type);

// A title or artist field as the result list shows it: "Unknown" when only spaces are left after
// trimming them (zero bytes are not spaces), else the field as read up to its first zero byte, its
// trailing spaces kept. Windows-1252 text.
QString TagText(QByteArrayView field);
// The title and artist of a trailer read; both "Unknown" without a "TAG" trailer.
void TitleAndArtist(const files::TrailerRead& trailer, QString& title, QString& artist);

// The CPU a search leaves free, asked as the walk goes (the audio thread's, which moves now and
// then); -1 for none.
using CpuToLeave = std::function<int()>;

// While it lives, the calling thread runs off the CPU leave names (asked once, as it is made),
// unless that is the only one it may use; then it gets its CPUs back. Nothing when leave is empty.
class KeptOffCpu {
public:
    explicit KeptOffCpu(const CpuToLeave& leave);
    ~KeptOffCpu();
    KeptOffCpu(const KeptOffCpu&) = delete;
    KeptOffCpu& operator=(const KeptOffCpu&) = delete;

private:
    bool active_ = false;
    cpu_set_t allowed_{};
};

// Walks root for files of the given type (see WalkFolders for the order and what is left out), on
// up to threads threads, none of them on the CPU leave names; the results are the same on any number.
SearchOutcome RunSearch(const QString& root, const QString& type, const std::atomic<bool>* cancel = nullptr,
                        std::size_t threads = WalkThreads(), const CpuToLeave& leave = {});

// The size column: bytes / 1024 / 1024 with two decimals (rounded half to even) in the locale's
// decimal separator, then " MB".
QString SizeText(std::int64_t bytes, const QLocale& locale = QLocale());

// The search record's bytes: each result's full path in walk order, its own bytes, then CR LF. A
// path holding a line break could not be read back as one line and is left out.
QByteArray SearchRecordBytes(const SearchOutcome& outcome);
// Writes "Registry1.dat" beside the program (see files::WriteBesideProgram); the path written, or ""
// with the reason in error.
QString WriteSearchRecord(const SearchOutcome& outcome, const QString& programFolder,
                          const QString& dataFolder, QString* error = nullptr);

} // namespace kelvane::search
