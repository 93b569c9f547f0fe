// Destination entry rules.
#include "timetravel/destination.h"

#include <array>

namespace kelvane::timetravel {

namespace {

// Indexed by month - 1 in MonthName.
constexpr std::array<const char*, 12> kMonths = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                 "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// A slice that is all there and all digits: only such a slice can say that the entry is no date.
bool CompleteDigits(const QString& entry, int first, int count) {
    // first is 1-based, so the slice ends at index first - 2 + count. For example, first 5 with
    // count 4 needs at least 8 characters.
    if (entry.size() < first - 1 + count)
        return false;
    for (int i = first - 1; i < first - 1 + count; ++i)
        if (entry.at(i) < u'0' || entry.at(i) > u'9')
            return false;
    return true;
}

bool LeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Days in a month; February has 29 while the year is not known.
int DaysInMonth(int month, int year, bool yearKnown) {
    // February holds 29 here; DaysInMonth lowers it to 28 only for a known non-leap year.
    static constexpr std::array<int, 12> kDays = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && yearKnown && !LeapYear(year))
        return 28;
    return kDays.at(static_cast<std::size_t>(month - 1));
}

} // namespace

int SliceNumber(const QString& entry, int first, int count) {
    int value = 0;
    // Reads at most count digits and stops at the first non-digit. For example, "1A" reads 1, and
    // a slice past the end reads 0.
    for (int i = first - 1; i < entry.size() && i < first - 1 + count; ++i) {
        const QChar c = entry.at(i);
        if (c < u'0' || c > u'9')
            break;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

bool EntryOutOfRange(const QString& entry) {
    const int month = SliceNumber(entry, 1, 2);
    const int day = SliceNumber(entry, 3, 2);
    // These caps also judge partial slices. A lone hour digit "2" reads 2 and passes, while "13"
    // in the month slice is already out.
    bool out = month > 12 || day > 31 || SliceNumber(entry, 5, 4) > 9999 || SliceNumber(entry, 9, 2) > 23 ||
               SliceNumber(entry, 11, 2) > 59;
    // Month 00 counts only once both digits exist; a lone "0" may still become "01".
    if (CompleteDigits(entry, 1, 2) && month == 0)
        out = true;
    if (CompleteDigits(entry, 1, 4) && month >= 1 && month <= 12) {
        // The day is judged only once month and day are complete. For example, "0229" passes until
        // a full non-leap year such as "2023" is keyed.
        const bool yearKnown = CompleteDigits(entry, 5, 4);
        if (day == 0 || day > DaysInMonth(month, SliceNumber(entry, 5, 4), yearKnown))
            out = true;
    }
    return out;
}

QString MonthName(int month) {
    if (month < 1 || month > 12)
        return {};
    return QLatin1String(kMonths.at(static_cast<std::size_t>(month - 1)));
}

std::optional<QString> MonthNameOfPart(const QString& part) {
    if (part.isEmpty())
        return QString();
    // Exactly two digits are needed, so "1" or "001" gives nothing.
    if (part.size() == 2 && CompleteDigits(part, 1, 2)) {
        const int month = SliceNumber(part, 1, 2);
        if (month >= 1 && month <= 12)
            return MonthName(month);
    }
    return std::nullopt;
}

std::optional<QString> MonthNameOfNumber(const QString& number) {
    if (number.isEmpty())
        return QString();
    for (int month = 1; month <= 12; ++month)
        if (number == QString::number(month))
            return MonthName(month);
    return std::nullopt;
}

} // namespace kelvane::timetravel
