// What the DJ console's mixing parts (cross-fader, Auto DJ, spectrum analysers) need from the two
// decks, kept to three small interfaces so that the mixing parts can be built and tested without the
// deck engine. The main window hands in an adapter over the deck engine and the deck panel. Decks
// are numbered 1 and 2; callers pass only those.
#pragma once

#include <array>

namespace kelvane::decks {

// One deck's last spectrum read: elements 0 to 255 hold the magnitudes of a 512-sample FFT,
// element 256 is never written and stays 0.
using DeckSpectrum = std::array<float, 257>;

// The cross-fader's side: a deck's volume, 0 to 100.
class DeckVolumes {
public:
    virtual ~DeckVolumes() = default;
    virtual void SetDeckVolume(int deck, int volume) = 0;
};

// The analysers' side: read a deck's spectrum into its record, then look at it; and whether the deck
// plays (a deck that does not play keeps the spectrum it has until it loads or plays again).
class DeckSpectra {
public:
    virtual ~DeckSpectra() = default;
    virtual void ReadDeckSpectrum(int deck) = 0;
    virtual const DeckSpectrum& Spectrum(int deck) const = 0;
    virtual bool DeckPlaying(int deck) const = 0;
};

// Auto DJ's side: a deck's track list and the item it loaded last.
class DeckPlaylists {
public:
    virtual ~DeckPlaylists() = default;
    // Number of items in the deck's list.
    virtual int ListCount(int deck) const = 0;
    // 1-based index of the item the deck loaded last; 0 before its first load.
    virtual int CurrentItem(int deck) const = 0;
    // Loads the deck's item (1-based) and plays it.
    virtual void PlayFile(int deck, int item) = 0;
};

} // namespace kelvane::decks
