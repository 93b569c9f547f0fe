// The mixing parts on the real deck engine and deck library (libbass.so from the program folder),
// with the stand-in engine whose voices keep the volumes the library sets and report the sound a
// test gives them: the fader's law reaches both decks' voices, a load takes the fader's volume,
// Auto DJ plays the other deck's next file and the analysers draw what a deck plays.
#include "decks/deck_engine.h"
#include "decks/mixing/analyzers.h"
#include "decks/mixing/auto_dj.h"
#include "decks/mixing/mixing_engine.h"
#include "platform/bass/fake_engine_link.h"
#include "support/deck_startup.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace kelvane;
using namespace kelvane::decks;

namespace {

class MixingOnDeckEngine : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(kelvane::testing::StartDecks(engine_, link_, KELVANE_TEST_PROGRAM_DIR));
        for (const char* name : {"one.mp3", "two.mp3", "three.mp3"}) {
            QFile file(songs_.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("audio");
            files_.push_back(file.fileName());
        }
    }
    void TearDown() override { engine_.FreeBass(); }

    // The deck panel's PlayFile: load the list's item, remember it, play.
    void playFile(int deck, int item) {
        engine_.LoadDeck(static_cast<std::int16_t>(deck),
                         lists_[deck].at(static_cast<std::size_t>(item - 1)));
        engine_.Decks[static_cast<std::size_t>(deck)].CurrentItem = static_cast<std::int16_t>(item);
        engine_.PlayDeck(static_cast<std::int16_t>(deck));
    }
    // The voice the library gave the deck's present stream (the newest one it opened).
    fakes::FakeVoice& voiceOf(const QString& path) {
        for (auto it = link_.voices.rbegin(); it != link_.voices.rend(); ++it)
            if (it->path() == path)
                return *it;
        ADD_FAILURE() << "no voice plays " << path.toStdString();
        return link_.voices.front();
    }

    QTemporaryDir songs_;
    std::vector<QString> files_;
    std::vector<QString> lists_[3];
    fakes::FakeEngineLink link_;
    DeckEngine engine_;
};

} // namespace

TEST_F(MixingOnDeckEngine, FaderAutoDjAndAnalysersOnTheDecks) {
    EngineMixingDecks<DeckEngine> decks(
        engine_, [this](int d) { return static_cast<int>(lists_[d].size()); },
        [this](int d, int item) { playFile(d, item); });
    CrossFader fader(&decks);
    ConnectActVol(engine_, fader);
    lists_[1] = {files_[0]};
    lists_[2] = {files_[1], files_[2]};

    fader.setValue(-40);
    playFile(1, 1);
    EXPECT_FLOAT_EQ(voiceOf(files_[0]).volume(), 1.0f);
    fader.setValue(25);
    EXPECT_FLOAT_EQ(voiceOf(files_[0]).volume(), 0.75f);

    // Deck 1's hand-over: deck 2 plays its first file at the fader's volume.
    AutoDj dj(&fader, &decks, nullptr);
    fakes::FakeVoice& one = voiceOf(files_[0]);
    dj.NextSong(1);
    EXPECT_EQ(engine_.Decks[2].CurrentItem, 1);
    EXPECT_EQ(engine_.Decks[2].State, 1);
    fakes::FakeVoice& two = voiceOf(files_[1]);
    EXPECT_FLOAT_EQ(two.volume(), 1.0f);

    // The fade: 75 steps from 25 to the end, deck 1 falling silent.
    for (int tick = 0; tick < 75; ++tick)
        fader.TimeDJ().fire();
    EXPECT_EQ(fader.value(), 100);
    EXPECT_FLOAT_EQ(one.volume(), 0.0f);
    EXPECT_FLOAT_EQ(two.volume(), 1.0f);

    // Analysers: deck 2 plays a quarter-scale 1 kHz tone, deck 1 silence.
    two.tap = [](int i) {
        return 0.25f * static_cast<float>(std::sin(2 * std::numbers::pi * 1000.0 * i / 44100.0));
    };
    SpectrumAnalyzer a1, a2;
    SpectrumAnalyzers analysers(&decks, &a1, &a2);
    analysers.Timer200().fire();
    const auto& s = engine_.Decks[2].Spectrum;
    const int peak = static_cast<int>(std::max_element(s.begin() + 1, s.begin() + 256) - s.begin());
    EXPECT_NE(a2.picture().pixel(4 * peak, 0) & 0xFFFFFFu, 0u) << "the tone's bin fills the bar";
    for (int x = 4; x < SpectrumAnalyzer::kWidth; x += 4) {
        EXPECT_EQ(a1.picture().pixel(x, 19) & 0xFFFFFFu, 0xCF2810u) << x;
        EXPECT_EQ(a1.picture().pixel(x, 18) & 0xFFFFFFu, 0u) << x;
    }
}
