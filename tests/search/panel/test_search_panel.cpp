// The search panel on the jukebox the tests build: a search of a folder standing in for a drive on
// its own thread while the window waits without input, what it shows and writes, a drive that has
// gone, sorting by headings, ADD, and a preview of a tone with its readouts and marquee under timers
// the tests fire.
#include "jukebox_fixture.h"

#include "platform/forms/layout_scaler.h"
#include "search/panel/search_panel.h"
#include "support/stderr_capture.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <map>
#include <semaphore>

namespace kelvane::testing {
namespace {

using search::SearchPanel;

class SearchPanelTest : public JukeboxTest {
protected:
    void SetUp() override {
        JukeboxTest::SetUp();
        search.reset();
        drive = dir.filePath("drive");
        program = dir.filePath("program");
        ASSERT_TRUE(QDir().mkpath(drive));
        ASSERT_TRUE(QDir().mkpath(program));
        const auto volume = search::VolumeAt(drive, QStringLiteral("drive  [TEST]"));
        ASSERT_TRUE(volume);
        volumes = {*volume};
        mixerOk = true;
        gated = false;
        searchCdRuns = 0;

        search = makePanel();
        search->Combo3->setCurrentIndex(0);
    }
    std::unique_ptr<SearchPanel> makePanel(bool frameLater = false) {
        search::SearchServices s;
        s.jukebox = panel.get();
        s.WindowsMediaPlayer1 = &preview;
        s.messageBoxes = &boxes;
        s.programFolder = program;
        s.dataFolder = dir.filePath("userdata");
        s.openCdAudio = [this] {
            ++searchCdRuns;
            return mixerOk;
        };
        s.volumes = [this] {
            return volumes;
        };
        s.run = [this](const QString& root, const QString& type, const std::atomic<bool>& cancel) {
            if (gated)
                gate.acquire();
            return search::RunSearch(root, type, &cancel);
        };
        search::SearchContainers places;
        places.mainWindow = &form;
        places.frame7 = QRect(16, 314, 640, 396);
        places.command41Strip = c.Picture8;
        places.command41 = QRect(562, 10, 60, 32);
        places.frameLater = frameLater;
        return std::make_unique<SearchPanel>(std::move(s), places);
    }
    void TearDown() override { search.reset(); }

    // A file on the drive: some audio-looking bytes and, when given, a trailer.
    QString put(const QString& relative, int bytes = 1000, const QByteArray& title = {},
                const QByteArray& artist = {}) {
        const QString path = drive + '/' + relative;
        QDir().mkpath(QFileInfo(path).path());
        QByteArray content(bytes, '\x55');
        if (!title.isEmpty()) {
            QByteArray t = "TAG" + title.leftJustified(30, '\0') + artist.leftJustified(30, '\0');
            content += t.leftJustified(128, '\0');
        }
        EXPECT_TRUE(writeBytes(path, content));
        return path;
    }

    // Runs a search of the given type and waits for its results.
    void runSearch(const QString& type) {
        search->Combo3->setCurrentText(type);
        QSignalSpy finished(search.get(), &SearchPanel::SearchFinished);
        search->cmdsearch->click();
        ASSERT_TRUE(finished.wait(20000));
    }
    // A column's texts as the list shows them, row by row.
    QStringList column(int c) const {
        QStringList texts;
        const QAbstractItemModel* model = search->LstV1->model();
        for (int i = 0; i < model->rowCount(); ++i)
            texts << model->data(model->index(i, c), Qt::DisplayRole).toString();
        return texts;
    }
    // A user's click on a column heading, the list scrolled sideways to it.
    void clickHeading(int c) {
        form.show();
        search->Command41_Click();
        QHeaderView* heading = search->LstV1->header();
        search->LstV1->horizontalScrollBar()->setValue(heading->sectionPosition(c));
        QTest::mouseClick(heading->viewport(), Qt::LeftButton, {},
                          QPoint(heading->sectionViewportPosition(c) + 5, heading->height() / 2));
    }
    static QColor statusColour(const SearchPanel& p) {
        return p.Label26->palette().color(QPalette::WindowText);
    }
    QByteArray record() const {
        QFile f(program + "/Registry1.dat");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    }

    QString drive, program;
    std::vector<search::Volume> volumes;
    mediaplayer::MediaPlayer preview{engine, QStringLiteral("WindowsMediaPlayer1")};
    bool mixerOk = true;
    std::atomic<bool> gated{false};
    std::binary_semaphore gate{0};
    int searchCdRuns = 0;
    std::unique_ptr<SearchPanel> search;
};

// A panel whose Frame7 controls come later: until then its start-up timer does nothing and the type
// start-up chooses waits for Combo3; they are then made as the window is scaled, or when "Search"
// asks for them first.
TEST_F(SearchPanelTest, FrameMadeLaterTakesTheScaleTheStartTypeAndTheFirstSearchClick) {
    search.reset();
    form.resize(1022, 770);
    forms::LayoutScaler scaler(&form);
    auto later = makePanel(true);
    later->RegisterLayout(scaler);
    EXPECT_EQ(later->Combo3, nullptr);
    EXPECT_EQ(later->LstV1, nullptr);
    EXPECT_EQ(later->Frame7->findChild<QWidget*>(QStringLiteral("Combo3")), nullptr);
    ASSERT_TRUE(later->Timer20.fire()); // nothing to show or hide yet
    later->ChooseStartType(0);
    form.resize(2044, 1540);
    scaler.rescale();
    later->BuildFrame();
    ASSERT_NE(later->Combo3, nullptr);
    EXPECT_EQ(later->Combo3->currentText(), "mp3");
    EXPECT_EQ(later->Label22->text(), "Look in:");
    EXPECT_EQ(later->cmdsearch->geometry(), QRect(2 * 548, 2 * 42, 2 * 80, 2 * 24));
    EXPECT_EQ(later->Label22->font().pixelSize(), 24);
    EXPECT_TRUE(later->Frame7->isHidden());
    EXPECT_TRUE(later->Command39->isHidden());
    const search::ResultList* list = later->LstV1;
    later->BuildFrame(); // once
    EXPECT_EQ(later->LstV1, list);
    EXPECT_EQ(later->Frame7->findChildren<QComboBox*>(QStringLiteral("Combo3")).size(), 1);

    auto clicked = makePanel(true);
    clicked->Command41->click();
    ASSERT_NE(clicked->Combo3, nullptr);
    EXPECT_FALSE(clicked->Frame7->isHidden());
}

TEST_F(SearchPanelTest, PanelStartsHiddenWithItsControlsAndTexts) {
    EXPECT_TRUE(search->Frame7->isHidden());
    EXPECT_EQ(search->Label22->text(), "Look in:");
    EXPECT_EQ(search->Label27->text(), "File Type:");
    EXPECT_EQ(search->Label24->text(), "SEARCH USB/SD/CD/DVD FOR MUSIC  ");
    EXPECT_EQ(search->cmdsearch->text(), "Search");
    EXPECT_EQ(search->Command39->text(), "ADD");
    EXPECT_TRUE(search->Command39->isHidden());
    EXPECT_EQ(search->Command43->text(), "STOP");
    EXPECT_EQ(search->Command40->text(), "EXIT");
    EXPECT_TRUE(search->Label26->text().isEmpty());
    EXPECT_FALSE(search->Combo3->isEditable());
    EXPECT_EQ(search->Combo3->toolTip(), "Choose the file type");
    QStringList types;
    for (int i = 0; i < search->Combo3->count(); ++i)
        types << search->Combo3->itemText(i);
    EXPECT_EQ(types, QStringList({"mp3", "wav", "wmv", "cda", "wma", "mid", "midi"}));
    EXPECT_EQ(search->Drive2->currentText(), "drive  [TEST]");
    EXPECT_EQ(search->LstV1->model()->columnCount(), 5);
    QStringList headings;
    for (int i = 0; i < 5; ++i)
        headings << search->LstV1->model()->headerData(i, Qt::Horizontal).toString();
    EXPECT_EQ(headings, QStringList({"Filename", "Artist", "Title", "Path", "File Size"}));
    EXPECT_TRUE(search->Timer20.Enabled());
    EXPECT_FALSE(search->Timer21.Enabled());
    EXPECT_FALSE(search->Timer23.Enabled());
    // "Search" beside the transport buttons shows the panel and does nothing else.
    search->Command41->click();
    EXPECT_FALSE(search->Frame7->isHidden());
    EXPECT_EQ(searchCdRuns, 0);
}

TEST_F(SearchPanelTest, SearchRunsOffTheUiThreadWhileTheWindowTakesNoInputThenShowsEverythingAtOnce) {
    put("Rock/a.mp3", 5'000'000, "Outatime", "Doc");
    put("b.mp3", 2000);
    put("Rock/skip.wav");
    // The jukebox was playing in shuffle mode.
    addSongs({song("s.wav", 4)});
    doubleClick(0);
    panel->shuff->show();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    gated = true;
    search->cmdsearch->click();
    EXPECT_TRUE(search->searching());
    EXPECT_FALSE(search->cmdsearch->isEnabled());
    EXPECT_EQ(search->cmdsearch->text(), "SEARCHING");
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_FALSE(media.enabled());
    EXPECT_EQ(media.playState(), 2);
    EXPECT_EQ(panel->trackDisplay().TimeSlider->Value(), 0);
    EXPECT_EQ(media.controls.currentPosition(), 0);
    EXPECT_FALSE(panel->Timer12.Enabled());
    EXPECT_FALSE(panel->Timer13.Enabled());
    EXPECT_TRUE(panel->shuff->isHidden());
    // The event loop goes on (sound, clock, timers); the user's clicks on the window do not arrive.
    bool looped = false;
    QTimer::singleShot(0, [&] { looped = true; });
    QCoreApplication::processEvents();
    EXPECT_TRUE(looped);
    const int cdRuns = cdOpened;
    QTest::mouseClick(panel->Command22, Qt::LeftButton); // the jukebox's STOP
    EXPECT_EQ(cdOpened, cdRuns);
    EXPECT_EQ(search->LstV1->rowCount(), 0); // nothing shows before the end

    QSignalSpy finished(search.get(), &SearchPanel::SearchFinished);
    gate.release();
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_FALSE(search->searching());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(search->cmdsearch->isEnabled());
    EXPECT_EQ(search->cmdsearch->text(), "Search");
    EXPECT_EQ(search->Label26->text(), "Search complete. 2 file(s) Found");
    EXPECT_EQ(statusColour(*search), QColor(0, 0, 0xC0));
    // Sub-folders first; each row one file, the size in MB.
    EXPECT_EQ(search->FoundNames(), QStringList({"a.mp3", "b.mp3"}));
    EXPECT_EQ(column(0), QStringList({"a.mp3", "b.mp3"}));
    EXPECT_EQ(column(1), QStringList({"Doc", "Unknown"}));
    EXPECT_EQ(column(2), QStringList({"Outatime", "Unknown"}));
    EXPECT_EQ(column(3), QStringList({drive + "/Rock/", drive + "/"}));
    EXPECT_EQ(column(4), QStringList({QLocale().toString(4.77, 'f', 2) + " MB",
                                      QLocale().toString(0.0, 'f', 2) + " MB"}));
    EXPECT_EQ(search->LstV1->path(0), drive + "/Rock/a.mp3");
    EXPECT_EQ(record(), QFile::encodeName(drive + "/Rock/a.mp3\r\n" + drive + "/b.mp3\r\n"));
    // Input reaches the window again.
    QTest::mouseClick(panel->Command22, Qt::LeftButton);
    EXPECT_EQ(cdOpened, cdRuns + 1);
}

TEST_F(SearchPanelTest, ASearchThatFindsNothingLeavesTheRecordAsItWas) {
    put("a.mp3");
    ASSERT_TRUE(writeBytes(program + "/Registry1.dat", "earlier\r\n"));
    runSearch("wmv");
    EXPECT_EQ(search->Label26->text(), "Search complete. No file(s) Found");
    EXPECT_EQ(statusColour(*search), QColor(0xC0, 0, 0));
    EXPECT_EQ(search->LstV1->rowCount(), 0);
    EXPECT_EQ(record(), "earlier\r\n");
    runSearch("mp3");
    EXPECT_EQ(record(), QFile::encodeName(drive + "/a.mp3\r\n"));
    EXPECT_EQ(search->recordPath(), program + "/Registry1.dat");
}

TEST_F(SearchPanelTest, ADriveThatHasGoneSaysSoOnceAndListsNothing) {
    put("a.mp3");
    runSearch("mp3");
    ASSERT_EQ(search->LstV1->rowCount(), 1);
    ASSERT_TRUE(QDir(drive).removeRecursively()); // the stick taken out after the list was filled
    runSearch("mp3");
    EXPECT_EQ(search->Label26->text(), "Drive is Empty !");
    EXPECT_EQ(statusColour(*search), QColor(0xC0, 0, 0));
    EXPECT_EQ(search->LstV1->rowCount(), 0);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, "Drive is Empty");
    EXPECT_EQ(boxes.shown()[0].title, "Drive Empty !");
    EXPECT_EQ(boxes.shown()[0].icon, forms::MsgIcon::Critical);
    EXPECT_TRUE(search->cmdsearch->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(SearchPanelTest, TheRecordGoesWhereItCanAndTheResultsShowEvenWhereItCannot) {
    put("a.mp3");
    struct Row {
        const char* what;
        QString programFolder, dataFolder, written;
    };
    const Row rows[] = {
        {"the program's folder", program, dir.filePath("userdata"), program + "/Registry1.dat"},
        {"the data folder, the program's being gone", dir.filePath("gone"), dir.filePath("userdata"),
         dir.filePath("userdata/Registry1.dat")},
        {"nowhere", dir.filePath("gone"), QString(), QString()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        search.reset();
        search::SearchServices s;
        s.jukebox = panel.get();
        s.WindowsMediaPlayer1 = &preview;
        s.messageBoxes = &boxes;
        s.programFolder = r.programFolder;
        s.dataFolder = r.dataFolder;
        s.volumes = [this] {
            return volumes;
        };
        search =
            std::make_unique<SearchPanel>(std::move(s), search::SearchContainers{&form, {}, c.Picture8, {}});
        search->Combo3->setCurrentIndex(0);
        StderrCapture said(dir.filePath("stderr.txt"));
        runSearch("mp3");
        const QString text = said.finish();
        EXPECT_EQ(search->recordPath(), r.written);
        EXPECT_EQ(search->LstV1->rowCount(), 1);
        EXPECT_EQ(search->Label26->text(), "Search complete. 1 file(s) Found");
        EXPECT_EQ(text.startsWith("kelvane: cannot write Registry1.dat: "), r.written.isEmpty())
            << text.toStdString();
    }
}

TEST_F(SearchPanelTest, TheDriveListIsFilledAgainWhenItDropsDownKeepingTheChosenDrive) {
    const auto stick = search::VolumeAt(program, QStringLiteral("stick"));
    ASSERT_TRUE(stick);
    volumes.insert(volumes.begin(), *stick);
    search->Drive2->Refresh();
    search->Drive2->setCurrentIndex(1);
    EXPECT_EQ(search->Drive2->Drive()->rootPath, drive);
    volumes.erase(volumes.begin());
    search->Drive2->showPopup();
    EXPECT_EQ(search->Drive2->count(), 1);
    EXPECT_EQ(search->Drive2->currentText(), "drive  [TEST]");
    search->Drive2->hidePopup();
    volumes.clear();
    search->Drive2->Refresh();
    EXPECT_EQ(search->Drive2->Drive(), nullptr);
    runSearch("mp3"); // no drive at all reads as a drive without its medium
    EXPECT_EQ(search->Label26->text(), "Drive is Empty !");
}

TEST_F(SearchPanelTest, EveryHeadingClickFlipsTheOrderAndRowsStayWhole) {
    // Names, artists and sizes that sort differently in each column.
    put("b.mp3", 10 * 1024 * 1024, "Two", "alpha");
    put("a.mp3", 5'000'000, "Three", "Charlie");
    put("c.mp3", 100, "One", "Bravo");
    runSearch("mp3");
    ASSERT_EQ(search->LstV1->rowCount(), 3);
    std::map<QString, QString> artistOf = {{"a.mp3", "Charlie"}, {"b.mp3", "alpha"}, {"c.mp3", "Bravo"}};
    media.setURL(song("j.wav", 4));
    struct Click {
        int column;
        Qt::SortOrder order;
        QStringList names;
    };
    const Click clicks[] = {
        {0, Qt::AscendingOrder, {"a.mp3", "b.mp3", "c.mp3"}},  // the first click sorts ascending
        {0, Qt::DescendingOrder, {"c.mp3", "b.mp3", "a.mp3"}}, // the same heading again
        {1, Qt::AscendingOrder, {"b.mp3", "c.mp3", "a.mp3"}},  // another heading flips again; case ignored
        {4, Qt::DescendingOrder, {"a.mp3", "b.mp3", "c.mp3"}}, // sizes as text: 4.77 MB above 10.00 MB
        {4, Qt::AscendingOrder, {"c.mp3", "b.mp3", "a.mp3"}},  // 0.00, 10.00, 4.77
    };
    for (const Click& click : clicks) {
        SCOPED_TRACE(::testing::Message() << "column " << click.column);
        media.controls.play();
        clickHeading(click.column);
        EXPECT_EQ(search->LstV1->SortKey(), click.column);
        EXPECT_EQ(search->LstV1->SortOrder(), click.order);
        EXPECT_TRUE(search->LstV1->Sorted());
        EXPECT_EQ(column(0), click.names);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(search->LstV1->text(i, 1), artistOf[search->LstV1->text(i, 0)]);
        EXPECT_EQ(media.playState(), 2); // a heading click pauses the jukebox
    }
    // The selection stays on its file through a sort, and the next search comes in the same order.
    search->LstV1->selectRow(0);
    const QString selected = search->LstV1->path(0);
    clickHeading(0);
    EXPECT_EQ(search->LstV1->path(search->LstV1->selectedRow()), selected);
    runSearch("mp3");
    EXPECT_EQ(column(0), QStringList({"c.mp3", "b.mp3", "a.mp3"}));
    EXPECT_EQ(search->FoundNames(), QStringList({"a.mp3", "b.mp3", "c.mp3"})); // walk order kept
    EXPECT_EQ(record(),
              QFile::encodeName(drive + "/a.mp3\r\n" + drive + "/b.mp3\r\n" + drive + "/c.mp3\r\n"));
    // ADD takes the file of the row as it stands.
    search->LstV1->selectRow(0);
    search->Command39_Click();
    EXPECT_EQ(panel->Playlist->items(), QStringList({drive + "/c.mp3"}));
}

// Titles that differ in letter case, accents and digits sort in the order of the locale's
// collation, letter case ignored even in the C locale; titles equal but for case keep the order
// they stood in, also when the next click reverses the rest.
TEST_F(SearchPanelTest, TitlesSortInTheLocalesOrderAndEqualTitlesKeepTheirOrder) {
    // In walk order (by file name): Apple before apple, the two titles that are equal but for case.
    const QStringList titles = {"banana 10",  "Apple",   "z\u00e8bre",         "\u00e9clair",
                                "apple",      "Zebra",   "banana 2",           "Eclair",
                                "\u00c4pfel", "ecole",   "\u00c9cole",         "apples",
                                "10 Years",   "9 Lives", "\u00c5ngstr\u00f6m", "angel"};
    for (int i = 0; i < titles.size(); ++i)
        put(QStringLiteral("%1.mp3").arg(i, 2, 10, QLatin1Char('0')), 1000 + 10 * i, titles[i].toLatin1());
    struct Row {
        QLocale locale;
        QStringList ascending;
    };
    const Row rows[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates),
         {"10 Years", "9 Lives", "angel", "\u00c5ngstr\u00f6m", "\u00c4pfel", "Apple", "apple", "apples",
          "banana 10", "banana 2", "Eclair", "\u00e9clair", "ecole", "\u00c9cole", "Zebra", "z\u00e8bre"}},
        // Swedish letters after z.
        {QLocale(QLocale::Swedish, QLocale::Sweden),
         {"10 Years", "9 Lives", "angel", "Apple", "apple", "apples", "banana 10", "banana 2", "Eclair",
          "\u00e9clair", "ecole", "\u00c9cole", "Zebra", "z\u00e8bre", "\u00c5ngstr\u00f6m", "\u00c4pfel"}},
        // Code points, of the case fold.
        {QLocale::c(),
         {"10 Years", "9 Lives", "angel", "Apple", "apple", "apples", "banana 10", "banana 2", "Eclair",
          "ecole", "Zebra", "z\u00e8bre", "\u00c4pfel", "\u00c5ngstr\u00f6m", "\u00e9clair", "\u00c9cole"}},
    };
    const QLocale before;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.locale.name().toStdString());
        QLocale::setDefault(row.locale);
        search = makePanel();
        search->Combo3->setCurrentIndex(0);
        runSearch("mp3");
        search->LstV1_ColumnClick(2);
        EXPECT_EQ(column(2), row.ascending);
        search->LstV1_ColumnClick(2);
        QStringList descending = row.ascending;
        std::reverse(descending.begin(), descending.end());
        const qsizetype apple = descending.indexOf("apple");
        std::swap(descending[apple], descending[apple + 1]); // still Apple, apple
        EXPECT_EQ(column(2), descending);
        for (int i = 0; i < search->LstV1->rowCount(); ++i) // each row still one file
            EXPECT_EQ(search->LstV1->text(i, 2), titles[search->LstV1->text(i, 0).left(2).toInt()]);
        // Every size, each another, reads 0.00 MB: either order leaves the rows as they stand.
        search->LstV1_ColumnClick(4);
        EXPECT_EQ(search->LstV1->SortOrder(), Qt::AscendingOrder);
        EXPECT_EQ(column(2), descending);
        search->LstV1_ColumnClick(4);
        EXPECT_EQ(column(2), descending);
    }
    QLocale::setDefault(before);
}

// The five columns fill the list's visible width, whatever it is: "File Size" as wide as its heading
// (with the sort mark once sorted) or its widest size, the other four in their design proportions
// (3000, 2500, 2500 and 5000 twips).
TEST(ResultList, TheColumnsFillTheVisibleWidthAndFileSizeFitsItsWidest) {
    search::ResultList list;
    list.show();
    QHeaderView* heading = list.header();
    const QFontMetrics metrics(list.font());
    // Sizes narrower than the heading, and one wider.
    for (const std::int64_t widestBytes : {std::int64_t(52429), std::int64_t(11650901115)}) {
        search::SearchOutcome outcome;
        for (const std::int64_t size : {std::int64_t(5001708), widestBytes, std::int64_t(52429)}) {
            outcome.FoundNames.push_back("a.mp3");
            outcome.SearchResults.push_back({"A Title", "An Artist", "/music/", size});
        }
        list.setResults(std::make_shared<const search::ResultTable>(std::move(outcome)));
        const QString widest = search::SizeText(widestBytes); // "0.05 MB", "11111.11 MB"
        for (const int width : {300, 616, 1400}) {
            for (const bool sorted : {false, true}) {
                SCOPED_TRACE(::testing::Message()
                             << widest.toStdString() << ", " << width << (sorted ? ", sorted" : ""));
                list.resize(width, 200);
                list.setSort(4, Qt::AscendingOrder, sorted);
                QCoreApplication::processEvents();
                int total = 0;
                for (int c = 0; c < 5; ++c)
                    total += heading->sectionSize(c);
                EXPECT_EQ(total, list.viewport()->width());
                const int rest = total - heading->sectionSize(4);
                EXPECT_NEAR(heading->sectionSize(0), rest * 3000.0 / 13000, 1);
                EXPECT_NEAR(heading->sectionSize(3), rest * 5000.0 / 13000, 1);
                EXPECT_GE(heading->sectionSize(4), heading->sectionSizeHint(4));
                EXPECT_GT(heading->sectionSize(4), metrics.horizontalAdvance(widest));
            }
        }
    }
}

TEST_F(SearchPanelTest, AddAppendsTheSelectedFileOnceAndOnlyWithAStatusAndAFind) {
    const QString a = put("a.mp3");
    addSongs({"/music/first.mp3"});
    search->Command39_Click(); // nothing searched yet
    EXPECT_EQ(panel->Playlist->items(), QStringList({"/music/first.mp3"}));
    runSearch("mp3");
    search->Command39_Click(); // no row selected
    EXPECT_EQ(panel->Playlist->ListCount(), 1);
    search->LstV1->selectRow(0);
    search->Command39_Click();
    search->Command39_Click();
    EXPECT_EQ(panel->Playlist->items(), QStringList({"/music/first.mp3", a}));
    search->Label26->clear(); // after STOP or EXIT
    addSongs({"/music/first.mp3"});
    search->Command39_Click(); // adds nothing, but still removes duplicates
    EXPECT_EQ(panel->Playlist->items(), QStringList({"/music/first.mp3", a}));
}

// ADD's timer follows the status line and the preview's position: while the preview does not play
// it rests, and a new status or a command to the preview wakes it; its ticks show what they would.
TEST_F(SearchPanelTest, TheAddButtonsTimerRestsWhileThePreviewDoesNotPlay) {
    ASSERT_TRUE(writeSineWav(drive + "/tone.wav", {.seconds = 20, .sampleRate = 8000, .channels = 1}));
    runSearch("wav");
    ASSERT_EQ(search->LstV1->rowCount(), 1);
    auto& timer = search->Timer20;
    timer.fire();
    EXPECT_TRUE(timer.resting()) << "nothing previewed";
    EXPECT_TRUE(search->Command39->isHidden());

    search->LstV1->selectRow(0);
    search->LstV1_DblClick(); // the status shows the song, the preview plays
    EXPECT_FALSE(timer.resting());
    render(0.2);
    timer.fire();
    EXPECT_FALSE(search->Command39->isHidden());
    EXPECT_FALSE(timer.resting()) << "a playing preview moves on";

    preview.controls.pause();
    timer.fire();
    EXPECT_TRUE(timer.resting());
    EXPECT_FALSE(search->Command39->isHidden());
    search->Command43_Click(); // STOP: the status is cleared
    EXPECT_FALSE(timer.resting());
    timer.fire();
    EXPECT_TRUE(search->Command39->isHidden());
    EXPECT_TRUE(timer.resting());
}

TEST_F(SearchPanelTest, PreviewDrivesTheReadoutsAndTheMarqueeAndKeepsTheJukeboxStopped) {
    ASSERT_TRUE(writeSineWav(drive + "/tone.wav", {.seconds = 200, .sampleRate = 8000, .channels = 1}));
    const QString tone = drive + "/tone.wav";
    runSearch("wav");
    ASSERT_EQ(search->LstV1->rowCount(), 1);
    auto& display = panel->trackDisplay();
    display.Timer11.setEnabled(true);
    display.Timer16.setEnabled(true);

    // No row selected: the timers start, the status turns yellow, nothing plays.
    search->LstV1_DblClick();
    EXPECT_TRUE(search->Timer21.Enabled());
    EXPECT_EQ(statusColour(*search), QColor(0xFF, 0xFF, 0));
    EXPECT_TRUE(preview.URL().isEmpty());
    search->StopPreviewTimers();

    search->LstV1->selectRow(0);
    const int closed = cdClosed;
    search->LstV1_DblClick();
    EXPECT_EQ(search->Label26->text(), tone);
    EXPECT_EQ(preview.URL(), tone);
    EXPECT_EQ(preview.playState(), 3);
    EXPECT_TRUE(preview.enabled());
    EXPECT_EQ(cdClosed, closed + 1);
    EXPECT_TRUE(display.lbltitle->isHidden());
    EXPECT_FALSE(display.Timer11.Enabled());
    EXPECT_FALSE(display.Timer16.Enabled());
    EXPECT_TRUE(search->Timer21.Enabled());
    EXPECT_TRUE(search->Timer23.Enabled());
    EXPECT_FALSE(search->Command43->isHidden());

    // "ADD" shows once the preview has started to play.
    search->Timer20.fire();
    EXPECT_TRUE(search->Command39->isHidden());
    render(0.2);
    search->Timer20.fire();
    EXPECT_FALSE(search->Command39->isHidden());

    struct Reading {
        double at;
        const char* elapsed;
    };
    for (const Reading r : {Reading{75, "01:15"}, Reading{7, "00:07"}}) {
        preview.controls.setCurrentPosition(r.at);
        render(0.1);
        search->Timer21.fire();
        search->Timer21.fire(); // Value before Max: a first position past the old Max shows a tick later
        EXPECT_EQ(display.Label11->text(), r.elapsed);
        EXPECT_EQ(display.Label10->text(), "/03:20");
        EXPECT_EQ(display.TimeSlider->Value(), int(r.at));
        EXPECT_EQ(display.TimeSlider->Max(), 200);
    }

    // Each Timer23 tick stops the jukebox again, copies the readouts and steps the marquee.
    ASSERT_GT(tone.size(), 30);
    const int cdRuns = cdOpened;
    const QString prefix = QStringLiteral("Now Playing  ");
    for (int tick = 1; tick <= 30; ++tick) {
        media.setEnabled(true);
        search->Timer23.fire();
        QString shown = tick <= 28 ? tone.left(tick) : tone.mid(tick - 28, 28);
        EXPECT_EQ(display.lbltitle->text(), prefix + shown) << tick;
        EXPECT_EQ(bool(display.lbltitle->alignment() & Qt::AlignRight), tick <= 28) << tick;
    }
    EXPECT_EQ(cdOpened, cdRuns + 30);
    EXPECT_FALSE(media.enabled());
    EXPECT_TRUE(display.lbltitle->isHidden());
    EXPECT_FALSE(c.MorphDisplay10->isHidden());
    EXPECT_EQ(display.Label4->text(), "00:07");
    EXPECT_EQ(display.Label19->text(), "/03:20");
}

TEST_F(SearchPanelTest, StopAndExitHandTheJukeboxBackAndLeaveThePreviewTimersOn) {
    ASSERT_TRUE(writeSineWav(drive + "/tone.wav", {.seconds = 5, .sampleRate = 8000, .channels = 1}));
    const QString jukeboxSong = song("j.wav", 4);
    addSongs({jukeboxSong});
    panel->Playlist->setListIndex(0);
    runSearch("wav");
    search->Command41_Click();
    search->LstV1->selectRow(0);
    search->LstV1_DblClick();
    render(0.2);
    search->Timer20.fire();
    ASSERT_FALSE(search->Command39->isHidden());

    // STOP with the mixer failing: the preview stops, the rest is left.
    mixerOk = false;
    search->Command43_Click();
    EXPECT_EQ(preview.playState(), 1);
    EXPECT_EQ(panel->SongTitle, jukeboxSong);
    EXPECT_FALSE(search->Label26->text().isEmpty());
    EXPECT_TRUE(media.URL().isEmpty());
    // STOP: the jukebox gets the playlist's song, the status empties and "ADD" goes.
    mixerOk = true;
    search->Command43_Click();
    EXPECT_EQ(media.URL(), jukeboxSong);
    EXPECT_TRUE(search->Label26->text().isEmpty());
    search->Timer20.fire();
    EXPECT_TRUE(search->Command39->isHidden());
    EXPECT_TRUE(search->Timer21.Enabled());
    EXPECT_TRUE(search->Timer23.Enabled());

    // EXIT: the panel stays open while the mixer does not, and goes once it does.
    mixerOk = false;
    search->Command40_Click();
    EXPECT_FALSE(search->Frame7->isHidden());
    mixerOk = true;
    search->Command40_Click();
    EXPECT_TRUE(search->Frame7->isHidden());
    EXPECT_TRUE(search->Timer21.Enabled());
    EXPECT_TRUE(search->Timer23.Enabled());
    EXPECT_EQ(searchCdRuns, 4);
}

} // namespace
} // namespace kelvane::testing
