// The jukebox's transport: what each button shows and hides, PLAY, PAUSE, STOP, NEXT and Back on
// real songs, the shuffle and continue modes and their timers, HELP, HIDE, the playlist's sideways
// extent and the two move routines.
#include "jukebox_fixture.h"

#include "mainwindow/now_playing_window.h"
#include "platform/forms/layout_scaler.h"

#include <QFontMetrics>
#include <QListView>
#include <QStyle>
#include <QTest>

#include <map>
#include <set>
#include <string>

namespace kelvane::testing {
namespace {

using mainwindow::JukeboxPanel;

// Each row is checked twice on the same fixture. With every tracked widget hidden, the click must
// reveal exactly the shows set; with every widget shown, the next click must hide exactly the
// hides set. Any widget the button leaves alone keeps the state set just before the click, so an
// extra or missing show or hide makes the sets differ.
TEST_F(JukeboxTest, EachButtonShowsAndHidesExactlyItsPanels) {
    std::map<std::string, QWidget*> tracked = {{"lbltitle", panel->trackDisplay().lbltitle},
                                               {"Frame6", panel->slideshow().Frame6},
                                               {"Frame2", c.Frame2},
                                               {"Frame3", c.Frame3},
                                               {"Picture10", c.Picture10},
                                               {"Picture14", c.Picture14},
                                               {"Command35", panel->Command35},
                                               {"Command17", panel->Command17},
                                               {"Playlist", panel->Playlist},
                                               {"MorphDisplay10", c.MorphDisplay10},
                                               {"f", panel->slideshow().f},
                                               {"shuff", panel->shuff},
                                               {"cont", panel->cont},
                                               {"Frame8", c.Frame8}};
    using Names = std::set<std::string>;
    struct Row {
        QPushButton* button;
        Names shows, hides;
    };
    // Command23 is PLAY, Command21 NEXT, Command12 Back and Command22 STOP, as the later tests use
    // them. STOP is the only row that shows just MorphDisplay10 and hides the slideshow, the title
    // and both mode markers.
    const std::vector<Row> rows = {
        {panel->Command23,
         {"lbltitle", "Frame6", "Frame2", "Frame3", "Picture10", "Picture14", "Command35", "Command17",
          "Playlist"},
         {"MorphDisplay10"}},
        {panel->Command21, {"Picture14", "Frame2", "Frame3", "Playlist", "Picture10"}, {"MorphDisplay10"}},
        {panel->Command12, {"Picture14", "Frame2", "Playlist", "Picture10"}, {"MorphDisplay10"}},
        {panel->Command22, {"MorphDisplay10"}, {"f", "Frame6", "lbltitle", "shuff", "cont"}},
        {panel->Command33,
         {"Command35", "Command17", "Frame6", "Frame2", "Frame3", "Frame8", "Picture10", "Picture14",
          "Playlist"},
         {"MorphDisplay10"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.button->text().toStdString());
        for (auto& [name, w] : tracked)
            w->hide();
        row.button->click();
        Names shown;
        for (auto& [name, w] : tracked)
            if (!w->isHidden())
                shown.insert(name);
        EXPECT_EQ(shown, row.shows);

        for (auto& [name, w] : tracked)
            w->show();
        row.button->click();
        Names hidden;
        for (auto& [name, w] : tracked)
            if (w->isHidden())
                hidden.insert(name);
        EXPECT_EQ(hidden, row.hides);
    }
}

// With nothing ever chosen, PLAY still closes the CD, stops the preview, starts Timer11 and
// Timer16 and enables the player. Only then does it report a single error box.
TEST_F(JukeboxTest, PlayClosesTheCdStopsThePreviewAndRunsTheDisplayTimers) {
    panel->Command23->click();
    EXPECT_EQ(cdClosed, 1);
    EXPECT_EQ(previewStopped, 1);
    EXPECT_TRUE(panel->trackDisplay().Timer11.Enabled());
    EXPECT_TRUE(panel->trackDisplay().Timer16.Enabled());
    EXPECT_TRUE(media.enabled());
    // Nothing was ever chosen.
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, "No file to play");
    EXPECT_EQ(boxes.shown()[0].title, "Error");
}

// The clocked player knows the length once the URL is set, so Max is 6 right after the
// double-click. After 3.4 s and a tick, PAUSE then PLAY leaves the song at the whole second 3.0,
// not at the player's 3.4. The advance while paused changes nothing, because the player only moves
// in state 3.
TEST_F(JukeboxTest, PauseThenPlayResumesAtThePausedSecond) {
    addSongs({song("a.wav", 6)});
    panel->trackDisplay().Timer11.setEnabled(true);
    doubleClick(0);
    EXPECT_EQ(media.playState(), 3);
    EXPECT_EQ(panel->trackDisplay().TimeSlider->Max(), 6);
    media.advance(3.4);
    panel->trackDisplay().Timer11.fire();
    panel->Command24->click(); // PAUSE
    EXPECT_EQ(media.playState(), 2);
    media.advance(1);          // paused: no time passes in the song
    panel->Command23->click(); // PLAY
    EXPECT_EQ(media.playState(), 3);
    EXPECT_DOUBLE_EQ(media.currentPosition(), 3.0);
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(JukeboxTest, StopRewindsAndLeavesShuffleAndContinueIdle) {
    addSongs({song("a.wav", 4), song("b.wav", 4)});
    panel->trackDisplay().Timer11.setEnabled(true);
    ASSERT_TRUE(panel->Timer12.Enabled() && panel->Timer13.Enabled()); // both modes on from start-up
    doubleClick(0);
    media.advance(2);
    panel->trackDisplay().Timer11.fire();
    ASSERT_EQ(panel->trackDisplay().TimeSlider->Value(), 2);
    panel->Command22->click(); // STOP
    // STOP is expected to leave the player paused (2) and disabled rather than in its stopped
    // state 1. Three rounds of both mode timers must then open no file and keep the first entry
    // selected.
    EXPECT_EQ(media.playState(), 2);
    EXPECT_FALSE(media.enabled());
    EXPECT_EQ(panel->trackDisplay().TimeSlider->Value(), 0);
    EXPECT_DOUBLE_EQ(media.currentPosition(), 0);
    EXPECT_EQ(cdOpened, 1);
    const int opened = media.opened();
    for (int i = 0; i < 3; ++i) {
        panel->Timer12.fire();
        panel->Timer13.fire();
    }
    EXPECT_EQ(media.opened(), opened);
    EXPECT_EQ(media.playState(), 2);
    EXPECT_EQ(panel->Playlist->ListIndex(), 0);
    // PLAY after STOP starts the song from its beginning.
    panel->Command23->click();
    EXPECT_EQ(media.playState(), 3);
    EXPECT_DOUBLE_EQ(media.currentPosition(), 0);
    EXPECT_TRUE(media.enabled());
}

// Presses SHUFFLE (s) or CONT (c) and reads the two modes and their markers.
TEST_F(JukeboxTest, ModeButtonsSwitchTheTimersAndTheirMarkers) {
    // The rows follow one rule. Pressing the button of a mode that is on turns both modes off;
    // pressing the button of a mode that is off turns on only that mode and shows its marker. Both
    // start on, so it takes two presses to select one mode, which is why other tests click twice.
    struct Row {
        const char* presses;
        bool shuffle, cont, shuffMarker, contMarker;
    };
    const Row rows[] = {
        {"", true, true, false, false}, // start-up: both on, no marker
        {"s", false, false, false, false},   {"ss", true, false, true, false},
        {"sss", false, false, false, false}, // switched off: its marker goes
        {"ssc", false, true, false, true},   {"sscc", false, false, false, false},
        {"cc", false, true, false, true},    {"ccs", true, false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.presses);
        // Without this, the presses of earlier rows would carry into the next row.
        SetUp(); // a fresh jukebox
        for (const char* p = row.presses; *p; ++p)
            (*p == 's' ? panel->Command30 : panel->Command31)->click();
        EXPECT_EQ(panel->Timer12.Enabled(), row.shuffle);
        EXPECT_EQ(panel->Timer13.Enabled(), row.cont);
        EXPECT_EQ(!panel->shuff->isHidden(), row.shuffMarker);
        EXPECT_EQ(!panel->cont->isHidden(), row.contMarker);
    }
}

// Continue alone over three entries. After a.wav ends, a tick loads the broken file, which the
// clocked player ends at once, so the next tick moves on to c.wav. Once the end of the list is
// reached, ticks open nothing and the selection stays on the last entry.
TEST_F(JukeboxTest, ContinuePlaysOnSkipsAnUnplayableEntryAndStaysSilentAtTheEnd) {
    const QString a = song("a.wav", 2), c3 = song("c.wav", 2);
    const QString broken = dir.filePath("broken.wav");
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a song");
    }
    addSongs({a, broken, c3});
    panel->Command31->click();
    panel->Command31->click(); // continue only
    ASSERT_TRUE(panel->Timer13.Enabled() && !panel->Timer12.Enabled());
    doubleClick(0);
    panel->Timer13.fire(); // still playing: nothing
    EXPECT_EQ(media.URL(), a);
    media.finish();
    panel->Timer13.fire();
    EXPECT_EQ(media.URL(), broken);
    EXPECT_EQ(media.playState(), 1); // could not be played
    panel->Timer13.fire();
    EXPECT_EQ(media.URL(), c3);
    EXPECT_EQ(media.playState(), 3);
    EXPECT_EQ(panel->SongTitle, c3);
    media.finish();
    const int opened = media.opened();
    for (int i = 0; i < 3; ++i)
        panel->Timer13.fire();
    EXPECT_EQ(media.opened(), opened); // silent, trying every second
    EXPECT_EQ(media.playState(), 1);
    EXPECT_EQ(panel->Playlist->ListIndex(), 2);
}

// Each round finishes the song, and one shuffle tick reloads the same file from 0. opened()
// reaches 4: one for the double-click and three for the replays.
TEST_F(JukeboxTest, ShuffleOnAOneEntryListReplaysIt) {
    const QString a = song("a.wav", 2);
    addSongs({a});
    panel->Command30->click();
    panel->Command30->click(); // shuffle only
    doubleClick(0);
    for (int round = 0; round < 3; ++round) {
        media.finish();
        panel->Timer12.fire();
        EXPECT_EQ(media.URL(), a);
        EXPECT_EQ(media.playState(), 3);
        EXPECT_DOUBLE_EQ(media.currentPosition(), 0);
    }
    EXPECT_EQ(media.opened(), 4);
}

// Both modes are on from start-up. After CLEAR empties the list under the playing song, a shuffle
// tick at the song's end finds nothing to pick and opens no file.
TEST_F(JukeboxTest, ShuffleOnAnEmptyListStaysSilent) {
    const QString a = song("a.wav", 1);
    addSongs({a});
    doubleClick(0);
    panel->Command28->click(); // CLEAR: the song plays on
    media.finish();
    panel->Timer12.fire();
    EXPECT_EQ(media.playState(), 1);
    EXPECT_EQ(media.opened(), 1);
}

TEST_F(JukeboxTest, NextAndBackStepThroughThePlaylist) {
    const QString a = song("a.wav"), b = song("b.wav");
    struct Row {
        int selectedBefore;
        bool next;
        int selectedAfter;
        QString url;
    };
    // A selection of -1 means none. NEXT past the last entry keeps the selection, and Back from
    // the first entry clears it; either way nothing loads, so the URL and SongTitle stay empty and
    // the player stays in state 0.
    const Row rows[] = {
        {-1, true, 0, a}, // nothing selected: NEXT takes the first
        {0, true, 1, b},
        {1, true, 1, QString()}, // past the last: nothing happens
        {1, false, 0, a},
        {0, false, -1, QString()}, // Back from the first: no selection, no song
        {-1, false, -1, QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.selectedBefore << (row.next ? " NEXT" : " Back"));
        SetUp();
        addSongs({a, b});
        panel->Playlist->setListIndex(row.selectedBefore);
        (row.next ? panel->Command21 : panel->Command12)->click();
        EXPECT_EQ(panel->Playlist->ListIndex(), row.selectedAfter);
        EXPECT_EQ(media.URL(), row.url);
        EXPECT_EQ(media.playState(), row.url.isEmpty() ? 0 : 3);
        EXPECT_EQ(panel->SongTitle, row.url);
    }
}

// Entries exist but none is selected, so the double-click reports no file, still closes the CD
// once and loads nothing.
TEST_F(JukeboxTest, DoubleClickWithoutASelectionHasNoFileToPlay) {
    addSongs({song("a.wav")});
    panel->Playlist_DblClick();
    EXPECT_EQ(boxes.shownTexts(), QStringList{"No file to play"});
    EXPECT_EQ(cdClosed, 1);
    EXPECT_EQ(media.playState(), 0);
}

// Timer14 copies the player's URL into SongTitle. With a song but an empty list, PAUSE leaves the
// song playing; once the list holds an entry, it pauses.
TEST_F(JukeboxTest, PauseNeedsAPlaylistAndASong) {
    const QString a = song("a.wav");
    media.setURL(a); // loaded from elsewhere (HELP, for one)
    panel->Timer14.fire();
    EXPECT_EQ(panel->SongTitle, a);
    panel->Command24->click();
    EXPECT_EQ(media.playState(), 3); // empty playlist: nothing
    addSongs({a});
    panel->Command24->click();
    EXPECT_EQ(media.playState(), 2);
}

// HELP looks for instructions.mp3 in the program folder. While the file is missing, it shows one
// box naming it and the song plays on. Once the file exists, it takes over the player, and
// SongTitle follows on the next Timer14 tick.
TEST_F(JukeboxTest, HelpPlaysTheInstructionsFromTheProgramFolder) {
    ASSERT_TRUE(QDir().mkpath(dir.filePath("program")));
    // Missing: a clear message, and the song goes on.
    const QString a = song("a.wav");
    addSongs({a});
    doubleClick(0);
    panel->Command34->click();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_TRUE(boxes.shown()[0].text.contains("instructions.mp3"));
    EXPECT_EQ(media.URL(), a);
    EXPECT_EQ(media.playState(), 3);

    const QString help = song("program/instructions.mp3", 3);
    panel->Command34->click();
    EXPECT_EQ(media.URL(), help);
    EXPECT_EQ(media.playState(), 3);
    EXPECT_EQ(panel->SongTitle, a); // the song it replaced, until the next second
    panel->Timer14.fire();
    EXPECT_EQ(panel->SongTitle, help);
}

// LoadBeforeCdAudio sets the volume to 100. Command17 cannot raise it past that, and each
// Command35 press takes 10 off.
TEST_F(JukeboxTest, VolumeButtonsStepByTenWithinTheRange) {
    panel->LoadBeforeCdAudio();
    EXPECT_EQ(media.volume(), 100);
    panel->Command17->click();
    EXPECT_EQ(media.volume(), 100);
    panel->Command35->click();
    panel->Command35->click();
    EXPECT_EQ(media.volume(), 80);
}

// Command18 hides the main window and shows the now-playing window. A second press shows it
// without loading it again, which the unchanged Image1 geometry checks.
TEST_F(JukeboxTest, HideShowsTheNowPlayingWindowAndItsClickBringsTheMainWindowBack) {
    panel->Command18->click();
    EXPECT_EQ(mainHidden, 1);
    auto& form2 = panel->Form2();
    EXPECT_FALSE(form2.isHidden());
    EXPECT_TRUE(form2.loaded());
    const QRect picture = form2.Image1->geometry();
    form2.hide();
    panel->Command18->click(); // shown again, not loaded again
    EXPECT_FALSE(form2.isHidden());
    EXPECT_EQ(form2.Image1->geometry(), picture);
    // A click on the picture (over the panel) brings the main window back.
    form2.Image1->show();
    QTest::mouseClick(form2.Picture2, Qt::LeftButton, {}, form2.Image1->geometry().center());
    EXPECT_EQ(mainMaximised, 1);
    EXPECT_FALSE(form2.isHidden()); // it stays open
}

// The extent is the pixel width of the longest entry in the list's own font, plus the scroll bar's
// width. The 30-pixel font makes a measurement taken in any other font fail. After CLEAR, the
// recomputed extent is 0.
TEST_F(JukeboxTest, HorizontalExtentIsTheWidestEntryInTheListsOwnFont) {
    const QString shortPath = "/m/a.mp3";
    const QString longPath = "/music/a rather long folder name/and an even longer song title.mp3";
    addSongs({shortPath, longPath});
    QFont big = panel->Playlist->font();
    big.setPixelSize(30);
    panel->Playlist->setFont(big);
    panel->Horizental();
    QListView* view = panel->Playlist->view();
    const int bar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    EXPECT_EQ(panel->Playlist->HorizontalExtent(), QFontMetrics(big).horizontalAdvance(longPath) + bar);
    panel->Command28->click();
    panel->Horizental();
    EXPECT_EQ(panel->Playlist->HorizontalExtent(), 0);
}

TEST_F(JukeboxTest, MoveUpAndDownMoveTheSelectedEntry) {
    struct Row {
        int selected;
        bool up;
        QStringList after;
        int selectedAfter;
    };
    // The moved entry keeps the selection. At either end, or with no selection (-1), the list and
    // the selection stay as they were, and both routines return 0 in every row.
    const Row rows[] = {
        {1, true, {"B", "A", "C"}, 0},  {1, false, {"A", "C", "B"}, 2},  {0, true, {"A", "B", "C"}, 0},
        {2, false, {"A", "B", "C"}, 2}, {-1, true, {"A", "B", "C"}, -1}, {-1, false, {"A", "B", "C"}, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.selected << (row.up ? " up" : " down"));
        forms::ListBox list;
        for (const char* t : {"A", "B", "C"})
            list.AddItem(QString::fromLatin1(t));
        list.setListIndex(row.selected);
        EXPECT_EQ(row.up ? JukeboxPanel::MoveUp_Click(list) : JukeboxPanel::MoveDown_Click(list), 0);
        EXPECT_EQ(list.items(), row.after);
        EXPECT_EQ(list.ListIndex(), row.selectedAfter);
    }
}

// Starting with Command12 hidden, the call hides the playlist, Frame2 and Picture10. It also moves
// Picture8 up from 718 to the top and swaps which of Command11 and Command12 is visible.
TEST_F(JukeboxTest, HiddenCompactButtonFoldsThePlaylistAway) {
    panel->Command12->hide();
    c.Picture8->move(0, 718);
    panel->Command11_Click();
    EXPECT_TRUE(panel->Playlist->isHidden());
    EXPECT_TRUE(c.Frame2->isHidden());
    EXPECT_TRUE(c.Picture10->isHidden());
    EXPECT_EQ(c.Picture8->pos(), QPoint(0, 0));
    EXPECT_FALSE(panel->Command12->isHidden());
    EXPECT_TRUE(panel->Command11->isHidden());
}

// The four panels are hidden first so that LoadAfterCdAudio is seen to show them again. The 164 by
// 150 picture matches a width of 180: 180 / 1.1 is 163.6, which rounds to 164, and 180 / 1.2 is
// 150.
TEST_F(JukeboxTest, StartUpShowsTheJukeboxAndRunsItsDisplayTimers) {
    for (QWidget* w : {c.Frame2, c.Frame3, c.Picture10, c.Picture14})
        w->hide();
    panel->LoadBeforeCdAudio();
    EXPECT_FALSE(panel->slideshow().f->isHidden());
    EXPECT_TRUE(media.enabled());
    panel->LoadAfterCdAudio();
    for (QWidget* w : {c.Frame2, c.Frame3, c.Picture10, c.Picture14, static_cast<QWidget*>(panel->Playlist),
                       static_cast<QWidget*>(panel->Command35), static_cast<QWidget*>(panel->Command17)})
        EXPECT_FALSE(w->isHidden()) << w->objectName().toStdString();
    EXPECT_TRUE(panel->trackDisplay().Timer11.Enabled());
    EXPECT_TRUE(panel->trackDisplay().Timer16.Enabled());
    // The picture: 0, 0, its width / 1.1 by its width / 1.2.
    EXPECT_EQ(panel->slideshow().Image4->geometry(), QRect(0, 0, 164, 150));
}

// Every expected geometry here is double: Image4 goes from 180 by 150 to 360 by 300. After
// FitImage4, the fitted 164 by 150 becomes 328 by 300.
TEST_F(JukeboxTest, ControlsScaleWithTheWindowOnceRegistered) {
    forms::LayoutScaler scaler(&form);
    panel->RegisterLayout(scaler);
    form.resize(2044, 1540);
    scaler.rescale();
    EXPECT_EQ(panel->Playlist->geometry(), QRect(20, 56, 628, 424));
    EXPECT_EQ(panel->Command29->geometry(), QRect(416, 54, 128, 42));
    EXPECT_EQ(panel->trackDisplay().TimeSlider->geometry(), QRect(16, 12, 326, 16));
    EXPECT_EQ(panel->slideshow().Image4->geometry(), QRect(0, 0, 360, 300));
    // The start-up fit keeps working on the design rectangle under the scaler.
    panel->slideshow().FitImage4();
    EXPECT_EQ(panel->slideshow().Image4->geometry(), QRect(0, 0, 328, 300));
}

} // namespace
} // namespace kelvane::testing
