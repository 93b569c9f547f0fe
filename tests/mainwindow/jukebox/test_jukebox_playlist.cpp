// The playlist buttons: LOAD and SAVE through the song-list dialogs (answered by the test), CLEAR,
// DELETE ITEM and ADD.
#include "jukebox_fixture.h"
#include "support/file_dialog.h"
#include "support/full_disk.h"

#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace kelvane::testing {
namespace {

// Reads the whole file, or gives an empty array when it cannot be opened, so a missing file and an
// empty one look alike here; callers that must tell them apart check that the file exists first.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The entries hold a comma and double quotes, the characters the list format has to quote or
// escape, so getting them back unchanged shows both are kept.
TEST_F(JukeboxTest, SaveThenLoadAppendsTheSameEntriesAgain) {
    const QStringList entries = {"/music/a, b.mp3", "/music/say \"hi\".mp3", "/music/plain.mp3"};
    addSongs(entries);
    saveAnswer = dir.filePath("list.Klvn");
    panel->Command27->click(); // SAVE
    // SAVE writes on its own thread, so FinishSave is called before anything depends on the
    // written file.
    panel->FinishSave();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].filter, "Kelvane list Files|*.Klvn");
    EXPECT_EQ(requests[0].defaultSuffix, "KLVN");
    EXPECT_TRUE(requests[0].confirmOverwrite);
    EXPECT_TRUE(boxes.shown().isEmpty());

    openAnswer = saveAnswer;
    panel->Command26->click(); // LOAD
    panel->Command26->click(); // twice: appended again
    // One save request and two open requests, kept in the order the dialogs were asked.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].title, "Load KLVN list.");
    EXPECT_EQ(requests[1].filter, "Kelvane list Files|*.Klvn");
    EXPECT_FALSE(requests[1].confirmOverwrite);
    // LOAD appends without clearing: the three entries already present plus two loads of the same
    // three give nine.
    EXPECT_EQ(panel->entries(), entries + entries + entries);
    EXPECT_TRUE(boxes.shown().isEmpty());

    // SAVE keeps the title the last LOAD gave the dialog.
    panel->Command27->click();
    EXPECT_EQ(requests.back().title, "Load KLVN list.");
}

TEST_F(JukeboxTest, SaveOfAnEmptyPlaylistWritesAnEmptyFile) {
    saveAnswer = dir.filePath("empty.Klvn");
    panel->Command27->click();
    panel->FinishSave();
    ASSERT_TRUE(QFile::exists(saveAnswer));
    // The file must exist, because ReadAll also gives an empty array for a file it cannot open.
    EXPECT_TRUE(ReadAll(saveAnswer).isEmpty());
}

// openAnswer and saveAnswer are left empty from SetUp, so both dialogs answer as if cancelled:
// each is asked once, and nothing is loaded, written or shown.
TEST_F(JukeboxTest, CancelledDialogsChangeNothing) {
    addSongs({"/music/a.mp3"});
    panel->Command26->click();
    panel->Command27->click();
    EXPECT_EQ(requests.size(), 2u);
    EXPECT_EQ(panel->entries(), QStringList{"/music/a.mp3"});
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(JukeboxTest, LoadOfAFileThatCannotBeReadSaysFileNotFound) {
    addSongs({"/music/a.mp3"});
    openAnswer = dir.filePath("missing.Klvn");
    panel->Command26->click();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, "File Not Found");
    EXPECT_EQ(boxes.shown()[0].title, "Error");
    EXPECT_EQ(panel->entries(), QStringList{"/music/a.mp3"});
}

// What is not a song list file is refused at once (a FIFO would block the window for good), with
// the reason; the playlist keeps what it had.
TEST_F(JukeboxTest, LoadOfWhatIsNoRegularFileSaysWhy) {
    // Three paths that cannot be read as a list: a FIFO, a folder, and two symbolic links that
    // point at each other, so resolving either one fails with the system's loop error, whose text
    // becomes the reason.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe.Klvn")).constData(), 0644), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.Klvn"));
    ASSERT_EQ(::symlink("b.Klvn", QFile::encodeName(dir.filePath("a.Klvn")).constData()), 0);
    ASSERT_EQ(::symlink("a.Klvn", QFile::encodeName(dir.filePath("b.Klvn")).constData()), 0);
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {{"pipe.Klvn", "it is not a regular file"},
                 {"folder.Klvn", "it is not a regular file"},
                 {"a.Klvn", "Too many levels of symbolic links"}};
    addSongs({"/music/a.mp3"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case so that every case shows exactly one box of its own.
        boxes.clearShown();
        openAnswer = dir.filePath(QLatin1String(c.name));
        panel->Command26->click();
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text,
                  QStringLiteral("The song list \"%1\" could not be loaded: %2.").arg(openAnswer, c.reason));
        EXPECT_EQ(boxes.shown()[0].title, "Error");
        EXPECT_EQ(panel->entries(), QStringList{"/music/a.mp3"});
    }
}

// A long list with an entry selected: every entry appended at once, the selection kept.
TEST_F(JukeboxTest, LoadOfTwentyThousandEntriesKeepsTheSelectedEntry) {
    addSongs({"/music/first.mp3", "/music/second.mp3"});
    panel->Playlist->setListIndex(1);
    QByteArray text;
    // Lines end in CR alone; with the two entries already present the count is 20002, and the last
    // index, 20001, holds song 19999.
    for (int i = 0; i < 20000; ++i)
        text += "\"/music/song " + QByteArray::number(i) + ".mp3\"\r"; // CR line ends
    openAnswer = dir.filePath("long.Klvn");
    {
        QFile file(openAnswer);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    panel->Command26->click();
    EXPECT_TRUE(boxes.shown().isEmpty());
    ASSERT_EQ(panel->Playlist->ListCount(), 20002);
    EXPECT_EQ(panel->Playlist->List(20001), "/music/song 19999.mp3");
    // The selection is checked both in the list's own index and in the view's current row, since
    // the two could disagree after a bulk append.
    EXPECT_EQ(panel->Playlist->ListIndex(), 1);
    EXPECT_EQ(panel->Playlist->view()->currentIndex().row(), 1);
}

// SAVE writes on its own thread: the window goes on at once, the failure is said when the write has
// ended, through the event loop, and a LOAD right after reads what was saved.
TEST_F(JukeboxTest, SaveWritesInTheBackgroundAndSaysAFailureWhenDone) {
    // The second entry holds a line break, which a list file cannot store, so this save must fail
    // on the writing thread.
    addSongs({"/music/a.mp3", "/music/b\nc.mp3"});
    saveAnswer = dir.filePath("bad.Klvn");
    panel->Command27->click();
    EXPECT_TRUE(boxes.shown().isEmpty()); // not yet: the window went on
    // qWaitFor runs the event loop for up to ten seconds, which is how the failure report from the
    // writing thread reaches the message boxes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.shown().isEmpty(); }, 10000));
    EXPECT_EQ(boxes.shown().size(), 1);
    EXPECT_TRUE(boxes.shown()[0].text.contains("line break")) << boxes.shown()[0].text.toStdString();

    boxes.clearShown();
    // Removing index 1 leaves only a.mp3; loading it back right after the SAVE appends it, giving
    // two entries, and that proves LOAD read the finished file.
    panel->Playlist->RemoveItem(1);
    saveAnswer = openAnswer = dir.filePath("good.Klvn");
    panel->Command27->click();
    panel->Command26->click(); // LOAD at once
    EXPECT_EQ(panel->entries(), (QStringList{"/music/a.mp3", "/music/a.mp3"}));
    // Running the event loop lets the good save's own report arrive; it must add no box.
    QTest::qWait(50); // the write's own report comes and finds nothing left to say
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(JukeboxTest, SaveOnAFullDiskSaysNoSpaceIsLeft) {
    addSongs({"/music/a.mp3"});
    saveAnswer = dir.filePath("full.Klvn");
    {
        // The save is started and finished while the FullDisk object is alive, so the write meets
        // the full disk before the disk is freed.
        testing::FullDisk full;
        panel->Command27->click();
        panel->FinishSave();
    }
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text,
              QStringLiteral("The song list could not be saved to \"%1\": No space left on device.")
                  .arg(saveAnswer));
    // A failed save leaves no partial file under the chosen name.
    EXPECT_FALSE(QFile::exists(saveAnswer));
}

TEST_F(JukeboxTest, LoadSplitsAnUnquotedPathAtItsComma) {
    openAnswer = dir.filePath("hand.Klvn");
    {
        QFile file(openAnswer);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("/music/one, two.mp3\r\n\"/music/three, four.mp3\"\r\n");
    }
    panel->Command26->click();
    // The unquoted line is split at its comma into two entries, while the quoted line stays whole;
    // CRLF ends both lines.
    EXPECT_EQ(panel->entries(), (QStringList{"/music/one", "two.mp3", "/music/three, four.mp3"}));
}

// A SAVE that cannot be done says which file and why, and leaves what was there whole.
TEST_F(JukeboxTest, SaveFailuresAreReportedAndLoseNothing) {
    struct Row {
        const char* what;
        QStringList entries;
        QString target;
        QString reasonPart;
    };
    const QString existing = dir.filePath("kept.Klvn");
    const Row rows[] = {
        {"line break", {"/music/a.mp3", "/music/two\nlines.mp3"}, existing, "line break"},
        {"no such folder", {"/music/a.mp3"}, dir.filePath("no/such/folder/x.Klvn"), QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // SetUp is run again for each row, giving a fresh panel, and kept.Klvn is rewritten, so
        // the check below sees only what this row's failed save left.
        SetUp();
        {
            QFile file(existing);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("\"/old/entry.mp3\"\r\n");
        }
        addSongs(row.entries);
        saveAnswer = row.target;
        panel->Command27->click();
        panel->FinishSave();
        ASSERT_EQ(boxes.shown().size(), 1);
        const auto& box = boxes.shown()[0];
        EXPECT_EQ(box.title, "Error");
        EXPECT_EQ(box.icon, forms::MsgIcon::Exclamation);
        EXPECT_TRUE(box.text.contains(row.target)) << box.text.toStdString();
        // The missing-folder row checks only the path, because the wording of the system's reason
        // is not fixed.
        if (!row.reasonPart.isEmpty()) {
            EXPECT_TRUE(box.text.contains(row.reasonPart)) << box.text.toStdString();
        }
        EXPECT_EQ(ReadAll(existing), "\"/old/entry.mp3\"\r\n");
        EXPECT_EQ(panel->entries(), row.entries);
    }
}

TEST_F(JukeboxTest, DeleteItemRemovesTheSelectedEntryOrSaysNoneIsSelected) {
    const QString a = song("a.wav");
    addSongs({a, "/music/b.mp3", "/music/c.mp3"});
    doubleClick(0);
    // Song 0 plays but nothing is selected, so DELETE ITEM must refuse with exactly one box and
    // keep all three entries.
    panel->Playlist->setListIndex(-1);
    panel->Command29->click();
    EXPECT_EQ(boxes.shownTexts(), QStringList{"No file selected"});
    EXPECT_EQ(boxes.shown()[0].icon, forms::MsgIcon::Exclamation);
    EXPECT_EQ(boxes.shown()[0].title, "Error");
    EXPECT_EQ(panel->entries().size(), 3);

    panel->Playlist->setListIndex(1);
    panel->Command29->click();
    EXPECT_EQ(panel->entries(), (QStringList{a, "/music/c.mp3"}));
    // Deleting clears both the selection and SongTitle, while the playing song goes on (play state
    // 3).
    EXPECT_EQ(panel->Playlist->ListIndex(), -1);
    EXPECT_EQ(panel->SongTitle, "");
    EXPECT_EQ(media.playState(), 3); // the player is not touched
    EXPECT_EQ(boxes.shown().size(), 1);
}

TEST_F(JukeboxTest, ClearEmptiesThePlaylistWhileTheSongPlaysOn) {
    const QString a = song("a.wav");
    addSongs({a, "/music/b.mp3"});
    doubleClick(0);
    // CLEAR empties the list and SongTitle but leaves the song playing.
    panel->Command28->click();
    EXPECT_EQ(panel->Playlist->ListCount(), 0);
    EXPECT_EQ(panel->SongTitle, "");
    EXPECT_EQ(media.playState(), 3);
    // Timer14 fills SongTitle again from the song that is still playing, even though the list is
    // now empty.
    panel->Timer14.fire();
    EXPECT_EQ(panel->SongTitle, a);
}

TEST_F(JukeboxTest, AddShowsTheFileBrowser) {
    panel->Command25->click();
    EXPECT_EQ(browserShown, 1);
}

} // namespace
} // namespace kelvane::testing

namespace kelvane::testing {
namespace {

// Qt's own dialog lists a song list whatever the case of its extension, and only song lists.
TEST(SongListDialog, ListsEverySpellingOfTheExtension) {
    // Three spellings of the extension, another extension, and a name that only contains ".Klvn"
    // before a further suffix.
    QTemporaryDir folder;
    for (const char* name : {"a.Klvn", "b.KLVN", "c.klvn", "d.txt", "e.Klvn.bak"}) {
        QFile file(folder.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const auto dialog = mainwindow::MakeSongListDialog(
        nullptr, {QStringLiteral("Load KLVN list."), QStringLiteral("Kelvane list Files|*.Klvn"), {}, false},
        false);
    EXPECT_EQ(dialog->windowTitle(), "Load KLVN list.");
    // ShowListed, from the test support code, shows the dialog in the folder; the test stops here
    // if it fails.
    ASSERT_TRUE(kelvane::testing::ShowListed(*dialog, folder.path()));
    auto* model = dialog->findChild<QFileSystemModel*>();
    const QModelIndex root = model->index(folder.path());
    QStringList listed;
    for (int i = 0; i < model->rowCount(root); ++i) {
        const QModelIndex index = model->index(i, 0, root);
        // Entries the filter turns away are either left out or disabled.
        if (model->flags(index) & Qt::ItemIsEnabled)
            listed << model->fileName(index);
    }
    listed.sort();
    // The filter matches only names that end in the extension, in any case, so d.txt and
    // e.Klvn.bak are left out.
    EXPECT_EQ(listed, (QStringList{"a.Klvn", "b.KLVN", "c.klvn"}));
    dialog->hide();
}

} // namespace
} // namespace kelvane::testing
