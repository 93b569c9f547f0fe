// The jukebox panel alone, in stand-in containers of the main window at their design places, playing
// through the program's media player on an engine that opens no device, with message boxes that
// answer by themselves: for the benchmark of the search's long result list beside it.
#pragma once

#include "audio/engine.h"
#include "mainwindow/jukebox/jukebox_panel.h"
#include "platform/forms/message_boxes.h"
#include "platform/mediaplayer/media_player.h"

#include <QWidget>

#include <memory>

namespace kelvane::bench {

class BareJukebox {
public:
    // The window is 1022 x 770, the main window's design size; it is not shown yet.
    explicit BareJukebox(mainwindow::FileDialogs fileDialogs = {});

    audio::Engine engine{audio::Engine::Options{.openDevice = false}};
    mediaplayer::MediaPlayer media{engine, QStringLiteral("Media")};
    forms::TestMessageBoxes boxes;
    QWidget window;
    mainwindow::JukeboxContainers containers;
    std::unique_ptr<mainwindow::JukeboxPanel> jukebox;
};

} // namespace kelvane::bench
