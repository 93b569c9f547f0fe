// The rules for a destination keyed as MMDDYYYYHHMM: reading its slices, telling whether what has
// been keyed so far can still become a date and time, and the months' three-letter names. An
// entry is judged as far as it goes, so that a partial entry that may still become a date survives.
#pragma once

#include <QString>

#include <optional>

namespace kelvane::timetravel {

// The number a slice of the entry reads as: its leading digits, 0 when it has none or is empty.
// first is 1-based; a slice past the end of the entry is empty.
int SliceNumber(const QString& entry, int first, int count);

// Whether the entry, as far as it has been keyed, is out of range: month above 12, day above 31,
// year above 9999, hour above 23, minute above 59; or no date at all once the digits that show it
// are there: month 00, day 00, a day past the month's length, February 29 outside a leap year.
bool EntryOutOfRange(const QString& entry);

// "JAN" for 1 ... "DEC" for 12, "" for any other number.
QString MonthName(int month);

// The caption for a loaded month part: "" for "", "JAN" for "01" ... "DEC" for "12"; nothing for
// any other text (the caption then stays as it is).
std::optional<QString> MonthNameOfPart(const QString& part);

// The caption for a month number in plain decimal ("1" ... "12"), "" for "", nothing otherwise.
std::optional<QString> MonthNameOfNumber(const QString& number);

} // namespace kelvane::timetravel
