// The deck panel through the real deck engine and deck library, with voices that report the
// positions and lengths a test sets: the readouts timer (fired by the test), the transport buttons,
// the lists and their dialogs, the position bar and "DJ MIX".
#include "panel_fixture.h"

#include "platform/files/native_path.h"
#include "search/core/folder_walk.h"

#include <QFile>
#include <QFileDialog>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <random>
#include <sys/stat.h>

using namespace kelvane;
using namespace kelvane::testing;

namespace {

// An empty file: the library's stand-in voices open any file that exists.
QString Touch(const QTemporaryDir& dir, const QString& name) {
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
    return file.fileName();
}

QStringList Paths(const QTreeWidget* list) {
    QStringList paths;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        paths << list->topLevelItem(i)->data(0, Qt::UserRole).toString();
    return paths;
}

class DeckPanelTest : public PanelTest {
protected:
    // Adds a song to deck d, selects it, presses "Play" and gives its stream the length.
    fakes::FakeVoice& playSong(int d, const QString& name, double length) {
        const QString path = Touch(songs_, name);
        panel_->AddtoList(d, path);
        select(d, panel_->List1(d)->topLevelItemCount());
        panel_->cmdPlay1(d)->click();
        fakes::FakeVoice* voice = voiceOf(path);
        EXPECT_NE(voice, nullptr);
        voice->lengthSeconds = length;
        return *voice;
    }
    QTemporaryDir songs_;
};

TEST_F(DeckPanelTest, ReadoutsOfA180SecondTrackStartAutoDjAt170AndStopAt178) {
    panel_->CAutoDJ()->setChecked(true);
    fakes::FakeVoice& voice = playSong(1, QStringLiteral("Band - Long Song.mp3"), 180.0);
    ASSERT_EQ(record(1).State, 1);
    struct Row {
        double pos;
        const char* time;
        int slider;
        int handOvers;
        bool started;
        int state;
    };
    const Row rows[] = {
        {0, "00:00", 0, 0, false, 1},    {90, "01:30", 50, 0, false, 1}, {169, "02:49", 94, 0, false, 1},
        {170, "02:50", 94, 1, true, 1},  {171, "02:51", 95, 1, true, 1}, {177, "02:57", 98, 1, true, 1},
        {178, "02:58", 99, 1, false, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pos);
        voice.seek(row.pos);
        ASSERT_TRUE(panel_->Timer150().fire());
        EXPECT_EQ(panel_->LTiempo(1)->text(), QLatin1String(row.time));
        EXPECT_EQ(panel_->SPos(1)->value(), row.slider);
        EXPECT_EQ(nextSong_.size(), row.handOvers);
        EXPECT_EQ(panel_->AutoDjStarted, row.started);
        EXPECT_EQ(record(1).State, row.state);
    }
    EXPECT_EQ(nextSong_, QList<int>{1});
    // A stopped deck's readouts keep their last values.
    voice.seek(20);
    panel_->Timer150().fire();
    EXPECT_EQ(panel_->LTiempo(1)->text(), QLatin1String("02:58"));
}

TEST_F(DeckPanelTest, TheReadoutsTimerRestsWhileNoDeckPlays) {
    panel_->Timer150().fire();
    EXPECT_TRUE(panel_->Timer150().resting()) << "no deck playing: its ticks would do nothing";
    EXPECT_TRUE(panel_->Timer150().Enabled());
    fakes::FakeVoice& voice = playSong(2, QStringLiteral("Band - Song.mp3"), 200.0);
    EXPECT_FALSE(panel_->Timer150().resting()) << "a deck that starts playing wakes it";
    voice.seek(90);
    panel_->Timer150().fire();
    EXPECT_EQ(panel_->LTiempo(2)->text(), QLatin1String("01:30"));
    EXPECT_FALSE(panel_->Timer150().resting());
    panel_->cmdPause1(2)->click();
    panel_->Timer150().fire();
    EXPECT_TRUE(panel_->Timer150().resting());
    panel_->cmdPlay1(2)->click(); // resumes the paused deck
    ASSERT_EQ(record(2).State, 1);
    EXPECT_FALSE(panel_->Timer150().resting());
}

TEST_F(DeckPanelTest, ReadoutsRoundHalvesToEvenAndKeepTheBarWithin0To100) {
    fakes::FakeVoice& voice = playSong(1, QStringLiteral("Band - Song.mp3"), 200.0);
    struct Row {
        double pos, len;
        const char* time;
        int slider;
    };
    const Row rows[] = {
        {1, 200, "00:01", 0},       // 0.5 -> 0
        {3, 200, "00:03", 2},       // 1.5 -> 2
        {5, 200, "00:05", 2},       // 2.5 -> 2
        {7, 200, "00:07", 4},       // 3.5 -> 4
        {58.5, 200, "00:58", 29},   // the position itself rounds to 58
        {59.5, 200, "01:00", 30},   // and 59.5 to 60
        {6000, 7200, "100:00", 83}, // minutes are not capped at two digits
        {250, 180, "04:10", 100},   // past the end: the bar stays at 100 (and the deck stops)
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pos);
        voice.lengthSeconds = row.len;
        voice.seek(row.pos);
        panel_->Timer150().fire();
        EXPECT_EQ(panel_->LTiempo(1)->text(), QLatin1String(row.time));
        EXPECT_EQ(panel_->SPos(1)->value(), row.slider);
    }
    EXPECT_EQ(record(1).State, 2);
}

TEST_F(DeckPanelTest, AFailedReadOnOneDeckNeverTakesTheOtherDecksValues) {
    fakes::FakeVoice& voice = playSong(1, QStringLiteral("Band - Song.mp3"), 180.0);
    voice.seek(170);
    // Deck 2 has no stream but is marked playing: every read on it fails.
    engine_.ResumeDeck(2);
    ASSERT_EQ(record(2).State, 1);
    panel_->Timer150().fire();
    EXPECT_EQ(panel_->SPos(1)->value(), 94);
    EXPECT_EQ(panel_->SPos(2)->value(), 0);
    EXPECT_EQ(panel_->LTiempo(2)->text(), QLatin1String("00:00"));
    // Length 0, position 0: the end step stops it at once; deck 1 plays on.
    EXPECT_EQ(record(2).State, 2);
    EXPECT_EQ(record(1).State, 1);
}

TEST_F(DeckPanelTest, ATrackWhoseLengthIsNotKnownYetIsNeitherHandedOverNorStopped) {
    panel_->CAutoDJ()->setChecked(true);
    fakes::FakeVoice& voice = playSong(1, QStringLiteral("Band - Song.mp3"), 0.0);
    panel_->Timer150().fire();
    EXPECT_EQ(record(1).State, 1);
    EXPECT_TRUE(nextSong_.isEmpty());
    EXPECT_FALSE(panel_->AutoDjStarted);
    // Once counted, the length rules again.
    voice.lengthSeconds = 180;
    voice.seek(178);
    panel_->Timer150().fire();
    EXPECT_EQ(nextSong_, QList<int>{1});
    EXPECT_EQ(record(1).State, 2);
}

TEST_F(DeckPanelTest, ATrackShorterThanHalfASecondIsHandedOverAndStoppedAtOnce) {
    panel_->CAutoDJ()->setChecked(true);
    playSong(1, QStringLiteral("Band - Blip.mp3"), 0.3);
    panel_->Timer150().fire();
    EXPECT_EQ(panel_->LTiempo(1)->text(), QLatin1String("00:00"));
    EXPECT_EQ(panel_->SPos(1)->value(), 0);
    EXPECT_EQ(nextSong_, QList<int>{1});
    EXPECT_EQ(record(1).State, 2);
    EXPECT_FALSE(panel_->AutoDjStarted);
}

TEST_F(DeckPanelTest, WithAutoDjOffATrackEndHandsNothingOver) {
    fakes::FakeVoice& voice = playSong(1, QStringLiteral("Band - Song.mp3"), 100.0);
    voice.seek(95);
    panel_->Timer150().fire();
    EXPECT_EQ(record(1).State, 1);
    voice.seek(99);
    panel_->Timer150().fire();
    EXPECT_EQ(record(1).State, 2);
    EXPECT_TRUE(nextSong_.isEmpty());
    EXPECT_FALSE(panel_->AutoDjStarted);
}

TEST_F(DeckPanelTest, AutoDjTakesADeckWhosePositionCannotBeReadAsAtItsEnd) {
    panel_->CAutoDJ()->setChecked(true);
    // Deck 2 has no stream but is marked playing: its position and length reads fail.
    engine_.ResumeDeck(2);
    ASSERT_EQ(engine_.DeckPosition(2), -1);
    panel_->Timer150().fire();
    EXPECT_EQ(nextSong_, QList<int>{2});
    EXPECT_EQ(record(2).State, 2);
    EXPECT_FALSE(panel_->AutoDjStarted);
}

TEST_F(DeckPanelTest, OneAutoDjHandOverAtATimeForBothDecks) {
    panel_->CAutoDJ()->setChecked(true);
    fakes::FakeVoice& one = playSong(1, QStringLiteral("A - Short.mp3"), 8.0);
    playSong(2, QStringLiteral("B - Short.mp3"), 8.0);
    // Both within ten seconds of their end on their first tick: only deck 1 hands over.
    panel_->Timer150().fire();
    EXPECT_EQ(nextSong_, QList<int>{1});
    // Deck 1 stops at its end, which lets deck 2 hand over in the same tick.
    one.seek(6);
    panel_->Timer150().fire();
    EXPECT_EQ(record(1).State, 2);
    EXPECT_EQ(nextSong_, (QList<int>{1, 2}));
    EXPECT_TRUE(panel_->AutoDjStarted);
}

TEST_F(DeckPanelTest, PlayByDeckState) {
    const QString first = Touch(songs_, QStringLiteral("Band - First.mp3"));
    const QString second = Touch(songs_, QStringLiteral("Band - Second.mp3"));
    panel_->AddtoList(1, first);
    panel_->AddtoList(1, second);

    // Never loaded, nothing selected: nothing to play, but the jukebox is still paused.
    panel_->cmdPlay1(1)->click();
    EXPECT_EQ(record(1).State, 0);
    EXPECT_EQ(record(1).Handle, 0u);
    EXPECT_EQ(media_.calls, QStringList{QStringLiteral("pause")});

    // Never loaded, an item selected: it plays (nothing to resume).
    select(1, 2);
    panel_->cmdPlay1(1)->click();
    EXPECT_EQ(record(1).State, 1);
    EXPECT_EQ(record(1).CurrentItem, 2);
    EXPECT_EQ(panel_->LSong(1)->text(), QLatin1String("Song: Second"));
    EXPECT_EQ(panel_->LArtist(1)->text(), QLatin1String("Artist: Band"));
    EXPECT_EQ(media_.calls.size(), 2);
    fakes::FakeVoice* voice = voiceOf(second);
    ASSERT_NE(voice, nullptr);
    voice->lengthSeconds = 180;

    // Playing: starts again from 0 seconds.
    voice->seek(90);
    panel_->cmdPlay1(1)->click();
    EXPECT_DOUBLE_EQ(voice->position(), 0.0);
    EXPECT_EQ(record(1).State, 1);

    // Paused: resumes where it was.
    voice->seek(40);
    panel_->cmdPause1(1)->click();
    EXPECT_EQ(record(1).State, 0);
    panel_->cmdPlay1(1)->click();
    EXPECT_EQ(record(1).State, 1);
    EXPECT_DOUBLE_EQ(voice->position(), 40.0);

    // Stopped: back at 0, readouts kept; "Play" loads whatever is selected then.
    panel_->Timer150().fire();
    panel_->cmdStop1(1)->click();
    EXPECT_EQ(record(1).State, 2);
    EXPECT_DOUBLE_EQ(voice->position(), 0.0);
    EXPECT_EQ(panel_->LTiempo(1)->text(), QLatin1String("00:40"));
    select(1, 1);
    panel_->cmdPlay1(1)->click();
    EXPECT_EQ(record(1).CurrentItem, 1);
    EXPECT_EQ(panel_->LSong(1)->text(), QLatin1String("Song: First"));
    EXPECT_EQ(record(1).State, 1);

    // Stopped with nothing selected: nothing plays.
    panel_->cmdStop1(1)->click();
    panel_->List1(1)->clearSelection();
    panel_->cmdPlay1(1)->click();
    EXPECT_EQ(record(1).State, 2);
    EXPECT_EQ(media_.calls.size(), 6);
}

TEST_F(DeckPanelTest, ThePositionBarSeeksOnTheUsersClickNeverOnTheTimersValue) {
    fakes::FakeVoice& voice = playSong(1, QStringLiteral("Band - Song.mp3"), 180.0);
    voice.seek(91);
    panel_->Timer150().fire();
    EXPECT_EQ(panel_->SPos(1)->value(), 51);
    // A seek to 51 % would have moved it to 92 s.
    EXPECT_DOUBLE_EQ(voice.position(), 91.0);

    decks::PositionBar* bar = panel_->SPos(1);
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() * 9 / 10, bar->height() / 2));
    const int value = bar->value();
    EXPECT_GT(value, 51);
    EXPECT_DOUBLE_EQ(voice.position(), std::nearbyint(value * 180.0 / 100.0));

    // While the user holds the handle the timer leaves the bar alone; letting go seeks.
    const QPoint handle(bar->width() * value / 100, bar->height() / 2);
    QTest::mousePress(bar, Qt::LeftButton, {}, handle);
    ASSERT_TRUE(bar->isSliderDown());
    voice.seek(10);
    panel_->Timer150().fire();
    EXPECT_EQ(bar->value(), value);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, handle);
    EXPECT_DOUBLE_EQ(voice.position(), std::nearbyint(bar->value() * 180.0 / 100.0));
}

TEST_F(DeckPanelTest, AddDirAddsTheFolderMp3FilesOnly) {
    QTemporaryDir folder;
    const QString upper = Touch(folder, QStringLiteral("Band - Loud.MP3"));
    const QString lower = Touch(folder, QStringLiteral("Band - Quiet.mp3"));
    Touch(folder, QStringLiteral("Band - Almost.mp3x"));
    Touch(folder, QStringLiteral(".Band - Hidden.mp3"));
    Touch(folder, QStringLiteral("notes.txt"));
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("old.mp3")));
    Touch(folder, QStringLiteral("old.mp3/Band - Inside.mp3"));
    ASSERT_EQ(mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("pipe.mp3"))).constData(), 0600), 0);

    struct Case {
        const char* what;
        QString answer;
    };
    const Case cases[] = {{"folder without its slash", folder.path()},
                          {"folder with its slash", folder.path() + "/"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        panel_->List1(2)->clear();
        dialogs_.folder = c.answer;
        QSignalSpy added(panel_.get(), &decks::DeckPanel::FolderAdded);
        panel_->AddDirButton(2)->click();
        ASSERT_TRUE(added.wait(10000));
        EXPECT_EQ(added.at(0).at(0).toInt(), 2);
        EXPECT_EQ(panel_->TargetDeck, 2);
        const QStringList paths = Paths(panel_->List1(2));
        EXPECT_EQ(QSet<QString>(paths.begin(), paths.end()), (QSet<QString>{upper, lower}));
        EXPECT_EQ(panel_->List1(1)->topLevelItemCount(), 0);
    }
    EXPECT_EQ(dialogs_.titles.last(), QLatin1String("Carpeta con MP3's:"));

    dialogs_.folder.clear();
    panel_->AddDirButton(1)->click();
    EXPECT_EQ(panel_->TargetDeck, 1);
    EXPECT_EQ(panel_->List1(1)->topLevelItemCount(), 0);
}

// The tags are read on the reader's thread and come back in batches; the list holds each folder's
// songs by name, whatever order the file system lists them in (on ext4 and tmpfs a hash, or the
// order they were made), and two folders asked for one after the other do not mix.
TEST_F(DeckPanelTest, AddDirListsByNameAcrossBatchesAndFolders) {
    QTemporaryDir first, second;
    constexpr int kSongs = 2000; // several batches
    std::vector<int> made(kSongs);
    std::iota(made.begin(), made.end(), 1);
    std::shuffle(made.begin(), made.end(), std::mt19937(29));
    for (int i : made)
        Touch(first, QStringLiteral("Song %1.mp3").arg(i, 4, 10, QLatin1Char('0')));
    for (int i = 5; i > 0; --i)
        Touch(second, QStringLiteral("Other %1.mp3").arg(i));
    QStringList byName, listed;
    for (int i = 1; i <= kSongs; ++i)
        byName << first.filePath(QStringLiteral("Song %1.mp3").arg(i, 4, 10, QLatin1Char('0')));
    for (int i = 1; i <= 5; ++i)
        byName << second.filePath(QStringLiteral("Other %1.mp3").arg(i));
    for (const QTemporaryDir* dir : {&first, &second})
        for (const auto& entry : std::filesystem::directory_iterator(dir->path().toStdString()))
            listed << QString::fromStdString(entry.path().string());
    ASSERT_NE(listed, byName) << "the file system listed the songs by name: the test shows nothing";

    QSignalSpy added(panel_.get(), &decks::DeckPanel::FolderAdded);
    dialogs_.folder = first.path();
    panel_->AddDirButton(1)->click();
    dialogs_.folder = second.path();
    panel_->AddDirButton(1)->click();
    while (added.size() < 2 && added.wait(10000)) {
    }
    ASSERT_EQ(added.size(), 2);
    // One path a line: a difference reads as a diff.
    EXPECT_EQ(Paths(panel_->List1(1)).join('\n').toStdString(), byName.join('\n').toStdString());
}

// By the names' bytes, as the music search orders a folder's files: capitals before small letters,
// a space before the dot, and names that are not UTF-8 where their bytes put them (U+1F600, whose
// UTF-16 is a surrogate pair, after all of these; the lone byte E9 after U+00E9).
TEST_F(DeckPanelTest, AddDirOrdersNamesByTheirBytesAsTheSearchDoes) {
    QTemporaryDir folder;
    const QByteArray byBytes[] = {"A.mp3",
                                  "B.mp3",
                                  "Z.mp3",
                                  "_.mp3",
                                  "a b.mp3",
                                  "a.MP3",
                                  "b.mp3",
                                  "\xc3\xa9.mp3",
                                  "\xe9.mp3",
                                  "\xef\xbc\xa1.mp3",
                                  "\xf0\x9f\x98\x80.mp3"};
    const QByteArray root = files::NativePath(folder.path()) + '/';
    for (const QByteArray& name : {byBytes[8], byBytes[1], byBytes[10], byBytes[5], byBytes[0], byBytes[7],
                                   byBytes[3], byBytes[9], byBytes[6], byBytes[2], byBytes[4]}) {
        std::FILE* file = std::fopen((root + name).constData(), "w");
        ASSERT_NE(file, nullptr) << name.toStdString();
        std::fclose(file);
    }

    dialogs_.folder = folder.path();
    QSignalSpy added(panel_.get(), &decks::DeckPanel::FolderAdded);
    panel_->AddDirButton(1)->click();
    ASSERT_TRUE(added.wait(10000));
    std::vector<QByteArray> names;
    for (const QString& path : Paths(panel_->List1(1)))
        names.push_back(files::NativePath(path).mid(root.size()));
    EXPECT_EQ(names, std::vector<QByteArray>(std::begin(byBytes), std::end(byBytes)));
    const auto searched = search::ListFolder(folder.path());
    ASSERT_TRUE(searched);
    EXPECT_EQ(names, searched->files);
}

TEST_F(DeckPanelTest, AddFileListsTheTagOrTheFileNameTrimmingOnlySpaces) {
    const QString named = Touch(songs_, QStringLiteral("The Band - A Song.mp3"));
    dialogs_.file = named;
    panel_->AddFileButton(2)->click();
    dialogs_.file.clear();
    panel_->AddFileButton(2)->click(); // cancelled
    EXPECT_EQ(dialogs_.opened, 2);
    QTreeWidget* list = panel_->List1(2);
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QLatin1String("A Song"));
    EXPECT_EQ(list->topLevelItem(0)->text(1), QLatin1String("The Band"));
    EXPECT_EQ(list->topLevelItem(0)->data(0, Qt::UserRole).toString(), named);

    // An ID3v1 trailer: fields padded with spaces, a tab inside the title kept.
    QFile tagged(songs_.filePath(QStringLiteral("tagged.mp3")));
    ASSERT_TRUE(tagged.open(QIODevice::WriteOnly));
    QByteArray tag = "TAG";
    tag += QByteArray("  Tab\tTitle").leftJustified(30, ' ');
    tag += QByteArray("  Artist  ").leftJustified(30, ' ');
    tag += QByteArray(128 - tag.size(), ' ');
    tagged.write(QByteArray(1000, '\0') + tag);
    tagged.close();
    panel_->AddtoList(1, tagged.fileName());
    panel_->AddtoList(1, tagged.fileName()); // the same file may stand twice
    ASSERT_EQ(panel_->List1(1)->topLevelItemCount(), 2);
    EXPECT_EQ(panel_->List1(1)->topLevelItem(1)->text(0), QLatin1String("Tab\tTitle"));
    EXPECT_EQ(panel_->List1(1)->topLevelItem(1)->text(1), QLatin1String("Artist"));
}

TEST(DeckOpenDialog, OpensOneExistingFileOfAnyTypeUnderTheDialogsOwnTitle) {
    QFileDialog dialog;
    decks::ConfigureOpenDialog(dialog);
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog.windowTitle(), QFileDialog().windowTitle());
    // Whatever filter the dialog starts with must list every file a deck can play, and more.
    const QString filter = dialog.selectedNameFilter();
    const qsizetype open = filter.indexOf(QLatin1Char('(')), close = filter.lastIndexOf(QLatin1Char(')'));
    const QStringList patterns = open >= 0 && close > open
                                     ? filter.mid(open + 1, close - open - 1).split(QLatin1Char(' '))
                                     : QStringList{QStringLiteral("*")};
    for (const char* name : {"Band - Song.mp3", "Band - Song.MP3", "take.wav", "mix.ogg", "notes"})
        EXPECT_TRUE(QDir::match(patterns, QLatin1String(name))) << name << " under " << filter.toStdString();
}

TEST_F(DeckPanelTest, DoubleClickPlaysTheSelectedItemAndDjMixShowsTheConsole) {
    const QString path = Touch(songs_, QStringLiteral("Band - Song.mp3"));
    panel_->AddtoList(1, path);
    panel_->List1_DblClick(1); // nothing selected
    EXPECT_EQ(record(1).State, 0);
    // The user's double-click on the item selects it and plays it.
    QTreeWidget* list = panel_->List1(1);
    list->doItemsLayout();
    const QRect row = list->visualItemRect(list->topLevelItem(0));
    ASSERT_FALSE(row.isEmpty());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(record(1).State, 1);
    EXPECT_EQ(media_.calls, (QStringList{QStringLiteral("pause"), QStringLiteral("pause")}));

    console_.frame9->hide();
    QWidget strip(&console_.window);
    panel_->placeDjMix(&strip, QRect(580, 10, 80, 32));
    EXPECT_EQ(panel_->Command42()->parentWidget(), &strip);
    panel_->Command42()->click();
    EXPECT_FALSE(console_.frame9->isHidden());
    EXPECT_EQ(startVU_, 1);
    EXPECT_EQ(hideTitle_, 1);
}

} // namespace
