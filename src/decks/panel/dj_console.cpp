// The DJ console put together; see dj_console.h.
#include "decks/panel/dj_console.h"

namespace kelvane::decks {

DjConsole::DjConsole(QWidget* frame9, forms::LayoutScaler& scaler, DjConsoleServices services)
    : QObject(frame9), engine_(*services.engine) {
    DeckPanelServices deck;
    deck.engine = services.engine;
    deck.Media = services.Media;
    deck.dialogs = services.dialogs;
    deck.StartVU = std::move(services.StartVU);
    deck.hideTitle = std::move(services.hideTitle);
    panel_ = new DeckPanel(frame9, scaler, std::move(deck), this);
    DeckPanel* panel = panel_;

    // The adapter reaches the deck lists and plays through the panel by a raw pointer, so it must
    // not run after the panel is gone.
    mixing_ = std::make_unique<EngineMixingDecks<DeckEngine>>(
        engine_, [panel](int d) { return panel->ListCount(d); },
        [panel](int d, int item) { panel->PlayFile(d, item); });

    fader_ = new CrossFader(mixing_.get(), frame9);
    fader_->setObjectName(QStringLiteral("SFader"));
    panel_->placeFader(fader_);
    ConnectActVol(engine_, *fader_);

    autoDj_ = new AutoDj(fader_, mixing_.get(), frame9, this);
    panel_->useAutoDjButton(autoDj_->CAutoDJ());
    // Auto DJ exists only after the panel, so its hand-over is set here rather than through the
    // services.
    panel_->setNextSong([a = autoDj_](int d) { a->NextSong(d); });

    auto* analyzer1 = new SpectrumAnalyzer(frame9);
    auto* analyzer2 = new SpectrumAnalyzer(frame9);
    analyzer1->setObjectName(QStringLiteral("analyzer_1"));
    analyzer2->setObjectName(QStringLiteral("analyzer_2"));
    panel_->placeAnalyzer(1, analyzer1);
    panel_->placeAnalyzer(2, analyzer2);
    analyzers_ = new SpectrumAnalyzers(mixing_.get(), analyzer1, analyzer2, this);
    connect(panel_, &DeckPanel::DeckStirred, analyzers_, &SpectrumAnalyzers::DecksStirred);

    effects_ = new SoundEffects(frame9, scaler, services.programFolder, services.WindowsMediaPlayer1,
                                services.boxes, this);
}

DjConsole::~DjConsole() {
    // The engine and the panel's widgets may live on: neither may reach the adapter that goes now.
    engine_.setActVol({});
    // fader_ may already be null if frame9 has deleted the fader widget.
    if (fader_)
        fader_->setDecks(nullptr);
    // The mixing adapter is destroyed only after this body, so every part is detached from it
    // first.
    autoDj_->setPlaylists(nullptr);
    autoDj_->setFader(nullptr);
    analyzers_->setDecks(nullptr);
}

} // namespace kelvane::decks
