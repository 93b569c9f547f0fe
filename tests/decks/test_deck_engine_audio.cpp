// The decks through the whole chain: the deck engine, libbass.so from the program folder and the
// program's audio engine rendering offline, on a WAV file the test writes.
#include "audio/engine.h"
#include "decks/deck_engine.h"
#include "platform/bass/audio_engine_link.h"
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

TEST(DeckEngineAudio, PlaysMeasuresAndAnalysesAFileThroughTheEngine) {
    const QString cwd = QDir::currentPath();
    QTemporaryDir songs;
    const QString song = songs.filePath("Tone - 1 kHz.wav");
    WriteSineWav(song, 3.0, 1000.0, 0.5);

    audio::Engine engine(audio::Engine::Options{.openDevice = false});
    bass::AudioEngineLink link(engine);
    decks::DeckEngine deck;
    forms::TestMessageBoxes boxes;
    ASSERT_NO_FATAL_FAILURE(kelvane::testing::StartDecks(deck, link, KELVANE_TEST_PROGRAM_DIR, &boxes));
    EXPECT_TRUE(boxes.shown().isEmpty());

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

    deck.FreeBass();
    QDir::setCurrent(cwd);
}

} // namespace
