// Connects the mixing parts to the deck engine: one object that serves the cross-fader (deck
// volumes), the analysers (spectrum reads and the deck records' Spectrum) and Auto DJ (the records'
// CurrentItem, with the deck panel's list count and PlayFile handed in), and the hook that makes
// the engine call the fader's ActVol after every load.
//
// It is written over the engine's shape (SetDeckVolume, ReadDeckSpectrum, Decks[1..2] with Spectrum
// and CurrentItem, setActVol) so the mixing library does not link the engine; the main window uses
// EngineMixingDecks<DeckEngine> and ConnectActVol(deckEngine, fader).
#pragma once

#include "decks/mixing/cross_fader.h"
#include "decks/mixing/mixing_decks.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <utility>

namespace kelvane::decks {

template <class Engine>
class EngineMixingDecks final : public DeckVolumes, public DeckSpectra, public DeckPlaylists {
public:
    using ListCountFn = std::function<int(int deck)>;
    using PlayFileFn = std::function<void(int deck, int item)>;

    // listCount and playFile come from the deck panel; without them Auto DJ sees empty lists.
    explicit EngineMixingDecks(Engine& engine, ListCountFn listCount = {}, PlayFileFn playFile = {})
        : engine_(engine), listCount_(std::move(listCount)), playFile_(std::move(playFile)) {}

    void SetDeckVolume(int deck, int volume) override {
        if (valid(deck))
            engine_.SetDeckVolume(static_cast<std::int16_t>(deck), static_cast<std::int16_t>(volume));
    }
    void ReadDeckSpectrum(int deck) override {
        if (valid(deck))
            engine_.ReadDeckSpectrum(static_cast<std::int16_t>(deck));
    }
    const DeckSpectrum& Spectrum(int deck) const override {
        static const DeckSpectrum silence{};
        return valid(deck) ? engine_.Decks[static_cast<std::size_t>(deck)].Spectrum : silence;
    }
    bool DeckPlaying(int deck) const override {
        return valid(deck) && engine_.Decks[static_cast<std::size_t>(deck)].State == 1;
    }
    int ListCount(int deck) const override { return valid(deck) && listCount_ ? listCount_(deck) : 0; }
    int CurrentItem(int deck) const override {
        return valid(deck) ? engine_.Decks[static_cast<std::size_t>(deck)].CurrentItem : 0;
    }
    void PlayFile(int deck, int item) override {
        if (valid(deck) && playFile_)
            playFile_(deck, item);
    }

private:
    static bool valid(int deck) { return deck == 1 || deck == 2; }

    Engine& engine_;
    ListCountFn listCount_;
    PlayFileFn playFile_;
};

// Makes the engine apply the fader's volumes after every load (its ActVol callback). The hook does
// nothing once the fader is gone.
template <class Engine> void ConnectActVol(Engine& engine, CrossFader& fader) {
    engine.setActVol([f = QPointer<CrossFader>(&fader)] {
        if (f)
            f->ActVol();
    });
}

} // namespace kelvane::decks
