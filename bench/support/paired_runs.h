// Figures from repeated runs, and the line every benchmark ends with. A comparison runs its own
// side and its peer's side in pairs, one right after the other, so that a busy machine weighs on
// both alike; the figure is the ratio of the minimums (the run least disturbed on each side), with
// the ratio of the medians beside it.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace kelvane::bench {

struct Spread {
    double min = 0;
    double median = 0;
};
Spread SpreadOf(std::vector<double> values);

// "min 1.23, median 1.30" with `decimals` digits and an optional unit after each figure.
QString Describe(const Spread& s, int decimals, const QString& unit = {});

// One figure against its target: "<measure>: <figure> (target <= <target>): target met" (or "target
// not met"). Every target of the benchmarks is an upper bound.
QString Verdict(const QString& measure, double figure, double target, const QString& unit, int decimals);
// The benchmark's last line on stdout: its verdicts joined by "; ", then the load average.
void PrintLastLine(const QStringList& verdicts);

} // namespace kelvane::bench
