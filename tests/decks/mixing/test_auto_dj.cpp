// Auto DJ: NextSong's choice of the next track and fade, and the two decks' volumes through a whole
// hand-over. When the readouts timer calls NextSong is the deck panel's and is tested there.
#include "decks/mixing/auto_dj.h"
#include "decks/mixing/cross_fader.h"
#include "mixing_fakes.h"

#include <QPushButton>
#include <gtest/gtest.h>

using namespace kelvane::decks;
using kelvane::decks::testing::FakeLists;
using kelvane::decks::testing::FakeVolumes;

TEST(AutoDj, TheButton) {
    QWidget panel;
    AutoDj dj(nullptr, nullptr, &panel);
    QPushButton* button = dj.CAutoDJ();
    EXPECT_EQ(button->parent(), &panel);
    EXPECT_EQ(button->text(), "Auto DJ");
    EXPECT_EQ(button->toolTip(), "Auto Mix Directories");
    EXPECT_TRUE(button->isCheckable());
    EXPECT_FALSE(dj.isOn());
    button->click();
    EXPECT_TRUE(dj.isOn());
}

TEST(AutoDj, NextSongFadesAndPlaysTheOtherDecksNextItem) {
    struct Case {
        const char* what;
        int ending;
        int count, current; // of the other deck
        int direction;
        int played; // item the other deck plays, 0 for none
    };
    const Case cases[] = {
        {"other list empty: the fade still starts", 1, 0, 0, 1, 0},
        {"other deck loaded its last item", 1, 3, 3, 1, 0},
        {"other deck loaded nothing, three items", 1, 3, 0, 1, 1},
        {"other deck loaded nothing, one item", 1, 1, 0, 1, 1},
        {"middle of the list", 1, 5, 2, 1, 3},
        {"deck 2 ends: deck 1 follows, fade to deck 1", 2, 2, 1, -1, 2},
        {"deck 2 ends, deck 1 at its last", 2, 2, 2, -1, 0},
    };
    for (const Case& c : cases) {
        CrossFader fader;
        FakeLists lists;
        AutoDj dj(&fader, &lists, nullptr);
        const int other = c.ending == 1 ? 2 : 1;
        lists.count[other] = c.count;
        lists.current[other] = c.current;
        dj.NextSong(c.ending);
        EXPECT_EQ(fader.FadeDirection(), c.direction) << c.what;
        if (c.played)
            EXPECT_EQ(lists.played, (std::vector<std::pair<int, int>>{{other, c.played}})) << c.what;
        else
            EXPECT_TRUE(lists.played.empty()) << c.what;
    }
}

TEST(AutoDj, BothDecksVolumesThroughAHandOver) {
    FakeVolumes decks;
    CrossFader fader(&decks);
    FakeLists lists;
    lists.fader = &fader;
    lists.count[2] = 2;
    AutoDj dj(&fader, &lists, nullptr);

    // Deck 1 ten seconds before its end: deck 2 loads at the fader's volume (centre: full).
    dj.NextSong(1);
    ASSERT_EQ(lists.played, (std::vector<std::pair<int, int>>{{2, 1}}));
    EXPECT_EQ(decks.volume[1], 100);
    EXPECT_EQ(decks.volume[2], 100);
    // Eight seconds later (80 steps) deck 1 is stopped two seconds before its end, at volume 20.
    for (int tick = 0; tick < 80; ++tick)
        fader.TimeDJ().fire();
    EXPECT_EQ(fader.value(), 80);
    EXPECT_EQ(decks.volume[1], 20);
    EXPECT_EQ(decks.volume[2], 100);
    for (int tick = 0; tick < 30; ++tick)
        fader.TimeDJ().fire();
    EXPECT_EQ(fader.value(), 100);
    EXPECT_EQ(decks.volume[1], 0);

    // Deck 2's end: deck 1 has nothing in its list; the fade to deck 1 still runs.
    dj.NextSong(2);
    EXPECT_EQ(lists.played.size(), 1u);
    for (int tick = 0; tick < 200; ++tick)
        fader.TimeDJ().fire();
    EXPECT_EQ(fader.value(), -100);
    EXPECT_EQ(decks.volume[2], 0);
    EXPECT_EQ(decks.volume[1], 100);
}
