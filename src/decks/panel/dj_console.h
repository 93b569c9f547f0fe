// The DJ console on the console panel Frame9, put together: the deck panel (lists, transport,
// readouts timer), the cross-fader SFader with its fade timer, Auto DJ with its CAutoDJ button,
// the two spectrum analysers with Timer200, and the ten sound-effect buttons, all placed on the
// panel at their design places. It also wires the parts to the deck engine: the engine calls the
// fader's ActVol after every load, the fader sets the decks' volumes, Auto DJ reads the deck lists
// and plays through the deck panel, and the analysers read the decks' spectra.
#pragma once

#include "decks/mixing/analyzers.h"
#include "decks/mixing/auto_dj.h"
#include "decks/mixing/cross_fader.h"
#include "decks/mixing/mixing_engine.h"
#include "decks/panel/deck_panel.h"
#include "decks/panel/sound_effects.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace kelvane::decks {

struct DjConsoleServices {
    DeckEngine* engine = nullptr;                 // required
    MediaControls* Media = nullptr;               // the jukebox player: paused when a deck starts
    MediaControls* WindowsMediaPlayer1 = nullptr; // the effects player
    forms::MessageBoxes* boxes = nullptr;         // reports a missing effect file
    QString programFolder;                        // where the effect files lie
    DeckDialogs* dialogs = nullptr;               // null: Qt's own dialogs
    std::function<void()> StartVU;                // the needle meter's StartVU, for "DJ MIX"
    std::function<void()> hideTitle;              // hides the jukebox title lbltitle, for "DJ MIX"
};

class DjConsole : public QObject {
    Q_OBJECT
public:
    // Makes every part inside frame9 (the console panel, placed through scaler on the main
    // window). The engine must outlive the console.
    DjConsole(QWidget* frame9, forms::LayoutScaler& scaler, DjConsoleServices services);
    ~DjConsole() override;

    DeckPanel& panel() { return *panel_; }
    CrossFader& SFader() { return *fader_; }
    AutoDj& autoDj() { return *autoDj_; }
    SpectrumAnalyzers& analyzers() { return *analyzers_; }
    SoundEffects& effects() { return *effects_; }

private:
    // The parts' objects are the console's children; their widgets are frame9's.
    DeckEngine& engine_;
    std::unique_ptr<EngineMixingDecks<DeckEngine>> mixing_;
    DeckPanel* panel_;
    QPointer<CrossFader> fader_;
    AutoDj* autoDj_;
    SpectrumAnalyzers* analyzers_;
    SoundEffects* effects_;
};

} // namespace kelvane::decks
