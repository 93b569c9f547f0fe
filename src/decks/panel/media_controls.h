// The little the DJ console asks of a media player: the jukebox player Media is paused when a deck
// starts, and the effects player WindowsMediaPlayer1 is stopped, given a file and played. The
// console talks to this interface so it needs neither the player library nor a sound device in
// tests; MediaPlayerControls adapts any player with the media player's shape (setURL and a
// controls member with play, pause and stop).
#pragma once

#include <QString>

namespace kelvane::decks {

class MediaControls {
public:
    virtual ~MediaControls() = default;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    // Writing the URL loads the file and starts it.
    virtual void setURL(const QString& path) = 0;
};

template <class Player> class MediaPlayerControls final : public MediaControls {
public:
    explicit MediaPlayerControls(Player& player) : player_(player) {}
    void play() override { player_.controls.play(); }
    void pause() override { player_.controls.pause(); }
    void stop() override { player_.controls.stop(); }
    void setURL(const QString& path) override { player_.setURL(path); }

private:
    Player& player_;
};

} // namespace kelvane::decks
