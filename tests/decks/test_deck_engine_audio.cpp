// The decks through the whole chain: the deck engine, libbass.so from the program folder and the
// program's audio engine rendering offline, on files the test writes: a WAV tone, and the awkward
// files real collections hold, with the tag reader on each.
#include "audio/engine.h"
#include "decks/deck_engine.h"
#include "decks/mp3_tag.h"
#include "platform/bass/audio_engine_link.h"
#include "support/awkward_inputs.h"
#include "support/deck_startup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

using namespace kelvane;

namespace {

// 16-bit stereo PCM at 44100 Hz: a sine of the given frequency and amplitude.
void WriteSineWav(const QString& path, double seconds, double frequency, double amplitude) {
    const std::uint32_t frames = static_cast<std::uint32_t>(seconds * 44100);
    QByteArray data;
    for (std::uint32_t i = 0; i < frames; ++i) {
        const auto v = static_cast<std::int16_t>(
            std::lround(32767.0 * amplitude * std::sin(2 * std::numbers::pi * frequency * i / 44100.0)));
        for (int channel = 0; channel < 2; ++channel)
            data.append(reinterpret_cast<const char*>(&v), 2);
    }
    auto u32 = [](std::uint32_t v) {
        return QByteArray(reinterpret_cast<const char*>(&v), 4);
    };
    auto u16 = [](std::uint16_t v) {
        return QByteArray(reinterpret_cast<const char*>(&v), 2);
    };
    QByteArray wav = "RIFF" + u32(36 + data.size()) + "WAVEfmt " + u32(16) + u16(1) + u16(2) + u32(44100) +
                     u32(44100 * 4) + u16(4) + u16(16) + "data" + u32(data.size()) + data;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(wav);
}

double Rms(const std::vector<float>& out) {
    double sum = 0;
    for (float v : out)
        sum += double(v) * v;
    return out.empty() ? 0.0 : std::sqrt(sum / double(out.size()));
}

// The deck engine started on the program's library and an engine rendering offline.
class DeckEngineAudio : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(kelvane::testing::StartDecks(deck, link, KELVANE_TEST_PROGRAM_DIR, &boxes));
        EXPECT_TRUE(boxes.shown().isEmpty());
    }
    void TearDown() override {
        deck.FreeBass();
        QDir::setCurrent(cwd);
    }

    const QString cwd = QDir::currentPath();
    QTemporaryDir songs;
    audio::Engine engine{audio::Engine::Options{.openDevice = false}};
    bass::AudioEngineLink link{engine};
    decks::DeckEngine deck;
    forms::TestMessageBoxes boxes;
};

TEST_F(DeckEngineAudio, PlaysMeasuresAndAnalysesAFileThroughTheEngine) {
    const QString song = songs.filePath("Tone - 1 kHz.wav");
    WriteSineWav(song, 3.0, 1000.0, 0.5);

    ASSERT_NE(deck.LoadDeck(1, song), 0u);
    deck.SetDeckVolume(1, 100);
    deck.PlayDeck(1);
    EXPECT_EQ(deck.Decks[1].State, 1);

    std::vector<float> out(2 * 22050);
    engine.render(out);
    EXPECT_GT(Rms(out), 0.2); // the sine's RMS is 0.35
    EXPECT_EQ(deck.DeckLength(1), 3);
    EXPECT_EQ(deck.DeckPosition(1), 0); // 0.5 s rounds to even
    engine.render(out);
    EXPECT_EQ(deck.DeckPosition(1), 1);

    deck.ReadDeckSpectrum(1);
    const auto& s = deck.Decks[1].Spectrum;
    const auto peak = std::max_element(s.begin(), s.begin() + 256) - s.begin();
    EXPECT_TRUE(peak == 11 || peak == 12) << peak;
    EXPECT_GT(s[peak], 0.146f);
    EXPECT_EQ(s[256], 0.0f);

    // Volume 0 silences the deck; stopping keeps the place.
    deck.SetDeckVolume(1, 0);
    engine.render(out);
    EXPECT_LT(Rms(out), 1e-4);
    deck.StopDeck(1);
    const std::int32_t place = deck.DeckPosition(1);
    engine.render(out);
    EXPECT_EQ(deck.DeckPosition(1), place);

    deck.SeekDeckPercent(1, 0);
    EXPECT_EQ(deck.DeckPosition(1), 0);
}

// Each file either loads and plays, through its end and round again (a deck loops), or is refused:
// handle 0, and the deck's Play leaves it stopped. No deck operation on it crashes or hangs; the tag
// reader gives every one a title.
TEST_F(DeckEngineAudio, AwkwardFilesPlayAndLoopOrAreRefused) {
    std::vector<kelvane::testing::AwkwardInput> inputs;
    ASSERT_TRUE(kelvane::testing::makeAwkwardInputs(songs.path(), inputs));
    std::vector<float> out(2 * 22050);
    for (const auto& in : inputs) {
        SCOPED_TRACE(in.what);
        decks::Mp3TagInfo tag;
        EXPECT_FALSE(decks::ReadMp3Tag(in.path, tag)); // none has a trailer
        EXPECT_FALSE(tag.Title.trimmed().isEmpty());

        const std::uint32_t handle = deck.LoadDeck(1, in.path);
        deck.SetDeckVolume(1, 100);
        deck.PlayDeck(1);
        if (!in.plays) {
            EXPECT_EQ(handle, 0u);
            EXPECT_EQ(deck.Decks[1].State, 2);
            engine.render(out);
            EXPECT_LT(Rms(out), 1e-6);
            EXPECT_EQ(deck.DeckSeconds(1), 0);
            deck.SeekDeckPercent(1, 50);
            continue;
        }
        ASSERT_NE(handle, 0u);
        EXPECT_EQ(deck.Decks[1].State, 1);
        engine.render(out);
        EXPECT_GT(Rms(out), 0.003); // it sounds
        EXPECT_NEAR(deck.DeckLength(1), in.seconds, 0.5 + in.tolerance);
        // Three quarters in (the second half of a joined file; the end itself of a short one, which
        // starts again), then past the end and round again.
        deck.SeekDeckPercent(1, 75);
        bool wrapped = false;
        for (double played = 0; played < in.seconds + 1; played += 0.5) {
            const std::int32_t before = deck.DeckPosition(1);
            engine.render(out);
            EXPECT_GT(Rms(out), 1e-4) << played; // the piano note of the MIDI file fades
            wrapped = wrapped || deck.DeckPosition(1) < before;
        }
        EXPECT_TRUE(wrapped);
        deck.StopDeck(1);
    }
    decks::Mp3TagInfo quoted;
    decks::ReadMp3Tag(songs.filePath("Band, \"The\" - It's \"Live\", 1999.mp3"), quoted);
    EXPECT_EQ(quoted.Artist.trimmed(), QStringLiteral("Band, \"The\""));
    EXPECT_EQ(quoted.Title.trimmed(), QStringLiteral("It's \"Live\", 1999"));
}

} // namespace
