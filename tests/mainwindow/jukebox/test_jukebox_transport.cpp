// The jukebox's transport: what each button shows and hides, PLAY, PAUSE, STOP, NEXT and Back on
// real songs, the shuffle and continue modes and their timers, HELP, HIDE, the playlist's sideways
// extent and the two move routines.
#include "jukebox_fixture.h"

#include "mainwindow/jukebox/now_playing_window.h"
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

TEST_F(JukeboxTest, PauseThenPlayResumesAtThePausedSecond) {
    addSongs({song("a.wav", 4)});
    auto& t = panel->trackDisplay();
    t.Timer11.setEnabled(true);
    doubleClick(0);
    EXPECT_EQ(media.playState(), 3);
    render(1.6);
    // The length is known once decoding has begun, after the double-click: the first tick sets
    // Max, and the position shows from the next one.
    t.Timer11.fire();
    t.Timer11.fire();
    EXPECT_EQ(t.TimeSlider->Max(), 4);
    EXPECT_EQ(t.TimeSlider->Value(), 2);
    panel->Command24->click(); // PAUSE
    EXPECT_EQ(media.playState(), 2);
    EXPECT_EQ(render(0.5), 0.0);
    EXPECT_NEAR(media.controls.currentPosition(), 1.6, 0.01);
    panel->Command23->click(); // PLAY
    EXPECT_EQ(media.playState(), 3);
    EXPECT_NEAR(media.controls.currentPosition(), 2.0, 0.01);
    EXPECT_GT(render(0.5), 0.0);
    EXPECT_NEAR(media.controls.currentPosition(), 2.5, 0.01);
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// A ten-minute mp3 paused at 2:05 for a minute, the timers firing as that minute fires them, and
// PLAY on a window whose thread stalls: the timers that came due meanwhile run in one turn straight
// after it, before the engine has played anything, and the user, hearing nothing yet, presses PLAY
// again. Rewriting the URL of the song already loaded restarts it without reading its length again,
// so the track slider keeps its length and second, and both presses resume at 2:05; with shuffle and
// continue on (as from start-up) neither timer moves to another song.
TEST_F(JukeboxTest, PlayAfterAMinutesPauseOnAStalledWindowResumesTheSameSongAtItsSecond) {
    const QString longSong = dir.filePath("long.mp3");
    ASSERT_TRUE(encodeMp3(longSong, {.seconds = 600, .sampleRate = 22050, .channels = 1}, Mp3Mode::Cbr128));
    addSongs({longSong, song("b.wav", 4), song("c.wav", 4)});
    ASSERT_TRUE(panel->Timer12.Enabled() && panel->Timer13.Enabled());
    auto& t = panel->trackDisplay();
    t.Timer11.setEnabled(true);
    t.Timer16.setEnabled(true);
    // Every timer of the jukebox once, as a turn of a window that stalled runs them.
    const auto stalledTurn = [&] {
        panel->Timer12.fire();
        t.Timer11.fire();
        panel->Timer13.fire();
        panel->Timer14.fire();
        t.Timer16.fire();
    };
    doubleClick(0);
    render(0.5);
    t.TimeSlider_Change(125); // dragged to 2:05
    render(0.4);
    stalledTurn(); // Max first: the second shows at the next tick
    stalledTurn();
    ASSERT_EQ(t.TimeSlider->Max(), 600);
    ASSERT_EQ(t.TimeSlider->Value(), 125);

    panel->Command24->click(); // PAUSE
    for (int second = 0; second < 60; ++second) {
        for (int tick = 0; tick < 40; ++tick) {
            t.Timer11.fire();
            if ((second * 40 + tick) % 32 == 0)
                t.Timer16.fire();
        }
        panel->Timer12.fire();
        panel->Timer13.fire();
        panel->Timer14.fire();
        ASSERT_EQ(render(1.0), 0.0) << second;
    }
    EXPECT_EQ(media.playState(), 2);
    EXPECT_EQ(t.TimeSlider->Value(), 125);

    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        panel->Command23->click(); // PLAY
        stalledTurn();
        EXPECT_EQ(media.URL(), longSong);
        EXPECT_EQ(media.playState(), 3);
        EXPECT_EQ(t.TimeSlider->Max(), 600);
        EXPECT_EQ(t.TimeSlider->Value(), 125);
    }
    EXPECT_GT(render(1.0), 0.0);
    EXPECT_NEAR(media.controls.currentPosition(), 126.0, 0.01);
    for (int second = 0; second < 3; ++second) {
        render(1.0);
        stalledTurn();
    }
    EXPECT_EQ(media.URL(), longSong);
    EXPECT_EQ(panel->Playlist->ListIndex(), 0);
    EXPECT_NEAR(media.controls.currentPosition(), 129.0, 0.01);
    EXPECT_EQ(t.TimeSlider->Value(), 129);
}

TEST_F(JukeboxTest, StopRewindsAndLeavesShuffleAndContinueIdle) {
    const QString a = song("a.wav", 4);
    addSongs({a, song("b.wav", 4)});
    auto& t = panel->trackDisplay();
    t.Timer11.setEnabled(true);
    ASSERT_TRUE(panel->Timer12.Enabled() && panel->Timer13.Enabled()); // both modes on from start-up
    doubleClick(0);
    render(2);
    t.Timer11.fire();
    t.Timer11.fire();
    ASSERT_EQ(t.TimeSlider->Value(), 2);
    panel->Command22->click(); // STOP
    EXPECT_EQ(media.playState(), 2);
    EXPECT_FALSE(media.enabled());
    EXPECT_EQ(t.TimeSlider->Value(), 0);
    EXPECT_NEAR(media.controls.currentPosition(), 0, 0.01);
    EXPECT_EQ(cdOpened, 1);
    for (int i = 0; i < 3; ++i) {
        panel->Timer12.fire();
        panel->Timer13.fire();
        EXPECT_EQ(render(1.0), 0.0);
    }
    EXPECT_EQ(media.URL(), a);
    EXPECT_EQ(media.playState(), 2);
    EXPECT_EQ(panel->Playlist->ListIndex(), 0);
    // PLAY after STOP starts the song from its beginning.
    panel->Command23->click();
    EXPECT_EQ(media.playState(), 3);
    EXPECT_NEAR(media.controls.currentPosition(), 0, 0.01);
    EXPECT_TRUE(media.enabled());
}

// Presses SHUFFLE (s) or CONT (c) and reads the two modes and their markers.
TEST_F(JukeboxTest, ModeButtonsSwitchTheTimersAndTheirMarkers) {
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
        SetUp(); // a fresh jukebox
        for (const char* p = row.presses; *p; ++p)
            (*p == 's' ? panel->Command30 : panel->Command31)->click();
        EXPECT_EQ(panel->Timer12.Enabled(), row.shuffle);
        EXPECT_EQ(panel->Timer13.Enabled(), row.cont);
        EXPECT_EQ(!panel->shuff->isHidden(), row.shuffMarker);
        EXPECT_EQ(!panel->cont->isHidden(), row.contMarker);
    }
}

TEST_F(JukeboxTest, ContinuePlaysOnSkipsAnUnplayableEntryAndStaysSilentAtTheEnd) {
    const QString a = song("a.wav", 1), c3 = song("c.wav", 1);
    const QString notes = dir.filePath("notes.mp3");
    ASSERT_TRUE(writeNotAudio(notes));
    addSongs({a, notes, c3});
    onlyMode(panel->Command31);
    ASSERT_TRUE(panel->Timer13.Enabled() && !panel->Timer12.Enabled());
    doubleClick(0);
    render(0.5);
    panel->Timer13.fire(); // still playing: nothing
    EXPECT_EQ(media.URL(), a);
    render(1.0);
    EXPECT_EQ(media.playState(), 1);
    panel->Timer13.fire();
    EXPECT_EQ(media.URL(), notes);
    EXPECT_EQ(media.playState(), 1); // could not be played
    panel->Timer13.fire();
    EXPECT_EQ(media.URL(), c3);
    EXPECT_EQ(media.playState(), 3);
    EXPECT_EQ(panel->SongTitle, c3);
    EXPECT_GT(render(0.5), 0.0);
    render(1.0);
    for (int i = 0; i < 3; ++i) {
        panel->Timer13.fire();
        EXPECT_EQ(render(1.0), 0.0); // silent, trying every second
    }
    EXPECT_EQ(media.URL(), c3);
    EXPECT_EQ(media.playState(), 1);
    EXPECT_EQ(panel->Playlist->ListIndex(), 2);
}

// SHUFFLE's and CONT's timers look for a song that has ended: while none plays (nothing loaded, or
// paused) only a command to the player can end one, so they rest until the next command; a playing
// song keeps them awake, and the one that ends is found as before.
TEST_F(JukeboxTest, TheModeTimersRestWhileNoSongPlaysAndFindTheEndAsBefore) {
    const QString a = song("a.wav", 1), b = song("b.wav", 1);
    addSongs({a, b});
    onlyMode(panel->Command31);
    ASSERT_TRUE(panel->Timer13.Enabled());
    panel->Timer13.fire();
    EXPECT_TRUE(panel->Timer13.resting()) << "nothing loaded";
    doubleClick(0);
    EXPECT_FALSE(panel->Timer13.resting());
    render(0.5);
    panel->Timer13.fire();
    EXPECT_FALSE(panel->Timer13.resting()) << "a playing song may end at any tick";
    panel->Command24->click(); // PAUSE
    panel->Timer13.fire();
    EXPECT_TRUE(panel->Timer13.resting());
    EXPECT_EQ(media.URL(), a);
    media.controls.play();
    EXPECT_FALSE(panel->Timer13.resting());
    render(1.0);
    ASSERT_EQ(media.playState(), 1);
    panel->Timer13.fire();
    EXPECT_EQ(media.URL(), b);
    EXPECT_EQ(media.playState(), 3);
    EXPECT_FALSE(panel->Timer13.resting());
}

TEST_F(JukeboxTest, ShuffleOnAOneEntryListReplaysIt) {
    const QString a = song("a.wav", 1);
    addSongs({a});
    onlyMode(panel->Command30);
    doubleClick(0);
    for (int round = 0; round < 3; ++round) {
        render(1.5);
        EXPECT_EQ(media.playState(), 1);
        panel->Timer12.fire();
        EXPECT_EQ(media.URL(), a);
        EXPECT_EQ(media.playState(), 3);
        EXPECT_GT(render(0.25), 0.0);
    }
}

TEST_F(JukeboxTest, ShufflePicksAnyEntryTheEndedOneIncluded) {
    const QStringList songs = {song("a.wav", 0.1), song("b.wav", 0.1), song("c.wav", 0.1)};
    addSongs(songs);
    onlyMode(panel->Command30);
    doubleClick(0);
    std::set<int> picked;
    int repeats = 0;
    // 60 picks among three: every entry comes up and a pick repeats the song that just ended, all
    // but certainly (a miss is about one in ten billion).
    for (int round = 0; round < 60; ++round) {
        const int before = panel->Playlist->ListIndex();
        render(0.2);
        ASSERT_EQ(media.playState(), 1);
        panel->Timer12.fire();
        const int at = panel->Playlist->ListIndex();
        ASSERT_GE(at, 0);
        ASSERT_LT(at, songs.size());
        EXPECT_EQ(media.URL(), songs[at]);
        EXPECT_EQ(panel->SongTitle, songs[at]);
        EXPECT_EQ(media.playState(), 3);
        picked.insert(at);
        repeats += at == before;
    }
    EXPECT_EQ(picked, (std::set<int>{0, 1, 2}));
    EXPECT_GT(repeats, 0);
}

TEST_F(JukeboxTest, ShuffleOnAnEmptyListStaysSilent) {
    const QString a = song("a.wav", 1);
    addSongs({a});
    onlyMode(panel->Command30);
    doubleClick(0);
    panel->Command28->click(); // CLEAR: the song plays on
    EXPECT_GT(render(0.5), 0.0);
    render(1.0);
    for (int i = 0; i < 2; ++i) {
        panel->Timer12.fire();
        EXPECT_EQ(render(1.0), 0.0);
    }
    EXPECT_EQ(media.playState(), 1);
    EXPECT_EQ(media.URL(), a);
}

TEST_F(JukeboxTest, NextAndBackStepThroughThePlaylist) {
    const QString a = song("a.wav"), b = song("b.wav");
    struct Row {
        int selectedBefore;
        bool next;
        int selectedAfter;
        QString url;
    };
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

TEST_F(JukeboxTest, DoubleClickWithoutASelectionHasNoFileToPlay) {
    addSongs({song("a.wav")});
    panel->Playlist_DblClick();
    EXPECT_EQ(boxes.shownTexts(), QStringList{"No file to play"});
    EXPECT_EQ(cdClosed, 1);
    EXPECT_EQ(media.playState(), 0);
}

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

TEST_F(JukeboxTest, VolumeButtonsStepByTenWithinTheRange) {
    panel->LoadBeforeCdAudio();
    EXPECT_EQ(media.settings.volume(), 100);
    panel->Command17->click();
    EXPECT_EQ(media.settings.volume(), 100);
    panel->Command35->click();
    panel->Command35->click();
    EXPECT_EQ(media.settings.volume(), 80);
}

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
    EXPECT_EQ(panel->slideshow().Image4->geometry(), QRect(0, 0, 151, 138));
}

TEST_F(JukeboxTest, ControlsScaleWithTheWindowOnceRegistered) {
    forms::LayoutScaler scaler(&form);
    panel->RegisterLayout(scaler);
    form.resize(2044, 1540);
    scaler.rescale();
    EXPECT_EQ(panel->Playlist->geometry(), QRect(20, 96, 628, 384));
    EXPECT_EQ(panel->Command29->geometry(), QRect(416, 54, 128, 42));
    EXPECT_EQ(panel->trackDisplay().TimeSlider->geometry(), QRect(16, 12, 326, 16));
    EXPECT_EQ(panel->slideshow().Image4->geometry(), QRect(0, 0, 332, 276));
    // The start-up fit keeps working on the design rectangle under the scaler.
    panel->slideshow().FitImage4();
    EXPECT_EQ(panel->slideshow().Image4->geometry(), QRect(0, 0, 302, 276));
}

} // namespace
} // namespace kelvane::testing
