// The worker behind "Add Dir"; see folder_reader.h.
#include "decks/panel/folder_reader.h"

#include "decks/mp3_tag.h"
#include "platform/files/native_path.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

namespace kelvane::decks {

namespace {

// A batch is handed over when it is this long or this old, whichever comes first: the first rows
// show at once, and each batch costs the UI thread a few milliseconds at most.
constexpr qsizetype kBatchRows = 256;
constexpr auto kBatchAge = std::chrono::milliseconds(40);

// Only spaces are trimmed: a tag's other white space is part of its text.
QString TrimSpaces(const QString& text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && text[begin] == QLatin1Char(' '))
        ++begin;
    while (end > begin && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

DeckListRow RowForFile(const QString& path) {
    Mp3TagInfo tag;
    ReadMp3Tag(path, tag);
    return {TrimSpaces(tag.Title), TrimSpaces(tag.Artist), path};
}

FolderReader::FolderReader(QObject* parent) : QObject(parent), worker_([this] { run(); }) {}

FolderReader::~FolderReader() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    worker_.join();
}

void FolderReader::read(int deck, const QString& folder) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({deck, folder});
    }
    wake_.notify_one();
}

void FolderReader::run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_)
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        readFolder(job);
        if (stopping_)
            return;
        QMetaObject::invokeMethod(
            this, [this, deck = job.deck] { emit folderRead(deck); }, Qt::QueuedConnection);
    }
}

void FolderReader::readFolder(const Job& job) {
    using Clock = std::chrono::steady_clock;
    // The whole listing first: it comes in the file system's own order (a hash on most), and the
    // list is by name, in the names' bytes as the music search sorts them.
    struct Song {
        QByteArray native;
        QString name;
    };
    std::vector<Song> songs;
    // By the names' own bytes: a song whose name is not UTF-8 is listed, read and played too.
    std::error_code failed;
    std::filesystem::directory_iterator it(files::FsPath(job.folder), failed);
    for (; !failed && it != std::filesystem::directory_iterator(); it.increment(failed)) {
        if (stopping_)
            return;
        // Files only: a folder named like a song is not a song. Hidden and special files (FIFOs,
        // devices) are left out, and sub-folders are not entered.
        const std::filesystem::path filename = it->path().filename();
        const QString name = files::PathFromFs(filename);
        std::error_code unknown;
        if (name.startsWith(QLatin1Char('.')) || !name.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive) ||
            !it->is_regular_file(unknown))
            continue;
        const std::string& native = filename.native();
        songs.push_back({QByteArray(native.data(), qsizetype(native.size())), name});
    }
    std::sort(songs.begin(), songs.end(), [](const Song& a, const Song& b) { return a.native < b.native; });

    QList<DeckListRow> batch;
    auto started = Clock::now();
    for (const Song& song : songs) {
        if (stopping_)
            return;
        batch.append(RowForFile(job.folder + song.name));
        if (batch.size() >= kBatchRows || Clock::now() - started >= kBatchAge) {
            post(job.deck, std::move(batch));
            batch = {};
            started = Clock::now();
        }
    }
    if (!batch.isEmpty())
        post(job.deck, std::move(batch));
}

void FolderReader::post(int deck, QList<DeckListRow>&& rows) {
    QMetaObject::invokeMethod(
        this, [this, deck, rows = std::move(rows)] { emit rowsRead(deck, rows); }, Qt::QueuedConnection);
}

} // namespace kelvane::decks
