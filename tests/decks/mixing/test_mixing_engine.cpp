// The mixing parts wired to an engine of the deck engine's shape: the fader's volumes reach both
// decks, a load takes the fader's volume, the analysers draw the records' spectra and Auto DJ reads
// the records' CurrentItem and see a deck play by its record's State.
#include "decks/mixing/analyzers.h"
#include "decks/mixing/auto_dj.h"
#include "decks/mixing/mixing_engine.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

using namespace kelvane::decks;

namespace {

struct Record {
    std::int32_t State = 0;
    std::array<float, 257> Spectrum{};
    std::int16_t CurrentItem = 0;
};

// The deck engine's shape: volumes per deck, a load that calls ActVol, spectrum reads.
struct ShapedEngine {
    std::array<Record, 3> Decks;
    int volume[3] = {-1, -1, -1};
    std::vector<int> spectrumReads;
    std::function<void()> actVol;
    void SetDeckVolume(std::int16_t deck, std::int16_t v) { volume[deck] = v; }
    void ReadDeckSpectrum(std::int16_t deck) {
        spectrumReads.push_back(deck);
        Decks[static_cast<std::size_t>(deck)].Spectrum[1] = 0.1f;
    }
    void setActVol(std::function<void()> f) { actVol = std::move(f); }
    void LoadDeck(std::int16_t deck) {
        volume[deck] = 100; // a new stream starts at full volume until ActVol
        if (actVol)
            actVol();
    }
};

} // namespace

TEST(MixingEngine, FaderAnalysersAndAutoDjOnTheEngine) {
    ShapedEngine engine;
    int lists[3] = {0, 0, 2};
    EngineMixingDecks<ShapedEngine> decks(
        engine, [&](int d) { return lists[d]; },
        [&](int d, int item) {
            engine.LoadDeck(static_cast<std::int16_t>(d));
            engine.Decks[static_cast<std::size_t>(d)].CurrentItem = static_cast<std::int16_t>(item);
        });
    CrossFader fader(&decks);
    ConnectActVol(engine, fader);

    fader.setValue(-40);
    EXPECT_EQ(engine.volume[1], 100);
    EXPECT_EQ(engine.volume[2], 60);
    fader.setValue(25);
    engine.LoadDeck(2); // the new stream takes the fader's volume at once
    EXPECT_EQ(engine.volume[1], 75);
    EXPECT_EQ(engine.volume[2], 100);

    // Auto DJ: deck 2 has loaded item 1 of 2, so deck 1's end plays item 2 there.
    engine.Decks[2].CurrentItem = 1;
    fader.setValue(0);
    AutoDj dj(&fader, &decks, nullptr);
    dj.NextSong(1);
    EXPECT_EQ(engine.Decks[2].CurrentItem, 2);
    EXPECT_EQ(fader.FadeDirection(), 1);
    dj.NextSong(2);
    EXPECT_EQ(fader.FadeDirection(), -1);
    EXPECT_EQ(engine.Decks[1].CurrentItem, 0) << "deck 1's list is empty";

    // Analysers read both records.
    SpectrumAnalyzer one, two;
    SpectrumAnalyzers analysers(&decks, &one, &two);
    analysers.Timer200().fire();
    EXPECT_EQ(engine.spectrumReads, (std::vector<int>{1, 2}));
    EXPECT_EQ(two.picture().pixel(4, 6) & 0xFFFFFFu, 0xCF2810u);
    EXPECT_EQ(two.picture().pixel(4, 5) & 0xFFFFFFu, 0u);
    // A deck plays while its record's State is 1.
    EXPECT_FALSE(decks.DeckPlaying(2));
    engine.Decks[2].State = 1;
    EXPECT_TRUE(decks.DeckPlaying(2));
    engine.Decks[2].State = 2;
    EXPECT_FALSE(decks.DeckPlaying(2));

    // Deck numbers other than 1 and 2 reach nothing.
    decks.SetDeckVolume(0, 5);
    decks.SetDeckVolume(3, 5);
    EXPECT_EQ(engine.volume[0], -1);
    EXPECT_EQ(decks.Spectrum(7)[1], 0.0f);
    EXPECT_EQ(decks.CurrentItem(0), 0);
    EXPECT_FALSE(decks.DeckPlaying(3));
}

TEST(MixingEngine, ActVolHookOutlivesTheFader) {
    ShapedEngine engine;
    EngineMixingDecks<ShapedEngine> decks(engine);
    {
        CrossFader fader(&decks);
        fader.setValue(50);
        ConnectActVol(engine, fader);
    }
    engine.LoadDeck(1);
    EXPECT_EQ(engine.volume[1], 100);
}
