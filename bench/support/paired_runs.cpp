// Minimum and median of repeated runs, and the verdict line.
#include "bench/support/paired_runs.h"

#include "bench/support/proc_stats.h"

#include <algorithm>
#include <cstdio>

namespace kelvane::bench {

// values is taken by value, so sorting leaves the caller's vector as it was; empty input gives a
// default Spread. Example: {3, 1, 2, 4} sorts to {1, 2, 3, 4}, min 1, median (2 + 3) / 2 = 2.5.
// {5, 1, 3} gives min 1, median 3.
Spread SpreadOf(std::vector<double> values) {
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {values.front(), median};
}

// %3 appears twice, so the unit follows both numbers, as in "min 12.3 ms, median 14.0 ms".
QString Describe(const Spread& s, int decimals, const QString& unit) {
    return QStringLiteral("min %1%3, median %2%3")
        .arg(s.min, 0, 'f', decimals)
        .arg(s.median, 0, 'f', decimals)
        .arg(unit);
}

// The target uses 'g', so 25 prints as 25 and 0 as 0. A figure equal to the target counts as met.
QString Verdict(const QString& measure, double figure, double target, const QString& unit, int decimals) {
    // Concatenated, not arg()-ed: a measure or a unit may hold a '%'.
    return measure + QStringLiteral(": ") + QString::number(figure, 'f', decimals) + unit +
           QStringLiteral(" (target <= ") + QString::number(target, 'g', 6) + unit + QStringLiteral("): ") +
           (figure <= target ? QStringLiteral("target met") : QStringLiteral("target not met"));
}

// The verdicts are joined with "; " into one line, then flushed so it reaches a pipe or file at
// once.
void PrintLastLine(const QStringList& verdicts) {
    std::printf("%s; load average %.1f\n", qPrintable(verdicts.join(QStringLiteral("; "))), LoadAverage());
    std::fflush(stdout);
}

} // namespace kelvane::bench
