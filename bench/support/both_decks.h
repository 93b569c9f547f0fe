// Both DJ decks playing, for the benchmarks that measure what runs beside them: two 60 s mp3 files
// (one CBR, one VBR without a Xing header, noise from 10 s and 20 s on) on the console as the main
// window builds it, through the deck library and an audio engine that renders offline, or plays to
// the output device.
#pragma once

#include "audio/engine.h"
#include "decks/panel/dj_console.h"
#include "platform/bass/audio_engine_link.h"
#include "platform/forms/layout_scaler.h"
#include "platform/forms/message_boxes.h"

#include <QDir>
#include <QWidget>

#include <memory>

namespace kelvane::bench {

struct BothDecks {
    // Offline unless told to open the device (the caller points SDL at one first).
    explicit BothDecks(bool openDevice = false) : device(openDevice), engine({.openDevice = openDevice}) {}

    bool device;
    audio::Engine engine;
    bass::AudioEngineLink link{engine};
    decks::DeckEngine deck;
    forms::TestMessageBoxes boxes;
    QWidget window;
    forms::LayoutScaler scaler{&window};
    std::unique_ptr<decks::DjConsole> console;

    // Writes the songs into work, starts the deck library from programFolder, builds the console,
    // plays both decks with the cross-fader at -20 and renders (or, with the device, plays) until the
    // decoders have filled their rings. False, said on stdout, when something fails.
    bool start(const QDir& work, const QString& programFolder);
};

} // namespace kelvane::bench
