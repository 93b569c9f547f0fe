/*
 * Plays a MIDI file as interleaved stereo floats. open parses the tempo map, keeps the file's
 * bytes with zero tempos replaced and works out the length in frames. The synthesizer, sound font
 * and player are made only on the first read or seek. Each read renders at most the frames left
 * before that length, counted in rendered_, and a seek rebuilds the player at the tick the tempo
 * map gives for the frame.
 */
#include "audio/midi_decoder.h"

#include "audio/decoder_checks.h"
#include "audio/engine.h"
#include "audio/midi_timing.h"
#include "platform/files/file_io.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <fluidsynth.h>

#include <algorithm>
#include <unistd.h>

namespace kelvane::audio {
namespace {

class MidiDecoder final : public Decoder {
public:
    // Torn down in reverse order of creation: the player was made on the synth and the synth on
    // the settings.
    ~MidiDecoder() override {
        if (player_) {
            fluid_player_stop(player_);
            delete_fluid_player(player_);
        }
        if (synth_) {
            delete_fluid_synth(synth_);
        }
        if (settings_) {
            delete_fluid_settings(settings_);
        }
    }

    bool open(const QString& path, QString* error) override {
        if (!checkFile(path, error)) {
            return false;
        }
        const int fd = files::OpenRegularFile(path, error);
        QFile file;
        if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            // The QFile did not take the descriptor, so it is closed here.
            if (fd >= 0)
                ::close(fd);
            return false;
        }
        // MIDI files are small: read in full, for the tempo map, and played from memory.
        const QByteArray data = file.read(16 * 1024 * 1024);
        if (!parseMidi(data, timing_, error)) {
            return false;
        }
        // The synthesizer plays these bytes, so a Set Tempo of 0 sounds at the same default tempo
        // that timing_ counted it at.
        data_ = withDefaultTempos(data, timing_);
        if (!QFileInfo::exists(soundFont())) {
            setError(error, QStringLiteral("the General MIDI sound font %1 is missing").arg(soundFont()));
            return false;
        }
        lengthFrames_ = timing_.lengthFrames(kSampleRate);
        return true;
    }

    bool measureLength(int) override { return true; }
    std::int64_t exactLengthFrames() override { return lengthFrames_; }

    int read(float* out, int maxFrames) override {
        if (!ensureSynth()) {
            return 0;
        }
        // Rendering stops at the last event of the tempo map, so notes still sounding there are
        // cut off; once rendered_ reaches the length, every read returns 0.
        const int n = static_cast<int>(std::min<std::int64_t>(maxFrames, lengthFrames_ - rendered_));
        if (n <= 0) {
            return 0;
        }
        // Left goes into the even slots of out and right into the odd ones, so out must hold 2 * n
        // floats.
        fluid_synth_write_float(synth_, n, out, 0, 2, out, 1, 2);
        rendered_ += n;
        return n;
    }

    void seek(std::int64_t frame) override {
        if (!ensureSynth()) {
            return;
        }
        restartPlayer(timing_.tickAt(static_cast<double>(frame) / kSampleRate));
        // Clamped so that a seek past the end leaves no frames to read, and a negative one counts
        // from 0.
        rendered_ = std::clamp<std::int64_t>(frame, 0, lengthFrames_);
    }

    static QString soundFont() { return QStringLiteral("/usr/share/sounds/sf2/default-GM.sf2"); }

private:
    bool ensureSynth() {
        if (synth_) {
            // A failed sound font load leaves synth_ set and player_ null, so later calls fail at
            // once without retrying.
            return player_ != nullptr;
        }
        settings_ = new_fluid_settings();
        fluid_settings_setnum(settings_, "synth.sample-rate", kSampleRate);
        // The player advances by the samples synthesized, not by a clock, so rendering faster than
        // real time keeps the tempo.
        fluid_settings_setstr(settings_, "player.timing-source", "sample");
        fluid_settings_setint(settings_, "synth.lock-memory", 0);
        synth_ = new_fluid_synth(settings_);
        if (!synth_ ||
            fluid_synth_sfload(synth_, QFile::encodeName(soundFont()).constData(), 1) == FLUID_FAILED) {
            return false;
        }
        restartPlayer(0);
        return player_ != nullptr;
    }

    void restartPlayer(std::int64_t tick) {
        if (player_) {
            fluid_player_stop(player_);
            delete_fluid_player(player_);
            player_ = nullptr;
        }
        // Silences and resets the synth so that notes, programs and controllers from the old
        // position do not carry over.
        fluid_synth_all_sounds_off(synth_, -1);
        fluid_synth_system_reset(synth_);
        player_ = new_fluid_player(synth_);
        if (!player_) {
            return;
        }
        fluid_player_add_mem(player_, data_.constData(), static_cast<std::size_t>(data_.size()));
        fluid_player_play(player_);
        if (tick > 0) {
            fluid_player_seek(player_, static_cast<int>(tick));
        }
    }

    QByteArray data_; // the file, as the synthesizer plays it
    MidiTiming timing_;
    std::int64_t lengthFrames_ = 0;
    std::int64_t rendered_ = 0;
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    fluid_player_t* player_ = nullptr;
};

} // namespace

std::unique_ptr<Decoder> makeMidiDecoder() {
    return std::make_unique<MidiDecoder>();
}

} // namespace kelvane::audio
