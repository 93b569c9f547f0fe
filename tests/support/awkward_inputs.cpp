// The awkward inputs, each made from the fixture makers.
#include "support/awkward_inputs.h"

#include "support/audio_fixtures.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace kelvane::testing {

bool makeAwkwardInputs(const QString& dir, std::vector<AwkwardInput>& inputs) {
    const QDir d(dir);
    // Paths are made relative to dir.
    auto at = [&](const char* name) {
        return d.filePath(QString::fromUtf8(name));
    };
    // Designated initialisers must follow Tone's member order; fields left out keep their
    // defaults.
    const Tone stereo440{.seconds = 2.0, .frequency = 440, .amplitude = 0.5};
    const Tone mono880{.seconds = 2.0, .frequency = 880, .amplitude = 0.25, .channels = 1};
    const Tone stereo22k{.seconds = 2.0, .frequency = 660, .amplitude = 0.4, .sampleRate = 22050};
    // The && chain stops at the first failure, and the files after it are not made.
    bool ok = encodeMp3(at("parts-stereo.mp3"), stereo440, Mp3Mode::Cbr128) &&
              encodeMp3(at("parts-mono.mp3"), mono880, Mp3Mode::Cbr128) &&
              encodeMp3(at("parts-22k.mp3"), stereo22k, Mp3Mode::Cbr128) &&
              writeSineWav(at("parts-1s.wav"), {.seconds = 1.0}) &&
              writeSineWav(at("parts-2s.wav"), {.seconds = 2.0}) &&
              encodeMp3(at("Band, \"The\" - It's \"Live\", 1999.mp3"), {.seconds = 1.0}, Mp3Mode::Cbr128);
    // These files read the parts made above, so they must come after them. mkfifo and QFile::copy
    // both fail when their target already exists, so dir must start empty.
    ok = ok && writeZeroBytes(at("zero-byte.mp3")) &&
         writeTruncated(at("parts-stereo.mp3"), at("cut.mp3"), 0.5) &&
         writeTruncated(at("parts-2s.wav"), at("cut.wav"), 0.5) &&
         writeRandomBytes(at("random.mp3"), 64 * 1024, 1) && writeRandomBytes(at("random.wav"), 4096, 2) &&
         QFile::copy(at("parts-1s.wav"), at("wave-named.mp3")) && writeNotAudio(at("text-named.mp3")) &&
         concatenate({at("parts-stereo.mp3"), at("parts-mono.mp3")}, at("stereo+mono.mp3")) &&
         concatenate({at("parts-mono.mp3"), at("parts-stereo.mp3")}, at("mono+stereo.mp3")) &&
         concatenate({at("parts-stereo.mp3"), at("parts-22k.mp3")}, at("44k+22k.mp3")) &&
         writeId3Claim(at("parts-stereo.mp3"), at("huge-id3v2.mp3"), 200u * 1024 * 1024) &&
         writeLyingSizeWav(at("parts-1s.wav"), at("lying-size.wav")) && writeMidi(at("tempo-zero.mid"), 0) &&
         ::mkfifo(QFile::encodeName(at("fifo.mp3")).constData(), 0600) == 0;
    // A joined file is as long as its parts, give or take the second part's encoder delay and the
    // silent frame its own header becomes.
    constexpr double kJoinSlack = 0.1;
    // The list is filled even when making a file failed. The expected lengths follow from the
    // sources: half of a 2 s file is 1.0, joined 2 s files give 4.0, and the mp3 behind the tag is
    // parts-stereo at 2.0.
    inputs = {
        {at("missing.mp3"), "a missing file", false, "not found"},
        {at("zero-byte.mp3"), "a file of zero bytes", false, "empty"},
        {at("fifo.mp3"), "a FIFO named like a song", false, "not a readable file"},
        {at("random.mp3"), "random bytes named .mp3", false},
        {at("random.wav"), "random bytes named .wav", false},
        {at("text-named.mp3"), "text named .mp3", false, "not an audio file"},
        {at("cut.mp3"), "an mp3 cut in half", true, "", 1.0, 0.1},
        {at("cut.wav"), "a WAV cut in half", true, "", 1.0, 0.01},
        {at("wave-named.mp3"), "a WAV named .mp3", true, "", 1.0, 0.001},
        {at("stereo+mono.mp3"), "a stereo mp3 with a mono one joined on", true, "", 4.0, kJoinSlack},
        {at("mono+stereo.mp3"), "a mono mp3 with a stereo one joined on", true, "", 4.0, kJoinSlack},
        {at("44k+22k.mp3"), "a 44.1 kHz mp3 with a 22.05 kHz one joined on", true, "", 4.0, kJoinSlack},
        {at("huge-id3v2.mp3"), "an mp3 behind an ID3v2 tag that claims 200 MB", true, "", 2.0, 0.03},
        {at("lying-size.wav"), "a WAV whose RIFF and data sizes claim 2 GB", true, "", 1.0, 0.001},
        {at("tempo-zero.mid"), "a MIDI file with a Set Tempo of 0", true, "", 2.0, 0.001},
        {at("Band, \"The\" - It's \"Live\", 1999.mp3"), "a name with quotes and commas", true, "", 1.0, 0.03},
    };
    // A false result tells the caller that some files in the list may not exist.
    return ok;
}

} // namespace kelvane::testing
