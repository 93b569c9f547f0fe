// The older windows on folders the tests build: frmmain's mp3-only search with its own results,
// texts and colours and no record; the open-file window's place and fixed pattern; the player
// class's disc check; and the mp3-folder list that plays through the keypad's player.
#include "audio/engine.h"
#include "platform/files/native_path.h"
#include "platform/forms/list_box.h"
#include "platform/forms/message_boxes.h"
#include "platform/mediaplayer/media_player.h"
#include "search/older/frm_open_dialog.h"
#include "search/older/frmmain.h"
#include "search/older/mp3_folder_browser.h"
#include "search/older/mp3_functions.h"
#include "support/audio_fixtures.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <semaphore>

namespace kelvane::search {
namespace {

// Fixture whose only volume is a "drive" folder inside a temporary directory; helpers put files
// there and build an frmmain whose search runs can be held at a gate.
class OlderWindowsTest : public ::testing::Test {
protected:
    // Every test expects the drive folder to exist, so an invalid temporary directory or a failed
    // mkpath stops the test here.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        drive = dir.filePath("drive");
        ASSERT_TRUE(QDir().mkpath(drive));
    }
    // Parent folders are made first so nested names such as "sub/z.mp3" work; the 300 bytes are
    // plain 'x', so only the file name decides whether a search lists the file.
    void put(const QString& relative) {
        const QString path = drive + "/" + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(300, 'x'));
    }
    // The volumes callback returns an empty list when VolumeAt gives nothing, and drive-empty
    // reports are collected in driveEmpty instead of being shown; Load runs before the window is
    // handed back.
    std::unique_ptr<frmmain> makeSearch() {
        FrmmainServices s;
        s.messageBoxes = &boxes;
        s.volumes = [this] {
            std::vector<Volume> drives;
            if (auto v = VolumeAt(drive, QStringLiteral("drive")))
                drives.push_back(*v);
            return drives;
        };
        // While gated is set, each run waits for one release of the gate, which keeps the window
        // in its searching state for the test to inspect.
        s.run = [this](const QString& root, const QString& type, const std::atomic<bool>& cancel) {
            if (gated)
                gate.acquire();
            return RunSearch(root, type, &cancel);
        };
        s.ShowDriveEmptyError = [this](WalkEnd end) {
            driveEmpty.push_back(end);
        };
        auto w = std::make_unique<frmmain>(std::move(s));
        w->Load();
        return w;
    }
    // The spy is made before the click so a SearchFinished sent at any point is counted; an ASSERT
    // failure here only leaves this helper, not the calling test.
    static void search(frmmain& w) {
        QSignalSpy finished(&w, &frmmain::SearchFinished);
        w.cmdsearch_Click();
        ASSERT_TRUE(finished.wait(20000));
    }
    // Status colours are read from the WindowText role of the label's palette.
    static QColor colour(const QLabel* l) { return l->palette().color(QPalette::WindowText); }

    QTemporaryDir dir;
    QString drive;
    forms::TestMessageBoxes boxes;
    // Atomic because the run callback may read it from a thread other than the test's.
    std::atomic<bool> gated{false};
    // Starts at zero, so acquire blocks until the test calls release once.
    std::binary_semaphore gate{0};
    std::vector<WalkEnd> driveEmpty;
};

// Only names ending in lowercase ".mp3" count: X.MP3, y.wav and song.mp3x are left out, so exactly
// x.mp3 and sub/z.mp3 are found.
TEST_F(OlderWindowsTest, SearchWindowFindsMp3ByItsExactLettersAndKeepsNoRecord) {
    for (const char* f : {"x.mp3", "X.MP3", "y.wav", "song.mp3x", "sub/z.mp3"})
        put(f);
    // Taken before the search so the check below compares with how things were, not with an
    // assumed absence.
    const bool recordHere = QFile::exists("Registry1.dat");
    auto w = makeSearch();
    EXPECT_EQ(w->windowTitle(), "Search MP3");
    EXPECT_TRUE(w->Command1->isHidden());
    EXPECT_EQ(w->Command1->text(), "S&top");
    // During the search the button is only disabled, its caption kept.
    gated = true;
    // The spy exists before the click because the gate release below lets the run finish at once.
    QSignalSpy finished(w.get(), &frmmain::SearchFinished);
    w->cmdsearch_Click();
    EXPECT_TRUE(w->searching());
    EXPECT_FALSE(w->cmdsearch->isEnabled());
    EXPECT_EQ(w->cmdsearch->text(), "Search");
    // The wait cursor is only checked while the run is held at the gate.
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    gate.release();
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_TRUE(w->cmdsearch->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    EXPECT_EQ(w->FoundNames(), QStringList({"z.mp3", "x.mp3"})); // a folder's sub-folders first
    EXPECT_EQ(w->LstV1->rowCount(), 2);
    // Rows follow the order of FoundNames, so row 1 is x.mp3 at the drive's top level.
    EXPECT_EQ(w->LstV1->path(1), drive + "/x.mp3");
    EXPECT_EQ(w->Label1->text(), "Search complete. 2 MP3(s) Found");
    // Blue (0, 0, 0xC0) marks a search that found files; red (0xC0, 0, 0) below marks one that
    // found none.
    EXPECT_EQ(colour(w->Label1), QColor(0, 0, 0xC0));
    // The whole temporary tree is searched, the drive included, so a record file written anywhere
    // in it would fail the test.
    for (QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        EXPECT_NE(QFileInfo(it.next()).fileName(), "Registry1.dat");
    EXPECT_EQ(QFile::exists("Registry1.dat"), recordHere);

    // Nothing found: red. A drive that has gone: the main window's report, Label1 as it was.
    gated = false;
    // X.MP3, y.wav and song.mp3x remain on the drive but do not match, so the count drops to none.
    QFile::remove(drive + "/x.mp3");
    QFile::remove(drive + "/sub/z.mp3");
    search(*w);
    EXPECT_EQ(w->Label1->text(), "Search complete. No MP3(s) Found");
    EXPECT_EQ(colour(w->Label1), QColor(0xC0, 0, 0));
    EXPECT_EQ(w->LstV1->rowCount(), 0);
    // With the folder gone, the run ends with RootNotFound; it is passed once to
    // ShowDriveEmptyError, and Label1 keeps the previous search's text.
    QDir(drive).removeRecursively();
    search(*w);
    EXPECT_EQ(driveEmpty, std::vector<WalkEnd>{WalkEnd::RootNotFound});
    EXPECT_EQ(w->Label1->text(), "Search complete. No MP3(s) Found");
}

TEST_F(OlderWindowsTest, SearchWindowDoubleClickNamesTheFileAsPlayingOnlyAfterAFind) {
    put("a.mp3");
    auto w = makeSearch();
    w->LstV1_DblClick(); // before any search: nothing
    EXPECT_TRUE(w->Label1->text().isEmpty());
    EXPECT_FALSE(w->playing);
    search(*w);
    // A row must be selected for the double-click to name a file.
    w->LstV1->selectRow(0);
    w->LstV1_DblClick();
    EXPECT_EQ(w->Label1->text(), "Playing ' " + drive + "/a.mp3 '");
    EXPECT_EQ(colour(w->Label1), QColor(0, 0x80, 0));
    EXPECT_TRUE(w->playing);
    EXPECT_FALSE(w->Command1->isHidden());
    w->LstV1_DblClick(); // playing already: stopped and started again, as empty as before
    EXPECT_TRUE(w->playing);
    // Command1 stops playback and empties Label1.
    w->Command1_Click();
    EXPECT_TRUE(w->Label1->text().isEmpty());
    // Heading clicks flip the order on every click, as the search panel's do.
    w->LstV1_ColumnClick(2);
    // The first click on column 2 sorts ascending, and the second click on the same column flips
    // the order.
    EXPECT_EQ(w->LstV1->SortOrder(), Qt::AscendingOrder);
    w->LstV1_ColumnClick(2);
    EXPECT_EQ(w->LstV1->SortOrder(), Qt::DescendingOrder);
    EXPECT_TRUE(w->LstV1->Sorted());
}

TEST_F(OlderWindowsTest, OpenFileWindowSitsBottomRightAndListsMp3WhateverItsTypeBoxShows) {
    for (const char* f : {"a.mp3", "b.wav", "c.mp3"})
        put(f);
    forms::ListBox playlist;
    // c.mp3 is in the playlist before the add, so the list afterwards holds it once, with a.mp3
    // appended after it.
    playlist.AddItem(drive + "/c.mp3");
    FileBrowserServices s;
    s.Playlist = &playlist;
    s.volumes = [this] {
        return std::vector<Volume>{*VolumeAt(drive, drive)};
    };
    s.startFolder = drive;
    frm_Open_Dialog w(std::move(s));
    EXPECT_EQ(w.windowTitle(), "Open Media File");
    EXPECT_EQ(w.minimumSize(), w.maximumSize()); // a fixed border
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    w.Load();
    w.show();
    const QRect screen = w.screen()->geometry();
    // The outer frame's bottom-right corner sits exactly on the screen's bottom-right corner.
    EXPECT_EQ(w.frameGeometry().bottomRight(), screen.bottomRight());
    // Nothing is listed until a drive change.
    EXPECT_EQ(w.lstFiles->ListCount(), 0);

    w.Combo1->setCurrentText("wav"); // the box does nothing
    w.Drive1->setCurrentIndex(0);
    // Called directly so the list fills whether or not setting the index emitted a change.
    w.lists().Drive1_Change();
    // The pattern stays "*.mp3" even though the box shows wav, so b.wav is not listed.
    EXPECT_EQ(w.File1->Pattern(), "*.mp3");
    EXPECT_EQ(w.lstFiles->items(), QStringList({drive + "/a.mp3", drive + "/c.mp3"}));

    // Unloaded is sent once by ADD and once by Cancel.
    QSignalSpy unloaded(&w, &frm_Open_Dialog::Unloaded);
    w.lstFiles->setSelected(0, true);
    w.lstFiles->setSelected(1, true);
    w.cmdAdd->click();
    EXPECT_EQ(playlist.items(), QStringList({drive + "/c.mp3", drive + "/a.mp3"}));
    EXPECT_EQ(unloaded.size(), 1);
    EXPECT_TRUE(w.isHidden());
    w.show();
    w.CancelButton->click();
    EXPECT_EQ(unloaded.size(), 2);
    // Cancel unloads the window and leaves the playlist at its two entries.
    EXPECT_EQ(playlist.ListCount(), 2);
}

TEST(Mp3Functions, SearchAndPlayNamesTheSongOnTheRightDiscAndAsksForItOtherwise) {
    const struct {
        const char* drive;
        const char* serial;
        const char* given;
        bool notFound;
        const char* song;
        bool box;
    } cases[] = {
        {"/media/cd", "1234", "5678", true, "", true},                        // another disc
        {"/media/cd", "1234", "1234", false, "/media/cd/Music/a.mp3", false}, // the right one
        {"/media/cd/", "1234", "1234", false, "/media/cd/Music/a.mp3", false},
        {"", "", "", true, "", false}, // as the program makes it: no drive to look on
    };
    // Each case gets its own message boxes and player, so the box count reflects only that case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drive);
        forms::TestMessageBoxes boxes;
        clsMP3Functions player(&boxes, c.drive, c.serial);
        // Start, pause and stop come before the search; in the cases that expect no box, none of
        // them shows one.
        player.StartPlayMP3("/x.mp3");
        player.PausePlay();
        player.StopPlayMP3();
        // A drive given with a trailing slash yields the same song path as one without it, with no
        // doubled slash.
        player.SearchAndPlay("/Music/a.mp3", c.given, "Put in the party disc");
        EXPECT_EQ(player.blnCDNOTFOUND, c.notFound);
        EXPECT_EQ(player.Songname, c.song);
        // A box appears only when a drive is set and the serial differs; an empty drive gives
        // notFound with no box.
        if (c.box) {
            ASSERT_EQ(boxes.shown().size(), 1);
            EXPECT_EQ(boxes.shown()[0],
                      (forms::MessageRequest{"Put in the party disc", forms::MsgButtons::OK,
                                             forms::MsgIcon::Information, "Insert Correct CD"}));
        } else {
            EXPECT_TRUE(boxes.shown().isEmpty());
        }
        // Afterwards objVolume is null in every case.
        player.SearchAndStop();
        EXPECT_EQ(player.objVolume, nullptr);
    }
}

TEST_F(OlderWindowsTest, Mp3FolderListPlaysAChosenFolderWithOrWithoutItsFinalSlash) {
    // a.mp3 is a real two-second tone so the player can play it; b.mp3.part matches the "*.mp3*"
    // pattern, while c.wav does not.
    ASSERT_TRUE(kelvane::testing::writeSineWav(drive + "/a.mp3", {.seconds = 2, .sampleRate = 8000}));
    put("b.mp3.part");
    put("c.wav");
    // The engine is made without opening an audio device.
    audio::Engine engine{audio::Engine::Options{.openDevice = false}};
    mediaplayer::MediaPlayer wmp1(engine, QStringLiteral("wmp1"));
    QWidget window;
    // Three answers: the folder without a final slash, with one, and an empty answer as from a
    // cancelled picker.
    for (const QString& answer : {drive, drive + "/", QString()}) {
        SCOPED_TRACE(answer.toStdString());
        int keypadHidden = 0;
        Mp3FolderBrowserServices s;
        s.wmp1 = &wmp1;
        s.pickFolder = [&](const QString& title) {
            EXPECT_EQ(title, "Set Working Folder");
            return answer;
        };
        s.hideKeypad = [&] {
            ++keypadHidden;
        };
        Mp3FolderBrowser browser(std::move(s), &window, {QRect(500, 190, 140, 100), QRect(), QRect()});
        EXPECT_TRUE(browser.juke->isHidden());
        EXPECT_TRUE(browser.Command14->isHidden());
        EXPECT_TRUE(browser.Command15->isHidden());
        // Command14 shows juke and hides the keypad once, even when no folder is chosen.
        browser.Command14_Click();
        EXPECT_FALSE(browser.juke->isHidden());
        EXPECT_EQ(keypadHidden, 1);
        if (answer.isEmpty()) { // cancelled before any folder was chosen: nothing to list
            EXPECT_TRUE(browser.Text12.isEmpty());
            EXPECT_EQ(browser.juke->ListCount(), 0);
            browser.juke_DblClick();
            continue;
        }
        // Text12 ends with a slash whichever form of the folder was picked.
        EXPECT_EQ(browser.Text12, drive + "/");
        EXPECT_EQ(browser.juke->items(), QStringList({"a.mp3", "b.mp3.part"})); // "*.mp3*"
        // Double-clicking plays the entry at the list index, so it is set first.
        browser.juke->setListIndex(0);
        browser.juke_DblClick();
        EXPECT_EQ(wmp1.URL(), drive + "/a.mp3");
        EXPECT_EQ(wmp1.playState(), 3);
        // Command15 hides the keypad a second time.
        browser.Command15_Click();
        EXPECT_EQ(keypadHidden, 2);
        // The URL is cleared so the next answer starts with an empty player.
        wmp1.setURL(QString());
    }
}

} // namespace
} // namespace kelvane::search
