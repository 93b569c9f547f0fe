// The shape of the media player the time machine plays its sounds through (the keypad's digit
// sounds and the time-travel sound): stop, point at a file, play. PlayerSounds adapts any player
// with the player control's members (controls.stop/play and setURL), such as the program's
// MediaPlayer, without this library depending on it.
#pragma once

#include <QString>

namespace kelvane::timetravel {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void stop() = 0;                     // controls.stop
    virtual void setURL(const QString& url) = 0; // URL: starts the file
    virtual void play() = 0;                     // controls.play
};

template <class Player> class PlayerSounds final : public SoundPlayer {
public:
    explicit PlayerSounds(Player& player) : player_(player) {}
    void stop() override { player_.controls.stop(); }
    void setURL(const QString& url) override { player_.setURL(url); }
    void play() override { player_.controls.play(); }

private:
    Player& player_;
};

} // namespace kelvane::timetravel
