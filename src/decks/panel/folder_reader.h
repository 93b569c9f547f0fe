// What "Add Dir" adds, found off the UI thread. A folder of thousands of songs means thousands of
// files to open for their tags, which would freeze the window for as long; one worker thread lists
// each folder and reads the tags, and hands the rows back to the UI thread in batches, by name (the
// names' bytes, as the music search orders a folder's files). Folders asked for one after the other
// are read one after the other, so their rows never mix.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace kelvane::decks {

// One item of a deck list: the title and the artist as shown, and the file's full path.
struct DeckListRow {
    QString title;
    QString artist;
    QString path;
};

// The item AddtoList makes for a file: its tag's title and artist (or those of its name), spaces
// trimmed. Reads the file: safe on any thread.
DeckListRow RowForFile(const QString& path);

class FolderReader : public QObject {
    Q_OBJECT
public:
    explicit FolderReader(QObject* parent = nullptr);
    // Stops the worker where it is; rows not yet handed over are dropped.
    ~FolderReader() override;

    // Queues the folder (ending in "/") for the deck: its regular, not hidden files whose names end
    // in ".mp3" in any case, by name: the names' bytes compared as the music search compares them.
    void read(int deck, const QString& folder);

signals:
    // On the UI thread: the next rows of the folder being read for deck.
    void rowsRead(int deck, const QList<DeckListRow>& rows);
    // On the UI thread, after the folder's last rows (also when it could not be listed).
    void folderRead(int deck);

private:
    struct Job {
        int deck;
        QString folder;
    };
    void run();
    void readFolder(const Job& job);
    void post(int deck, QList<DeckListRow>&& rows);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::atomic<bool> stopping_{false};
    std::thread worker_;
};

} // namespace kelvane::decks
