// Both decks through the whole chain: the DJ console's buttons and cross-fader, the deck engine,
// libbass.so from the program folder and the program's audio engine rendering offline, on two
// mp3 files of different pitch that the test encodes. What reaches the mix is measured by RMS and
// by the strength of each deck's tone.
#include "audio/engine.h"
#include "decks/panel/dj_console.h"
#include "panel_fixture.h"
#include "platform/bass/audio_engine_link.h"
#include "platform/files/native_path.h"
#include "support/audio_fixtures.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <cstdio>

#include <cmath>
#include <numbers>
#include <vector>

using namespace kelvane;
using namespace kelvane::testing;

namespace {

double Rms(const std::vector<float>& out) {
    double sum = 0;
    for (float v : out)
        sum += double(v) * v;
    return std::sqrt(sum / double(out.size()));
}

// Amplitude of the left channel's component at frequency (Goertzel).
double ToneAmplitude(const std::vector<float>& out, double frequency) {
    const std::size_t n = out.size() / 2;
    const double w = 2 * std::numbers::pi * frequency / audio::kSampleRate;
    double s1 = 0, s2 = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double s = out[2 * i] + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
    return 2 * std::sqrt(std::max(power, 0.0)) / double(n);
}

// The deck engine on the program folder's deck library, over the program's engine rendering offline.
class DecksMixedAudio : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartDecks(deck, link, KELVANE_TEST_PROGRAM_DIR, &boxes));
    }
    void TearDown() override {
        deck.FreeBass();
        QDir::setCurrent(cwd);
    }

    const QString cwd = QDir::currentPath();
    audio::Engine engine{audio::Engine::Options{.openDevice = false}};
    bass::AudioEngineLink link{engine};
    decks::DeckEngine deck;
    forms::TestMessageBoxes boxes;
};

TEST_F(DecksMixedAudio, TheCrossFaderMixesBothDecksThroughTheEngine) {
    QTemporaryDir songs;
    const QString low = songs.filePath(QStringLiteral("Low - 441 Hz.mp3"));
    const QString high = songs.filePath(QStringLiteral("High - 1378 Hz.mp3"));
    // Frequencies on whole cycles of the 22050-frame blocks measured below.
    ASSERT_TRUE(encodeMp3(low, Tone{.seconds = 6.0, .frequency = 441.0, .amplitude = 0.4}, Mp3Mode::Cbr128));
    ASSERT_TRUE(
        encodeMp3(high, Tone{.seconds = 6.0, .frequency = 1378.125, .amplitude = 0.4}, Mp3Mode::Cbr128));

    {
        ConsoleWindow window;
        RecordingPlayer media;
        decks::DjConsoleServices services;
        services.engine = &deck;
        services.Media = &media;
        decks::DjConsole console(window.frame9, window.scaler, services);
        decks::DeckPanel& panel = console.panel();
        panel.AddtoList(1, low);
        panel.AddtoList(2, high);
        for (int d = 1; d <= 2; ++d) {
            panel.List1(d)->setCurrentItem(panel.List1(d)->topLevelItem(0));
            panel.cmdPlay1(d)->click();
            ASSERT_EQ(deck.Decks[static_cast<std::size_t>(d)].State, 1);
        }

        std::vector<float> out(2 * 22050);
        engine.render(out); // the first half second: decoders start, encoder delay passes
        struct Row {
            int fader;
            bool lowHeard, highHeard;
        };
        const Row rows[] = {{0, true, true}, {-100, true, false}, {100, false, true}, {-40, true, true}};
        double both = 0;
        for (const Row& row : rows) {
            SCOPED_TRACE(row.fader);
            console.SFader().setValue(row.fader);
            engine.render(out);
            const double a = ToneAmplitude(out, 441.0), b = ToneAmplitude(out, 1378.125);
            EXPECT_EQ(a > 0.2, row.lowHeard) << a;
            EXPECT_EQ(b > 0.2, row.highHeard) << b;
            EXPECT_LT(std::min(a, b), row.lowHeard && row.highHeard ? 1.0 : 0.01);
            if (row.fader == 0) {
                both = Rms(out);
                // Two equal sines of amplitude 0.4: an RMS of 0.4; one alone gives 0.28.
                EXPECT_NEAR(both, 0.4, 0.03);
            } else if (row.fader == -40) {
                // Deck 2 is turned down, deck 1 stays at full volume.
                EXPECT_GT(a, b);
                EXPECT_LT(Rms(out), both);
            } else {
                EXPECT_NEAR(Rms(out), 0.4 / std::sqrt(2.0), 0.03);
            }
        }

        // The readouts follow the engine: 2.5 s into a 6 s track.
        panel.Timer150().fire();
        EXPECT_EQ(deck.DeckLength(1), 6);
        EXPECT_EQ(panel.LTiempo(1)->text(), QLatin1String("00:02"));
        EXPECT_EQ(panel.SPos(1)->value(), 33); // 2 s of 6, rounded
        EXPECT_EQ(deck.Decks[1].State, 1);

        // "Stop" silences deck 1 and rewinds it.
        panel.cmdStop1(1)->click();
        console.SFader().setValue(-100);
        engine.render(out);
        EXPECT_LT(Rms(out), 1e-3);
        EXPECT_EQ(deck.DeckPosition(1), 0);
    }
}

// "Add Dir" of a folder holding a song whose name a decoder would alter (not UTF-8; a byte-order
// mark at the start): listed with its name readable, and played through the deck library to the
// engine.
TEST_F(DecksMixedAudio, AddDirFindsAndPlaysAwkwardNames) {
    const struct {
        QByteArray name;
        QString artist, title;
    } songs[] = {
        {"latin1-\xe9\xe8.mp3", "latin1", QString::fromUtf8("\xc3\xa9\xc3\xa8")},
        {"\xef\xbb\xbfmarked-song.mp3", QChar(0xFEFF) + QString("marked"), "song"},
    };
    for (const auto& song : songs) {
        SCOPED_TRACE(song.name.toHex().constData());
        QTemporaryDir folder;
        const QByteArray name = files::NativePath(folder.path()) + "/" + song.name;
        ASSERT_TRUE(encodeMp3(folder.filePath("plain.tmp"),
                              Tone{.seconds = 3.0, .frequency = 441.0, .amplitude = 0.4}, Mp3Mode::Cbr128));
        ASSERT_EQ(std::rename(files::NativePath(folder.filePath("plain.tmp")).constData(), name.constData()),
                  0);

        ConsoleWindow window;
        RecordingPlayer media;
        AnsweredDialogs dialogs;
        dialogs.folder = folder.path();
        decks::DjConsoleServices services;
        services.engine = &deck;
        services.Media = &media;
        services.dialogs = &dialogs;
        decks::DjConsole console(window.frame9, window.scaler, services);
        decks::DeckPanel& panel = console.panel();
        QSignalSpy added(&panel, &decks::DeckPanel::FolderAdded);
        panel.AddDirButton(1)->click();
        ASSERT_TRUE(added.wait(10000));
        QTreeWidget* list = panel.List1(1);
        ASSERT_EQ(list->topLevelItemCount(), 1);
        EXPECT_EQ(files::NativePath(list->topLevelItem(0)->data(0, Qt::UserRole).toString()), name);
        EXPECT_EQ(list->topLevelItem(0)->text(1), song.artist);
        EXPECT_EQ(list->topLevelItem(0)->text(0), song.title);

        list->setCurrentItem(list->topLevelItem(0));
        panel.cmdPlay1(1)->click();
        ASSERT_EQ(deck.Decks[1].State, 1);
        console.SFader().setValue(-100);
        std::vector<float> out(2 * 22050);
        engine.render(out); // decoder start and encoder delay
        engine.render(out);
        EXPECT_GT(ToneAmplitude(out, 441.0), 0.2);
        deck.StopDeck(1);
    }
}

} // namespace
