/*
 * Tests the text helpers. RandomIndex draws a whole number from 1 to n and reads text by its
 * leading number; ReplaceText replaces case-insensitively and writes the result back into its
 * argument; GetDirectory cuts a path after its last slash; and the buffer readers stop at the
 * first NUL.
 */
#include "common/text_helpers.h"

#include <gtest/gtest.h>

using namespace kelvane;

TEST(RandomIndex, StaysWithinOneToN) {
    // An upper bound of 0 still yields 1.
    EXPECT_EQ(RandomIndex(0.0), 1.0);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(RandomIndex(1.0), 1.0);
        const double v = RandomIndex(7.0);
        EXPECT_GE(v, 1.0);
        EXPECT_LE(v, 7.0);
        // Each draw is a whole number.
        EXPECT_EQ(v, static_cast<int>(v));
    }
}

TEST(RandomIndex, ReadsTextAsItsLeadingNumber) {
    // Text with no leading number reads as 0, which, like 0.0 above, gives 1.
    EXPECT_EQ(RandomIndex(QString("abc")), 1.0);
    EXPECT_EQ(RandomIndex(QString("")), 1.0);
    EXPECT_EQ(RandomIndex(QString("1 song")), 1.0);
    struct Case {
        const char* text;
        double value;
    };
    // The number must come first: "x1" reads as 0, and a lone "." is no number.
    for (const Case& c : {Case{"12abc", 12}, Case{" 3.5", 3.5}, Case{"-2", -2}, Case{"x1", 0}, Case{".", 0}})
        EXPECT_EQ(LeadingNumber(c.text), c.value) << c.text;
}

TEST(ReplaceText, IgnoresCaseAndStoresTheResult) {
    struct Case {
        const char* source;
        const char* find;
        const char* replacement;
        const char* result;
    };
    // In the first case ".MP3 " matches regardless of case, and removing it joins "a" to "b.mp3";
    // the final ".mp3" has no trailing space, so it stays.
    const Case cases[] = {
        {"a.MP3 b.mp3", ".mp3 ", "", "ab.mp3"},
        {"aaa", "a", "aa", "aaaaaa"}, // inserted text is not searched again
        {"Hello", "xyz", "q", "Hello"},
        {"Hello", "", "q", "Hello"},
        {"", "a", "b", ""},
        {"ABAB", "b", "-", "A-A-"},
    };
    for (const Case& c : cases) {
        QString source = c.source;
        EXPECT_EQ(ReplaceText(source, c.find, c.replacement), c.result) << c.source;
        // The source string itself holds the result as well as the return value.
        EXPECT_EQ(source, c.result) << c.source;
    }
}

TEST(GetDirectory, KeepsTheTrailingSlash) {
    EXPECT_EQ(GetDirectory("/music/Song.mp3"), "/music/");
    EXPECT_EQ(GetDirectory("/a/b/"), "/a/b/");
    // A bare file name has no directory part.
    EXPECT_EQ(GetDirectory("Song.mp3"), "");
    EXPECT_EQ(GetDirectory(""), "");
}

TEST(NulTerminatedText, StopsAtTheFirstNul) {
    EXPECT_EQ(GetStrFromANSIBuffer(QByteArray("abc\0\0\0", 6)), "abc");
    EXPECT_EQ(GetStrFromANSIBuffer(QByteArray("abc")), "abc");
    EXPECT_EQ(GetStrFromANSIBuffer(QByteArray("\0abc", 4)), "");
    EXPECT_EQ(GetStrFromPtrW(u"Kelvane"), "Kelvane");
    // A null pointer reads as empty text.
    EXPECT_EQ(GetStrFromPtrW(nullptr), "");
}
