// The DJ console put together: the deck panel, cross-fader, Auto DJ, analysers and effects wired to
// the deck engine, with voices that report what the test sets.
#include "decks/panel/dj_console.h"
#include "panel_fixture.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <numbers>

using namespace kelvane;
using namespace kelvane::testing;

namespace {

class DjConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        cwd_ = QDir::currentPath();
        ASSERT_NO_FATAL_FAILURE(StartDecks(engine_, link_, KELVANE_TEST_PROGRAM_DIR, &boxes_));
        decks::DjConsoleServices services;
        services.engine = &engine_;
        services.Media = &media_;
        services.WindowsMediaPlayer1 = &effectsPlayer_;
        services.boxes = &boxes_;
        services.programFolder = KELVANE_TEST_PROGRAM_DIR;
        console_ = std::make_unique<decks::DjConsole>(window_.frame9, window_.scaler, services);
        window_.window.show();
    }
    void TearDown() override {
        console_.reset();
        engine_.FreeBass();
        QDir::setCurrent(cwd_);
    }
    QString song(const QString& name) {
        QFile file(songs_.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return file.fileName();
    }
    fakes::FakeVoice* voiceOf(const QString& path) {
        for (auto& v : link_.voices)
            if (v.path() == path)
                return &v;
        return nullptr;
    }

    QString cwd_;
    QTemporaryDir songs_;
    fakes::FakeEngineLink link_;
    forms::TestMessageBoxes boxes_;
    decks::DeckEngine engine_;
    RecordingPlayer media_, effectsPlayer_;
    ConsoleWindow window_;
    std::unique_ptr<decks::DjConsole> console_;
};

TEST_F(DjConsoleTest, AutoDjHandsOverToTheOtherDeckAndFadesTowardsIt) {
    decks::DeckPanel& panel = console_->panel();
    const QString one = song(QStringLiteral("A - One.mp3"));
    const QString two = song(QStringLiteral("B - Two.mp3"));
    const QString three = song(QStringLiteral("B - Three.mp3"));
    panel.AddtoList(1, one);
    panel.AddtoList(2, two);
    panel.AddtoList(2, three);
    // The console's "Auto DJ" button is the one Auto DJ reads.
    EXPECT_EQ(panel.CAutoDJ(), console_->autoDj().CAutoDJ());
    EXPECT_EQ(panel.CAutoDJ()->toolTip(), QLatin1String("Auto Mix Directories"));
    panel.CAutoDJ()->setChecked(true);

    panel.List1(1)->setCurrentItem(panel.List1(1)->topLevelItem(0));
    panel.cmdPlay1(1)->click();
    fakes::FakeVoice* first = voiceOf(one);
    ASSERT_NE(first, nullptr);
    // Loading applied the fader's volumes: at the centre both decks play at full volume.
    EXPECT_FLOAT_EQ(first->volume(), 1.0f);
    first->lengthSeconds = 180;
    first->seek(170);
    panel.Timer150().fire();

    // Deck 2 plays its first item and the bar starts towards deck 2.
    EXPECT_EQ(engine_.Decks[2].State, 1);
    EXPECT_EQ(engine_.Decks[2].CurrentItem, 1);
    EXPECT_EQ(panel.LSong(2)->text(), QLatin1String("Song: Two"));
    EXPECT_EQ(console_->SFader().FadeDirection(), 1);
    for (int i = 0; i < 20; ++i)
        console_->SFader().TimeDJ().fire();
    EXPECT_EQ(console_->SFader().value(), 20);
    EXPECT_NEAR(first->volume(), 0.8f, 0.02f);
    ASSERT_NE(voiceOf(two), nullptr);
    EXPECT_FLOAT_EQ(voiceOf(two)->volume(), 1.0f);
}

TEST_F(DjConsoleTest, EveryPartHasItsPlaceOnThePanel) {
    for (const char* name : {"SFader", "CAutoDJ", "analyzer_1", "analyzer_2", "Command49", "Command59",
                             "List1_1", "List1_2", "SPos_1", "LTiempo_2", "Label34", "Label35"}) {
        auto* w = window_.frame9->findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(w, nullptr) << name;
        EXPECT_EQ(w->parentWidget(), window_.frame9) << name;
        EXPECT_FALSE(w->isHidden()) << name;
    }
    // The analysers draw on their timer, reading both decks.
    EXPECT_TRUE(console_->analyzers().Timer200().fire());
    console_->effects().button(5)->click();
    EXPECT_EQ(effectsPlayer_.calls.value(1),
              "URL " + QStringLiteral(KELVANE_TEST_PROGRAM_DIR) + "/Thunder.mp3");
}

// The analysers rest while no deck plays; a deck that plays wakes them and they follow its spectrum;
// once it is paused, one tick draws its last spectrum and the rest would draw the same.
TEST_F(DjConsoleTest, TheAnalysersRestWhileNoDeckPlaysAndWakeWhenOneStarts) {
    decks::DeckPanel& panel = console_->panel();
    auto& timer = console_->analyzers().Timer200();
    const decks::SpectrumAnalyzer* analyzer = console_->analyzers().analyzer(1);
    timer.fire();
    timer.fire();
    EXPECT_TRUE(timer.resting()) << "no deck plays: nothing new to draw";
    const QImage still = analyzer->picture();

    const QString one = song(QStringLiteral("A - One.mp3"));
    panel.AddtoList(1, one);
    panel.List1(1)->setCurrentItem(panel.List1(1)->topLevelItem(0));
    panel.cmdPlay1(1)->click();
    EXPECT_FALSE(timer.resting()) << "a deck that starts playing wakes them";
    fakes::FakeVoice* voice = voiceOf(one);
    ASSERT_NE(voice, nullptr);
    voice->tap = [](int i) { // a 1 kHz tone
        return 0.25f * static_cast<float>(std::sin(2 * std::numbers::pi * 1000.0 * i / 44100.0));
    };
    timer.fire();
    const QImage playing = analyzer->picture();
    EXPECT_NE(playing, still);
    EXPECT_FALSE(timer.resting());

    panel.cmdPause1(1)->click();
    timer.fire(); // nothing new: the paused deck's tap holds
    EXPECT_TRUE(timer.resting());
    for (int tick = 0; tick < 3; ++tick)
        timer.fire();
    EXPECT_EQ(analyzer->picture(), playing);
}

} // namespace
