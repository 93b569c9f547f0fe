// The media player on one voice of the audio engine.
#include "platform/mediaplayer/media_player.h"

#include "platform/files/native_path.h"

#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sys/stat.h>

namespace kelvane::mediaplayer {

using audio::VoiceState;

MediaPlayer::MediaPlayer(audio::Engine& engine, const QString& name, QObject* parent)
    : QObject(parent), controls(*this), currentMedia(*this), settings(*this) {
    setObjectName(name);
    voice_ = engine.createVoice(name);
    if (!voice_) {
        std::fprintf(stderr, "kelvane: no audio voice left for the player %s\n", qPrintable(name));
        return;
    }
    voice_->setVolume(gainForVolume(volume_));
    voice_->setPan(0.0f);
}

MediaPlayer::~MediaPlayer() {
    if (voice_) {
        voice_->close(); // the voice belongs to the engine and may serve again
    }
}

float MediaPlayer::gainForVolume(int volume) {
    const float v = static_cast<float>(std::clamp(volume, 0, 100)) / 100.0f;
    return v * v;
}

std::optional<MediaPlayer::FileStamp> MediaPlayer::stampOf(const QString& path) {
    struct stat info {};
    if (::stat(files::NativePath(path).constData(), &info) != 0) {
        return std::nullopt;
    }
    return FileStamp{info.st_dev, info.st_ino, info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

void MediaPlayer::setURL(const QString& path) {
    // Whatever comes of it, what the player reports may have changed.
    const auto told = qScopeGuard([this] { emit commanded(); });
    url_ = path;
    if (!voice_) {
        return;
    }
    if (path.isEmpty()) {
        loaded_.reset();
        voice_->close();
        return;
    }
    // The song already loaded, as it still is on disk, starts again from its beginning with what its
    // load learned kept: its exact length, and where each frame starts. Loading it anew would read
    // the whole file once more before a position could be set, and its length would read 0 meanwhile.
    const std::optional<FileStamp> stamp = stampOf(path);
    if (loaded_ && stamp && *loaded_ == *stamp && voice_->path() == path) {
        voice_->seek(0);
        voice_->play();
        return;
    }
    loaded_.reset();
    QString reason;
    if (!voice_->open(path, &reason)) {
        // The name's own bytes, as a terminal or a log shows any other file name.
        std::fprintf(stderr, "kelvane: cannot play %s: %s\n", files::NativePath(path).constData(),
                     reason.toLocal8Bit().constData());
        std::fflush(stderr);
        return;
    }
    loaded_ = stamp;
    voice_->play(); // autoStart
}

QString MediaPlayer::URL() const {
    return url_;
}

int MediaPlayer::playState() const {
    if (!voice_) {
        return Undefined;
    }
    switch (voice_->state()) {
    case VoiceState::Empty: // nothing loaded yet, or URL written empty: nothing to move on from
        return Undefined;
    case VoiceState::Playing:
        return PlayingState;
    case VoiceState::Paused:
        return PausedState;
    case VoiceState::Stopped:
    case VoiceState::Ended:
        return StoppedOrEnded;
    }
    return Undefined;
}

void Controls::play() {
    if (player_.voice_) {
        player_.voice_->play();
    }
    emit player_.commanded();
}

void Controls::pause() {
    if (player_.voice_) {
        player_.voice_->pause();
    }
    emit player_.commanded();
}

void Controls::stop() {
    if (player_.voice_) {
        player_.voice_->stop();
    }
    emit player_.commanded();
}

double Controls::currentPosition() const {
    return player_.voice_ ? player_.voice_->position() : 0.0;
}

void Controls::setCurrentPosition(double seconds) {
    if (player_.voice_) {
        player_.voice_->seek(seconds);
    }
    emit player_.commanded();
}

double Media::duration() const {
    return player_.voice_ ? player_.voice_->duration() : 0.0;
}

bool Media::durationKnown() const {
    return !player_.voice_ || player_.url_.isEmpty() || player_.voice_->durationKnown();
}

int Settings::volume() const {
    return player_.volume_;
}

void Settings::setVolume(int volume) {
    player_.volume_ = std::clamp(volume, 0, 100);
    if (player_.voice_) {
        player_.voice_->setVolume(MediaPlayer::gainForVolume(player_.volume_));
    }
}

int Settings::balance() const {
    return player_.balance_;
}

void Settings::setBalance(int balance) {
    player_.balance_ = std::clamp(balance, -100, 100);
    if (player_.voice_) {
        player_.voice_->setPan(static_cast<float>(player_.balance_) / 100.0f);
    }
}

} // namespace kelvane::mediaplayer
