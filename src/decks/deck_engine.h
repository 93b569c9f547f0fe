// The deck engine: the one module through which the two DJ decks make sound. It opens the deck
// library (libbass.so in the program's folder, loaded with dlopen from there) at start-up, keeps
// one record per deck and offers the small operations the deck panel, the cross-fader and the
// spectrum analysers call with a deck number (1 or 2). Everything runs on the UI thread; no deck
// operation shows a message.
#pragma once

#include "decks/mp3_tag.h"
#include "platform/bass/bass_calls.h"
#include "platform/bass/engine_link.h"
#include "platform/forms/message_boxes.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace kelvane::decks {

struct DeckChannel {
    std::uint32_t Handle = 0; // the deck's stream; 0 until the first load or when a load failed
    Mp3TagInfo TagInfo;       // reserved
    std::int32_t State = 0;   // 0 paused (and at start), 1 playing, 2 stopped or ended
    // The last spectrum read: elements 0 to 255; element 256 is never written and stays 0.
    std::array<float, 257> Spectrum{};
    std::int16_t CurrentItem = 0; // 1-based deck-list item loaded last, written by the deck panel
};

// What start-up hands the deck engine.
struct BassStartup {
    QString programFolder;              // the executable's folder, holding libbass.so
    bass::EngineLink* engine = nullptr; // the program's audio engine, for the library's streams
    void* mainWindow = nullptr;         // passed to the library's start-up, as the window to serve
    // The critical boxes of a failed start-up (OK button, error icon) are shown here.
    forms::MessageBoxes* boxes = nullptr;
    // Ends the program at once, with no further start-up and no unload handling. When empty, the
    // process ends with std::_Exit(EXIT_FAILURE).
    std::function<void()> endProgram;
};

class DeckEngine {
public:
    // Start-up of the library, in this order: the program folder becomes the current folder; the
    // library file must exist ("BASS.DLL not exists"); it must be version 1.4 ("BASS version 1.4
    // was not loaded"); the output must start ("Error: Couldn't Initialize Digital Output"). Each
    // failure shows its critical box and ends the program; returns true when all went well (false
    // only when a test's endProgram returned). No library call happens before the file check.
    bool InitBass(const BassStartup& startup);
    // Stops the library, frees both decks' streams, frees the library and unlinks the engine.
    void FreeBass();

    std::uint32_t LoadDeck(std::int16_t deck, const QString& path);
    void PlayDeck(std::int16_t deck);
    void PauseDeck(std::int16_t deck);
    void StopDeck(std::int16_t deck); // pauses, keeping the position
    void ResumeDeck(std::int16_t deck);
    void SetDeckVolume(std::int16_t deck, std::int16_t volume); // 0 to 100
    // Whole seconds, rounded half to even; -1 when the library cannot tell.
    std::int32_t DeckPosition(std::int16_t deck);
    std::int32_t DeckLength(std::int16_t deck);
    // True while the library reports no length at all (0 bytes) for the deck's stream: its exact
    // length is still being counted. A stream shorter than half a second has its bytes, and so a
    // known length of 0 whole seconds.
    bool DeckLengthPending(std::int16_t deck);
    std::int32_t DeckMinutes(std::int16_t deck);
    std::int32_t DeckSeconds(std::int16_t deck); // 0 to 59; 0 when the position cannot be read
    void SeekDeckPercent(std::int16_t deck, std::int16_t percent);
    // A 512-sample FFT of what the deck plays: 256 magnitudes into Spectrum 0 to 255. A sine of
    // amplitude A reads about A in its bin; the analysers draw 0 to about 0.15 as 1 to 20 pixels.
    void ReadDeckSpectrum(std::int16_t deck);

    QString BassVersionText();

    // The main window's ActVol: applies the cross-fader's volumes to both decks.
    void setActVol(std::function<void()> actVol) { actVol_ = std::move(actVol); }
    // Told whenever a deck loads a stream or its State becomes 1 (playing): what follows the decks
    // (their readouts, the analysers) rests until then.
    void setDeckStirred(std::function<void()> stirred) { deckStirred_ = std::move(stirred); }

    // The library's calls once InitBass has opened it; nullptr before.
    const bass::BassCalls* calls() const { return library_ ? &library_->calls() : nullptr; }

    // Elements 1 and 2; element 0 is unused.
    std::array<DeckChannel, 3> Decks;

private:
    bool fail(const BassStartup& startup, const QString& text, const QString& title);
    std::int32_t rounded(float seconds) const;

    std::unique_ptr<bass::BassLibrary> library_;
    bool ready_ = false; // every call resolved
    std::function<void()> actVol_;
    std::function<void()> deckStirred_;
};

// True when a file of that path exists; an error during the lookup counts as no file.
bool FileExists(const QString& path);
// The value divided by 65536 (remainder dropped), then its low 16 bits.
std::int32_t HighWord(std::int32_t value);
// The low 16 bits.
std::int32_t LowWord(std::int32_t value);

} // namespace kelvane::decks
