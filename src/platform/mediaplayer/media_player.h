// The media player the jukebox, the previews and the program's own sounds play through: one file
// at a time on one voice of the shared audio engine, shaped like the player control the rest of
// the program was written against (URL, controls, currentMedia, settings, playState, enabled).
//
// Writing URL loads the file and starts it at once; writing the URL of the file loaded, unchanged
// on disk since, starts it again from its beginning without loading it anew. A file that cannot be
// played ends at once (playState 1, duration 0) with one line on stderr. Everything here runs on
// the UI thread and never waits for the audio thread.
#pragma once

#include "audio/engine.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

namespace kelvane::mediaplayer {

class MediaPlayer;

// player.controls: the transport.
class Controls {
public:
    void play();
    void pause();
    void stop();
    double currentPosition() const;          // seconds from the start; 0 before any file
    void setCurrentPosition(double seconds); // moves the play position

private:
    friend class MediaPlayer;
    explicit Controls(MediaPlayer& player) : player_(player) {}
    MediaPlayer& player_;
};

// player.currentMedia: the loaded file.
class Media {
public:
    double duration() const; // seconds; 0 until known, and for a file that cannot be played
    // Whether duration() is final: no file, or a file whose length is known (or that cannot play).
    bool durationKnown() const;

private:
    friend class MediaPlayer;
    explicit Media(MediaPlayer& player) : player_(player) {}
    MediaPlayer& player_;
};

// player.settings: level and balance.
class Settings {
public:
    int volume() const;
    void setVolume(int volume); // kept within 0..100
    int balance() const;
    void setBalance(int balance); // -100 full left .. 100 full right, kept within

private:
    friend class MediaPlayer;
    explicit Settings(MediaPlayer& player) : player_(player) {}
    MediaPlayer& player_;
};

class MediaPlayer : public QObject {
    Q_OBJECT

public:
    // playState values the callers test.
    enum PlayState { Undefined = 0, StoppedOrEnded = 1, PausedState = 2, PlayingState = 3 };

    // Takes one voice of the engine, which must outlive the player.
    MediaPlayer(audio::Engine& engine, const QString& name, QObject* parent = nullptr);
    ~MediaPlayer() override;

    void setURL(const QString& path); // loads the file and starts it; "" closes it (playState 0)
    QString URL() const;              // the path last written; "" before any

    int playState() const;
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    Controls controls;
    Media currentMedia;
    Settings settings;

    // The voice's gain for a volume of 0..100. The scale is perceptual: the gain is the square of
    // volume / 100, so 50 is about -12 dB, 10 about -40 dB and 0 silent.
    static float gainForVolume(int volume);

    audio::Voice* voice() const { return voice_; }

signals:
    // Every command that may change what the player reports (a file, play, pause, stop, a new
    // position): what follows the player may rest until the next one.
    void commanded();

private:
    friend class Controls;
    friend class Media;
    friend class Settings;

    // Which file a load read: another file written under the same name, or the file changed, is
    // loaded anew.
    struct FileStamp {
        std::uint64_t device, inode;
        std::int64_t size, modifiedSeconds, modifiedNanoseconds;
        bool operator==(const FileStamp&) const = default;
    };
    static std::optional<FileStamp> stampOf(const QString& path);

    audio::Voice* voice_ = nullptr;
    QString url_;
    std::optional<FileStamp> loaded_; // the file the voice holds, while its load succeeded
    bool enabled_ = true;
    int volume_ = 50;
    int balance_ = 0;
};

} // namespace kelvane::mediaplayer
