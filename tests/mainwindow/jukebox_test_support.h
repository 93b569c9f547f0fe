// Test helpers for the jukebox panels: short sine-wave songs written on the spot, and a player of
// the jukebox's shape that plays real WAV files on a clock the test advances: it reads the file's
// header for the length, ends a file that is not playable audio at once, and reports the play
// states the jukebox reads (0 none, 1 stopped or ended, 2 paused, 3 playing).
#pragma once

#include "mainwindow/jukebox_services.h"

#include <QString>

namespace kelvane::testing {

// A 16-bit mono PCM WAV of a 440 Hz tone.
bool WriteSineWav(const QString& path, double seconds, int sampleRate = 8000);

class ClockedPlayer : public mainwindow::JukeboxMedia {
public:
    QString URL() const override { return url_; }
    void setURL(const QString& path) override;
    void play() override;
    void pause() override;
    void stop() override;
    double currentPosition() const override { return position_; }
    void setCurrentPosition(double seconds) override;
    double duration() const override { return duration_; }
    int volume() const override { return volume_; }
    void setVolume(int volume) override;
    int balance() const override { return balance_; }
    void setBalance(int balance) override { balance_ = balance; }
    int playState() const override { return state_; }
    bool enabled() const override { return enabled_; }
    void setEnabled(bool on) override { enabled_ = on; }

    // Lets the given seconds of playing pass; a song that reaches its end is ended (state 1).
    void advance(double seconds);
    // Plays the rest of the song.
    void finish() { advance(duration_ - position_ + 1); }
    int opened() const { return opened_; } // files opened so far

private:
    QString url_;
    double position_ = 0;
    double duration_ = 0;
    int volume_ = 50;
    int balance_ = 0;
    int state_ = 0;
    bool enabled_ = true;
    bool playable_ = false;
    int opened_ = 0;
};

} // namespace kelvane::testing
