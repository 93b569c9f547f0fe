// The panel's sounds through the program's media player on an engine rendering offline, from the
// sound files the program folder ships.
#include "platform/mediaplayer/media_player.h"
#include "time_machine_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using kelvane::audio::Engine;
using kelvane::audio::kSampleRate;
using kelvane::mediaplayer::MediaPlayer;
using kelvane::timetravel::PlayerSounds;
using kelvane::timetravel::test::TimeMachine;

namespace {

double RenderRms(Engine& engine, double seconds) {
    std::vector<float> out(2 * static_cast<std::size_t>(std::llround(seconds * kSampleRate)));
    engine.render(out);
    double sum = 0;
    for (float v : out)
        sum += double(v) * v;
    return std::sqrt(sum / double(out.size()));
}

} // namespace

TEST(Sounds, KeysAndTheRedButtonPlayTheProgramFoldersFiles) {
    const QString folder = QStringLiteral(KELVANE_SOURCE_DIR "/assets/sounds");
    Engine engine{Engine::Options{.openDevice = false}};
    MediaPlayer wmp1(engine, QStringLiteral("wmp1"));
    wmp1.settings.setVolume(100);
    PlayerSounds sounds(wmp1);
    TimeMachine m(QDateTime(QDate(2018, 3, 3), QTime(9, 5)), &sounds, folder);
    m.startUp();

    m.press("5");
    EXPECT_EQ(wmp1.URL(), folder + "/5.wav");
    EXPECT_EQ(wmp1.playState(), MediaPlayer::PlayingState);
    EXPECT_GT(RenderRms(engine, 0.2), 0.001);

    // The next key stops the first sound and starts its own.
    m.press("0");
    EXPECT_EQ(wmp1.URL(), folder + "/0.wav");
    EXPECT_EQ(wmp1.controls.currentPosition(), 0.0);
    EXPECT_GT(RenderRms(engine, 0.2), 0.001);

    m.panel->Command3_Click();
    EXPECT_EQ(wmp1.URL(), folder + "/88 miles per hour.mp3");
    EXPECT_EQ(wmp1.playState(), MediaPlayer::PlayingState);
    EXPECT_GT(RenderRms(engine, 0.5), 0.001);
    // Loading a destination stops it.
    m.panel->Command8_Click();
    EXPECT_EQ(wmp1.playState(), MediaPlayer::StoppedOrEnded);
}
