// The decoder for a file's type, with the libraries it needs loaded on first use.
#include "audio/decoder.h"

#include "audio/decoder_checks.h"
#include "audio/ffmpeg_decoder.h"
#include "audio/midi_decoder.h"
#include "ondemand/libraries.h"

#include <QFileInfo>

extern "C" {
#include <libavutil/log.h>
}
#include <fluidsynth.h>

#include <utility>

namespace kelvane::audio {
namespace {

// The decoder of a file whose library could not be loaded: it says why, after the checks every
// file gets, and touches no library.
class UnavailableDecoder final : public Decoder {
public:
    explicit UnavailableDecoder(QString reason) : reason_(std::move(reason)) {}

    bool open(const QString& path, QString* error) override {
        if (checkFile(path, error)) {
            setError(error, reason_);
        }
        return false;
    }
    bool measureLength(int) override { return true; }
    std::int64_t exactLengthFrames() override { return 0; }
    int read(float*, int) override { return 0; }
    void seek(std::int64_t) override {}

private:
    QString reason_;
};

} // namespace

std::unique_ptr<Decoder> makeDecoder(const QString& path) {
    // The libraries are loaded on the first file that needs them. Their notes (bit-rate estimates,
    // damaged packets skipped, sound-font details) are not for the user; the reasons that matter
    // come back through open()'s error.
    const QString suffix = QFileInfo(path).suffix().toLower();
    QString why;
    if (suffix == QLatin1String("mid") || suffix == QLatin1String("midi")) {
        if (!ondemand::LoadFluidSynth(&why)) {
            return std::make_unique<UnavailableDecoder>(QStringLiteral("MIDI cannot play: %1").arg(why));
        }
        static const bool quiet = [] {
            fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
            fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
            fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
            return true;
        }();
        (void)quiet;
        return makeMidiDecoder();
    }
    if (!ondemand::LoadFfmpeg(&why)) {
        return std::make_unique<UnavailableDecoder>(why);
    }
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)quiet;
    return makeFfmpegDecoder();
}

} // namespace kelvane::audio
