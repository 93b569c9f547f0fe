// The destination rules: which entries, complete or partial, are out of range or no date.
#include "timetravel/destination.h"

#include <gtest/gtest.h>

using namespace kelvane::timetravel;

TEST(Destination, EntriesKeptAndEmptied) {
    struct Case {
        const char* entry;
        bool out;
    };
    const Case cases[] = {
        {"", false},
        {"0", false}, // may still become 01 ... 09
        {"1", false},
        {"12", false},
        {"1231", false},
        {"02", false},
        {"0229", false},     // February 29 waits for its year
        {"02292020", false}, // a leap year
        {"02292000", false}, // divisible by 400
        {"070419551430", false},
        {"123199992359", false},
        {"13", true}, // month
        {"00", true}, // month 00
        {"0032", true},
        {"1232", true},         // day above 31
        {"0100", true},         // day 00
        {"0230", true},         // past February's length
        {"0431", true},         // past April's length
        {"02292019", true},     // not a leap year
        {"02291900", true},     // divisible by 100 only
        {"0101200024", true},   // hour 24
        {"010120002", false},   // a first hour digit only
        {"010120002360", true}, // minute 60
        {"01012000236", false},
        {"ERROR", false}, // letters read as 0 but say nothing of a date
        {"1X", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EntryOutOfRange(QString::fromLatin1(c.entry)), c.out) << c.entry;
}

TEST(Destination, SlicesReadTheirLeadingDigits) {
    EXPECT_EQ(SliceNumber(QStringLiteral("0704"), 3, 2), 4);
    EXPECT_EQ(SliceNumber(QStringLiteral("07"), 3, 2), 0);  // past the end
    EXPECT_EQ(SliceNumber(QStringLiteral("1a2"), 1, 3), 1); // stops at the first non-digit
    EXPECT_EQ(SliceNumber(QStringLiteral("x12"), 1, 3), 0);
}

TEST(Destination, MonthCaptions) {
    EXPECT_EQ(MonthNameOfPart(QStringLiteral("01")), QStringLiteral("JAN"));
    EXPECT_EQ(MonthNameOfPart(QStringLiteral("12")), QStringLiteral("DEC"));
    EXPECT_EQ(MonthNameOfPart(QString()), QString());
    EXPECT_FALSE(MonthNameOfPart(QStringLiteral("1")).has_value()); // a part keeps its leading zero
    EXPECT_FALSE(MonthNameOfPart(QStringLiteral("00")).has_value());
    EXPECT_FALSE(MonthNameOfPart(QStringLiteral("13")).has_value());
    EXPECT_EQ(MonthNameOfNumber(QStringLiteral("3")), QStringLiteral("MAR"));
    EXPECT_EQ(MonthNameOfNumber(QString()), QString());
    EXPECT_FALSE(MonthNameOfNumber(QStringLiteral("03")).has_value());
}
