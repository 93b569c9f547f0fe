// Stand-ins for the decks the mixing parts talk to: they record what was asked of them, and the
// playlists load a deck the way the deck engine does (applying the fader's volumes after the load).
#pragma once

#include "decks/mixing/cross_fader.h"
#include "decks/mixing/mixing_decks.h"

#include <QDir>
#include <QImage>
#include <QString>

#include <map>
#include <utility>
#include <vector>

namespace kelvane::decks::testing {

struct FakeVolumes : DeckVolumes {
    std::vector<DeckVolume> calls;
    std::map<int, int> volume; // present volume per deck
    void SetDeckVolume(int deck, int v) override {
        calls.push_back({deck, v});
        volume[deck] = v;
    }
};

struct FakeLists : DeckPlaylists {
    int count[3] = {0, 0, 0};
    int current[3] = {0, 0, 0};
    std::vector<std::pair<int, int>> played;
    CrossFader* fader = nullptr; // loading a deck applies the fader's volumes, as the engine does
    int ListCount(int deck) const override { return count[deck]; }
    int CurrentItem(int deck) const override { return current[deck]; }
    void PlayFile(int deck, int item) override {
        if (fader)
            fader->ActVol();
        current[deck] = item;
        played.emplace_back(deck, item);
    }
};

// Saves a render for a person to look at when KELVANE_RENDER_DIR names a folder.
inline void saveRender(const QImage& image, const QString& name) {
    const QString dir = qEnvironmentVariable("KELVANE_RENDER_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    image.save(dir + "/" + name + ".png");
}

} // namespace kelvane::decks::testing
