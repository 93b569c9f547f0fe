// The track display's arithmetic: time labels for (position, duration) pairs, the title marquee's
// sequence, the slider's whole seconds and the balance.
#include "mainwindow/jukebox/track_display.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace kelvane::mainwindow;

// Each case fixes how the labels round. Both numbers go to whole seconds, with halves going to the
// even neighbour: 59.5 and 60.5 give 60, and 58.5 gives 58. Minutes are not capped, so 7500 s
// shows 125:00. A negative or NaN position yields no elapsed text, and the display reads that as
// leaving the old label in place.
TEST(TrackDisplay, TimeLabels) {
    struct Case {
        double position, duration;
        const char* elapsed; // nullptr: left as it is
        const char* total;
    };
    // The pair 0.4 against 0.3 shows that a positive duration counts as a loaded song even when it
    // rounds to zero. 40000 s splits into 666 minutes and 40 seconds.
    const std::vector<Case> cases = {
        {0, 45, "00:00", "/00:45"}, // under a minute: its own total
        {12.4, 61, "00:12", "/01:01"},
        {59.4, 59.5, "00:59", "/01:00"}, // 59.5 goes to the even 60
        {59.5, 200, "01:00", "/03:20"},
        {58.5, 58.5, "00:58", "/00:58"}, // 58.5 goes to the even 58
        {60.5, 61.5, "01:00", "/01:02"},
        {7500, 7500, "125:00", "/125:00"}, // minutes are not capped
        {7499.5, 7500.4, "125:00", "/125:00"},
        {0.4, 0.3, "00:00", "/00:00"},
        {-3, 100, nullptr, "/01:40"},
        {std::nan(""), 100, nullptr, "/01:40"},
        {40000, 40000, "666:40", "/666:40"}, // beyond 16 bits of seconds
    };
    for (const Case& c : cases) {
        const auto t = TrackTimeLabels(c.position, c.duration);
        ASSERT_TRUE(t) << c.position << " / " << c.duration;
        if (c.elapsed)
            EXPECT_EQ(t->elapsed, QString::fromLatin1(c.elapsed)) << c.position;
        else
            EXPECT_FALSE(t->elapsed) << c.position;
        EXPECT_EQ(t->total, QString::fromLatin1(c.total)) << c.duration;
    }
    // No song loaded: nothing changes.
    for (double d : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(TrackTimeLabels(10, d)) << d;
}

// SliderSeconds rounds halves to even like the labels, so 2.5 gives 2 and 3.5 gives 4. It gives 0
// for -0.5, and nothing for NaN or for 3.0e9, which is past the largest int.
TEST(TrackDisplay, SliderSecondsAndBalance) {
    EXPECT_EQ(SliderSeconds(2.5), 2);
    EXPECT_EQ(SliderSeconds(3.5), 4);
    EXPECT_EQ(SliderSeconds(-0.5), 0);
    EXPECT_EQ(SliderSeconds(7500.2), 7500);
    EXPECT_FALSE(SliderSeconds(std::nan("")));
    EXPECT_FALSE(SliderSeconds(3.0e9));

    // Balance maps the slider's 0 to 100 onto -100 to 100 as 2 × value − 100, so 51 gives 2. The
    // int extremes are expected to land on 100 and -100.
    struct Case {
        int value, balance;
    };
    for (const Case& c : std::vector<Case>{{0, -100},
                                           {25, -50},
                                           {50, 0},
                                           {51, 2},
                                           {100, 100},
                                           {std::numeric_limits<int>::max(), 100},
                                           {std::numeric_limits<int>::min(), -100}})
        EXPECT_EQ(BalanceFromSlider(c.value), c.balance) << c.value;
}

namespace {

// Expected frames of one cycle: 28 ticks sliding in (right-aligned prefixes), then a left-aligned
// 28-character window from the second character to the last.
std::vector<TitleMarquee::Frame> expectedCycle(const QString& path) {
    // Builds one cycle of 28 + (length − 1) frames. For "hello" that is 28 prefixes, of which the
    // last 24 are all "hello", followed by "ello", "llo", "lo" and "o".
    std::vector<TitleMarquee::Frame> frames;
    for (int pos = 1; pos <= TitleMarquee::kWidth; ++pos)
        frames.push_back({path.left(pos), Qt::AlignRight});
    // Starts at the second character because the window from the first character was already shown
    // as the last right-aligned frame.
    for (int start = 2; start <= path.size(); ++start)
        frames.push_back({path.mid(start - 1, TitleMarquee::kWidth), Qt::AlignLeft});
    return frames;
}

} // namespace

TEST(TrackDisplay, MarqueeCycles) {
    for (const QString& path :
         {QStringLiteral("/home/dj/Music/Outatime/88 mph rocks.mp3"), QStringLiteral("hello")}) {
        const auto cycle = expectedCycle(path);
        // 28 sliding-in frames plus one for each character after the first: 40 characters give 67
        // frames and 5 give 32.
        ASSERT_EQ(cycle.size(), size_t(path.size() + 27));
        TitleMarquee marquee;
        // Three rounds on one marquee check that the last frame is followed directly by the first
        // again.
        for (int round = 0; round < 3; ++round)
            for (size_t i = 0; i < cycle.size(); ++i)
                ASSERT_EQ(marquee.Tick(path), cycle[i])
                    << path.toStdString() << " round " << round << " tick " << i << ": "
                    << cycle[i].text.toStdString();
    }
}

TEST(TrackDisplay, MarqueeSpotChecksForFortyCharacters) {
    const QString path = QStringLiteral("/home/dj/Music/Outatime/88 mph rocks.mp3");
    ASSERT_EQ(path.size(), 40);
    TitleMarquee m;
    std::vector<TitleMarquee::Frame> frames;
    for (int i = 0; i < 67 + 1; ++i)
        frames.push_back(m.Tick(path));
    EXPECT_EQ(frames[0], (TitleMarquee::Frame{"/", Qt::AlignRight}));
    EXPECT_EQ(frames[27], (TitleMarquee::Frame{"/home/dj/Music/Outatime/88 m", Qt::AlignRight}));
    EXPECT_EQ(frames[28], (TitleMarquee::Frame{"home/dj/Music/Outatime/88 mp", Qt::AlignLeft}));
    // Left-aligned frames begin at tick 28 with mid(1), so tick i shows mid(i − 27), and tick 39
    // starts at index 12.
    EXPECT_EQ(frames[39], (TitleMarquee::Frame{"ic/Outatime/88 mph rocks.mp3", Qt::AlignLeft}));
    EXPECT_EQ(frames[66], (TitleMarquee::Frame{"3", Qt::AlignLeft}));
    EXPECT_EQ(frames[67], frames[0]) << "40 + 27 ticks make a cycle";
}

TEST(TrackDisplay, MarqueeWithoutAPathThenASong) {
    // No song: empty text, yet it keeps cycling, so a song started later scrolls normally.
    TitleMarquee m;
    for (int i = 0; i < 1000; ++i)
        EXPECT_TRUE(m.Tick(QString()).text.isEmpty());
    const QString song = QStringLiteral("hello");
    std::vector<QString> texts;
    // 64 ticks are two cycles of a five-character path, so every frame of a cycle appears whatever
    // phase the 1000 empty ticks left the counter in.
    for (int i = 0; i < 64; ++i)
        texts.push_back(m.Tick(song).text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), QStringLiteral("ello")), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), QStringLiteral("o")), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), QStringLiteral("hello")), texts.end());
}
