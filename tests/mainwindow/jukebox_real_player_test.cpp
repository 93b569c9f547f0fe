// The jukebox's transport on the program's real media player, the audio engine rendering offline:
// pause and resume, STOP against the two modes, the end of the list, shuffle on one entry, and an
// entry that cannot be played.
#include "jukebox_fixture.h"

#include "mainwindow/media_player_port.h"

#include <QFile>

#include <cmath>
#include <vector>

namespace kelvane::testing {
namespace {

class RealPlayerTest : public JukeboxTest {
protected:
    mainwindow::JukeboxMedia& player() override { return port; }

    // Lets the engine play the given seconds.
    double render(double seconds) {
        std::vector<float> out(2 * static_cast<std::size_t>(std::llround(seconds * audio::kSampleRate)));
        engine.render(out);
        double sum = 0;
        for (float v : out)
            sum += double(v) * v;
        return out.empty() ? 0 : std::sqrt(sum / double(out.size()));
    }
    void onlyMode(QPushButton* button) {
        button->click();
        button->click();
    }

    audio::Engine engine{audio::Engine::Options{.openDevice = false}};
    mediaplayer::MediaPlayer Media{engine, QStringLiteral("Media")};
    mainwindow::MediaPlayerPort port{Media};
};

TEST_F(RealPlayerTest, PauseThenPlayResumesAtThePausedSecond) {
    addSongs({song("a.wav", 4)});
    panel->trackDisplay().Timer11.setEnabled(true);
    doubleClick(0);
    EXPECT_EQ(port.playState(), 3);
    render(1.6);
    // The length is known once decoding has begun, after the double-click: the first tick sets
    // Max, and the position shows from the next one.
    panel->trackDisplay().Timer11.fire();
    panel->trackDisplay().Timer11.fire();
    EXPECT_EQ(panel->trackDisplay().TimeSlider->Max(), 4);
    EXPECT_EQ(panel->trackDisplay().TimeSlider->Value(), 2);
    panel->Command24->click(); // PAUSE
    EXPECT_EQ(port.playState(), 2);
    render(0.5);
    EXPECT_NEAR(port.currentPosition(), 1.6, 0.01);
    panel->Command23->click(); // PLAY
    EXPECT_EQ(port.playState(), 3);
    EXPECT_NEAR(port.currentPosition(), 2.0, 0.01);
    render(0.5);
    EXPECT_NEAR(port.currentPosition(), 2.5, 0.01);
}

TEST_F(RealPlayerTest, StopLeavesShuffleAndContinueIdle) {
    const QString a = song("a.wav", 1);
    addSongs({a, song("b.wav", 1)});
    doubleClick(0);
    render(0.5);
    panel->Command22->click(); // STOP
    EXPECT_EQ(port.playState(), 2);
    EXPECT_EQ(render(2.0), 0.0);
    for (int i = 0; i < 3; ++i) {
        panel->Timer12.fire();
        panel->Timer13.fire();
    }
    EXPECT_EQ(port.URL(), a);
    EXPECT_EQ(port.playState(), 2);
    EXPECT_EQ(render(0.5), 0.0);
}

TEST_F(RealPlayerTest, ContinueAtTheEndOfTheListStaysSilent) {
    const QString a = song("a.wav", 1), b = song("b.wav", 1);
    addSongs({a, b});
    onlyMode(panel->Command31);
    doubleClick(0);
    render(1.5);
    EXPECT_EQ(port.playState(), 1);
    panel->Timer13.fire();
    EXPECT_EQ(port.URL(), b);
    EXPECT_GT(render(0.5), 0.0);
    render(1.0);
    for (int i = 0; i < 3; ++i) {
        panel->Timer13.fire();
        EXPECT_EQ(render(1.0), 0.0);
    }
    EXPECT_EQ(port.URL(), b);
    EXPECT_EQ(port.playState(), 1);
}

TEST_F(RealPlayerTest, ShuffleOnAOneEntryListReplaysIt) {
    const QString a = song("a.wav", 1);
    addSongs({a});
    onlyMode(panel->Command30);
    doubleClick(0);
    for (int round = 0; round < 2; ++round) {
        render(1.5);
        EXPECT_EQ(port.playState(), 1);
        panel->Timer12.fire();
        EXPECT_EQ(port.URL(), a);
        EXPECT_EQ(port.playState(), 3);
        EXPECT_GT(render(0.25), 0.0);
    }
}

TEST_F(RealPlayerTest, ContinueSkipsAnEntryThatCannotBePlayed) {
    const QString a = song("a.wav", 1), c3 = song("c.wav", 1);
    const QString notes = dir.filePath("notes.mp3");
    {
        QFile file(notes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("just some text");
    }
    addSongs({a, notes, c3});
    onlyMode(panel->Command31);
    doubleClick(0);
    render(1.5);
    panel->Timer13.fire();
    EXPECT_EQ(port.URL(), notes);
    EXPECT_EQ(port.playState(), 1);
    panel->Timer13.fire();
    EXPECT_EQ(port.URL(), c3);
    EXPECT_EQ(port.playState(), 3);
    EXPECT_GT(render(0.5), 0.0);
}

} // namespace
} // namespace kelvane::testing
