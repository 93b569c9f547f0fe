// The deck engine through the real deck library (libbass.so from the program folder), with a
// stand-in engine whose voices report the positions, lengths and sounds a test sets. Start-up's
// failures are driven by program folders without the library, with a file that is no library,
// and with test builds of the library that answer other versions.
#include "decks/deck_engine.h"
#include "platform/bass/fake_engine_link.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace kelvane;
using namespace kelvane::decks;

namespace {

// Records each critical box (text and title, as shown) and the end of the program, in order.
class StartupLog : public forms::MessageBoxes {
public:
    // Box lines and "end" go into one list, so a test can check that the box came before the end
    // of the program.
    std::vector<QString> events;
    BassStartup startup(const QString& folder, bass::EngineLink* engine) {
        BassStartup s;
        s.programFolder = folder;
        s.engine = engine;
        s.boxes = this;
        // The end-of-program hook only records the event, so InitBass returns to the test instead
        // of exiting.
        s.endProgram = [this] {
            events.push_back(QStringLiteral("end"));
        };
        return s;
    }

protected:
    // Every start-up box must be a critical box with a single OK button; any other kind fails the
    // test here.
    forms::MsgResult ask(const forms::MessageRequest& request) override {
        EXPECT_EQ(request.buttons, forms::MsgButtons::OK);
        EXPECT_EQ(request.icon, forms::MsgIcon::Critical);
        // Stored as "box: text | title", the form the expected strings below are written in.
        events.push_back(QStringLiteral("box: %1 | %2").arg(request.text, request.title));
        return forms::MsgResult::Ok;
    }
};

class InitBassTest : public ::testing::Test {
protected:
    // InitBass changes the working directory to the program folder, so the original is saved here
    // and restored in TearDown.
    void SetUp() override { cwd_ = QDir::currentPath(); }
    void TearDown() override {
        deck_.FreeBass();
        QDir::setCurrent(cwd_);
    }
    QString cwd_;
    DeckEngine deck_;
    fakes::FakeEngineLink engine_;
    StartupLog log_;
};

// Each failing folder must give exactly one box and then the end, move the working directory into
// that folder, and leave the engine with no library calls.
TEST_F(InitBassTest, EachFailureShowsItsCriticalBoxAndEndsTheProgram) {
    QTemporaryDir empty, notALibrary, folderNamedLikeIt;
    {
        QFile file(notALibrary.filePath("libbass.so"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("this is a text file, not a shared library");
    }
    // A directory carrying the library's name counts as missing, not as a bad library, and gets
    // the "not exists" box.
    ASSERT_TRUE(QDir(folderNamedLikeIt.path()).mkdir("libbass.so"));
    const QString missing = QStringLiteral("box: BASS.DLL not exists | BASS.DLL");
    const QString version = QStringLiteral("box: BASS version 1.4 was not loaded | Bass.Dll");
    struct Case {
        const char* what;
        QString folder;
        QString box;
    };
    // The missing-library box and the wrong-version box carry different titles, so each case
    // checks which path start-up took.
    const Case cases[] = {
        {"no library in the folder", empty.path(), missing},
        {"a folder named like the library", folderNamedLikeIt.path(), missing},
        {"a file that is no library", notALibrary.path(), version},
        {"a library of version 2.0", KELVANE_TEST_BASS_2_0_DIR, version},
        {"a library of version 1.40", KELVANE_TEST_BASS_1_40_DIR, version},
    };
    for (const Case& c : cases) {
        log_.events.clear();
        // A fresh engine for each case, so one case's failure leaves nothing behind for the next.
        DeckEngine deck;
        EXPECT_FALSE(deck.InitBass(log_.startup(c.folder, &engine_))) << c.what;
        EXPECT_EQ(log_.events, (std::vector<QString>{c.box, "end"})) << c.what;
        EXPECT_EQ(QDir::currentPath(), QDir(c.folder).absolutePath()) << c.what;
        EXPECT_EQ(deck.calls(), nullptr) << c.what;
        // A deck operation after a failed start-up does nothing and reports nothing.
        EXPECT_EQ(deck.LoadDeck(1, "/nowhere.mp3"), 0u);
        EXPECT_EQ(deck.DeckSeconds(1), 0);
    }
    EXPECT_TRUE(engine_.voices.empty());
}

TEST_F(InitBassTest, VersionTextOfTheOtherBuilds) {
    struct Case {
        const char* folder;
        const char* text;
    };
    for (const Case& c : {Case{KELVANE_TEST_BASS_2_0_DIR, "2.0"}, Case{KELVANE_TEST_BASS_1_40_DIR, "1.40"},
                          Case{KELVANE_TEST_PROGRAM_DIR, "1.4"}}) {
        auto library = bass::BassLibrary::open(QDir(c.folder).filePath("libbass.so"));
        ASSERT_TRUE(library) << c.folder;
        // The version is printed low word first: a value whose low word is 1 and high word is 4
        // reads as "1.4".
        const auto v = static_cast<std::int32_t>(library->calls().GetVersion());
        EXPECT_EQ(QString::number(LowWord(v)) + "." + QString::number(HighWord(v)), c.text);
    }
}

TEST_F(InitBassTest, AnOutputThatWillNotStartIsReported) {
    engine_.outputWorks = false;
    EXPECT_FALSE(deck_.InitBass(log_.startup(KELVANE_TEST_PROGRAM_DIR, &engine_)));
    EXPECT_EQ(log_.events, (std::vector<QString>{
                               "box: Error: Couldn't Initialize Digital Output | Digital output", "end"}));
}

TEST_F(InitBassTest, StartsQuietlyWithTheLibraryBesideTheProgram) {
    EXPECT_TRUE(deck_.InitBass(log_.startup(KELVANE_TEST_PROGRAM_DIR, &engine_)));
    EXPECT_TRUE(log_.events.empty());
    // The version text the library reports is "1.4", the form the version check accepts.
    EXPECT_EQ(deck_.BassVersionText(), "1.4");
    EXPECT_EQ(QDir::currentPath(), QDir(KELVANE_TEST_PROGRAM_DIR).absolutePath());
}

TEST(DeckWords, HighAndLowWords) {
    struct Case {
        std::int32_t value, high, low;
    };
    // The cases include negative values and INT32_MIN, so the words are read from the 32-bit
    // pattern, not from the sign.
    for (const Case& c :
         {Case{0x00040001, 4, 1}, Case{0, 0, 0}, Case{-1, 0, 0xFFFF}, Case{0x7FFF1234, 0x7FFF, 0x1234},
          Case{-65536, 0xFFFF, 0}, Case{INT32_MIN, 0x8000, 0}}) {
        EXPECT_EQ(HighWord(c.value), c.high) << c.value;
        EXPECT_EQ(LowWord(c.value), c.low) << c.value;
    }
}

class DeckEngineTest : public InitBassTest {
protected:
    void SetUp() override {
        InitBassTest::SetUp();
        ASSERT_TRUE(deck_.InitBass(log_.startup(KELVANE_TEST_PROGRAM_DIR, &engine_)));
        // The fader callback records which handle was current when it ran and sets deck 1 to 70.
        // That shows the callback runs after each load has stored its new handle.
        deck_.setActVol([this] {
            actVolHandles_.push_back(deck_.Decks[1].Handle);
            deck_.SetDeckVolume(1, 70);
        });
        song_ = songs_.filePath("Artist - Song.mp3");
        QFile file(song_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("audio");
    }
    fakes::FakeVoice& voice() { return engine_.voices.at(0); }

    QTemporaryDir songs_;
    QString song_;
    std::vector<std::uint32_t> actVolHandles_;
};

TEST_F(DeckEngineTest, LoadingAgainFreesTheOldStreamFirstAndAppliesTheFader) {
    const std::uint32_t first = deck_.LoadDeck(1, song_);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(deck_.Decks[1].Handle, first);
    const std::uint32_t second = deck_.LoadDeck(1, song_);
    ASSERT_NE(second, 0u);
    EXPECT_NE(second, first);
    // The old stream's voice was given back before the new stream asked for one.
    EXPECT_EQ(engine_.voices.size(), 1u);
    EXPECT_EQ(voice().closes, 1);
    EXPECT_EQ(actVolHandles_, (std::vector<std::uint32_t>{first, second}));
    // 70 out of 100 appears on the voice as 0.7.
    EXPECT_FLOAT_EQ(voice().volume(), 0.7f);
    EXPECT_EQ(deck_.Decks[1].State, 0); // loading leaves the state alone
}

TEST_F(DeckEngineTest, StatesFollowTheOperations) {
    ASSERT_NE(deck_.LoadDeck(1, song_), 0u);
    deck_.PlayDeck(1);
    EXPECT_EQ(deck_.Decks[1].State, 1);
    EXPECT_EQ(voice().state(), audio::VoiceState::Playing);
    // A playing deck loops, so reaching the end starts the song again.
    EXPECT_TRUE(voice().loop());
    voice().seek(12.0);
    deck_.StopDeck(1);
    EXPECT_EQ(deck_.Decks[1].State, 2);
    EXPECT_EQ(voice().state(), audio::VoiceState::Paused);
    EXPECT_EQ(deck_.DeckPosition(1), 12); // stopping keeps the place
    deck_.ResumeDeck(1);
    EXPECT_EQ(deck_.Decks[1].State, 1);
    deck_.PauseDeck(1);
    EXPECT_EQ(deck_.Decks[1].State, 0);

    // Deck 2 was never loaded: resume still says playing; a refused file plays as stopped.
    deck_.ResumeDeck(2);
    // Resume sets state 1 even with nothing loaded. Play after a refused load sets state 2, the
    // stopped state.
    EXPECT_EQ(deck_.Decks[2].State, 1);
    EXPECT_EQ(deck_.LoadDeck(2, songs_.filePath("missing.mp3")), 0u);
    deck_.PlayDeck(2);
    EXPECT_EQ(deck_.Decks[2].State, 2);
}

// Positions are rounded to whole seconds half to even: 59.5 gives 60 (1:00), 58.5 gives 58 and
// 60.5 gives 60. Minutes and seconds then come from that rounded whole.
TEST_F(DeckEngineTest, WholeSecondsRoundHalfToEven) {
    ASSERT_NE(deck_.LoadDeck(1, song_), 0u);
    struct Case {
        double seconds;
        std::int32_t position, minutes, secondsPart;
    };
    for (const Case& c :
         {Case{59.5, 60, 1, 0}, Case{58.5, 58, 0, 58}, Case{60.5, 60, 1, 0}, Case{61.5, 62, 1, 2},
          Case{0.5, 0, 0, 0}, Case{119.6, 120, 2, 0}, Case{0.0, 0, 0, 0}}) {
        voice().seek(c.seconds);
        EXPECT_EQ(deck_.DeckPosition(1), c.position) << c.seconds;
        EXPECT_EQ(deck_.DeckMinutes(1), c.minutes) << c.seconds;
        EXPECT_EQ(deck_.DeckSeconds(1), c.secondsPart) << c.seconds;
    }
    // The length rounds the same way: 180.5 gives 180 and 181.5 gives 182.
    voice().lengthSeconds = 180.5;
    EXPECT_EQ(deck_.DeckLength(1), 180);
    voice().lengthSeconds = 181.5;
    EXPECT_EQ(deck_.DeckLength(1), 182);
    // A position that cannot be read (deck 2 holds no stream) shows as 00:00.
    EXPECT_EQ(deck_.DeckPosition(2), -1);
    // An unreadable position is reported as -1, but minutes and seconds both show 0, so the
    // display reads 00:00.
    EXPECT_EQ(deck_.DeckMinutes(2), 0);
    EXPECT_EQ(deck_.DeckSeconds(2), 0);
    EXPECT_EQ(deck_.DeckLength(2), -1);
}

TEST_F(DeckEngineTest, SeekingByPercentOfTheRoundedLength) {
    ASSERT_NE(deck_.LoadDeck(1, song_), 0u);
    // The percentage applies to the rounded length. 50 % of 181 is 90.5, which rounds to even, 90;
    // 10 % is 18.1, which gives 18.
    voice().lengthSeconds = 181.4; // 181 whole seconds
    struct Case {
        std::int16_t percent;
        double seconds;
    };
    for (const Case& c :
         {Case{50, 90.0} /* 90.5 to even */, Case{100, 181.0}, Case{0, 0.0}, Case{10, 18.0}}) {
        deck_.SeekDeckPercent(1, c.percent);
        EXPECT_DOUBLE_EQ(voice().position(), c.seconds) << c.percent;
    }
    // A length rounded up lies past the true end: 100 % goes to the end itself.
    voice().lengthSeconds = 180.6;
    deck_.SeekDeckPercent(1, 100);
    EXPECT_DOUBLE_EQ(voice().position(), 180.6);
}

// Only the first 256 spectrum entries are filled; entry 256 exists but stays zero.
TEST_F(DeckEngineTest, SpectrumFillsTwoHundredFiftySixBinsAndLeavesTheLastAlone) {
    ASSERT_NE(deck_.LoadDeck(1, song_), 0u);
    voice().tap = [](int i) {
        return 0.25f * static_cast<float>(std::sin(2 * std::numbers::pi * 1000.0 * i / 44100.0));
    };
    deck_.ReadDeckSpectrum(1);
    const auto& s = deck_.Decks[1].Spectrum;
    const auto peak = std::max_element(s.begin(), s.begin() + 256) - s.begin();
    // 1 kHz falls between two bins, so the peak may sit in either bin 11 or bin 12.
    EXPECT_TRUE(peak == 11 || peak == 12) << peak;
    EXPECT_EQ(s[256], 0.0f);
    // A quarter-scale tone reaches the analyser's full bar height (about 0.146).
    EXPECT_GT(s[peak], 0.146f);

    // Without a tap the voice yields silence, and a new read overwrites every bin with zero
    // instead of keeping the tone.
    voice().tap = nullptr;
    deck_.ReadDeckSpectrum(1);
    EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](float v) { return v == 0.0f; }));

    // Deck 2 holds no stream: its spectrum stays as it was.
    deck_.ReadDeckSpectrum(2);
    // Reading a deck with no stream changes nothing, so its spectrum stays at its initial zeros.
    EXPECT_TRUE(std::all_of(deck_.Decks[2].Spectrum.begin(), deck_.Decks[2].Spectrum.end(),
                            [](float v) { return v == 0.0f; }));
}

TEST_F(DeckEngineTest, FreeBassReleasesBothDecks) {
    ASSERT_NE(deck_.LoadDeck(1, song_), 0u);
    ASSERT_NE(deck_.LoadDeck(2, song_), 0u);
    deck_.PlayDeck(1);
    // Both loaded streams are closed once each, whether their deck was playing or not.
    deck_.FreeBass();
    ASSERT_EQ(engine_.voices.size(), 2u);
    EXPECT_EQ(engine_.voices[0].closes, 1);
    EXPECT_EQ(engine_.voices[1].closes, 1);
    EXPECT_EQ(engine_.voices[0].state(), audio::VoiceState::Empty);
}

} // namespace
