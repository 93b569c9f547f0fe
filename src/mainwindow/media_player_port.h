// The jukebox's view of the program's media player: the main window hands its player `Media` to
// the jukebox panels through this port. Header-only, so only a target that links the media player
// (the main window, the jukebox's tests on the real player) compiles it.
#pragma once

#include "mainwindow/jukebox_services.h"
#include "platform/mediaplayer/media_player.h"

namespace kelvane::mainwindow {

class MediaPlayerPort final : public JukeboxMedia {
public:
    explicit MediaPlayerPort(mediaplayer::MediaPlayer& player) : player_(player) {}

    QString URL() const override { return player_.URL(); }
    void setURL(const QString& path) override { player_.setURL(path); }
    void play() override { player_.controls.play(); }
    void pause() override { player_.controls.pause(); }
    void stop() override { player_.controls.stop(); }
    double currentPosition() const override { return player_.controls.currentPosition(); }
    void setCurrentPosition(double seconds) override { player_.controls.setCurrentPosition(seconds); }
    double duration() const override { return player_.currentMedia.duration(); }
    int volume() const override { return player_.settings.volume(); }
    void setVolume(int volume) override { player_.settings.setVolume(volume); }
    int balance() const override { return player_.settings.balance(); }
    void setBalance(int balance) override { player_.settings.setBalance(balance); }
    int playState() const override { return player_.playState(); }
    bool enabled() const override { return player_.enabled(); }
    void setEnabled(bool on) override { player_.setEnabled(on); }

    mediaplayer::MediaPlayer& player() const { return player_; }

private:
    mediaplayer::MediaPlayer& player_;
};

} // namespace kelvane::mainwindow
