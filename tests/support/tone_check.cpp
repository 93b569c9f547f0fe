// The dropout check: near-silence runs and breaks in the sine on the left channel, the file
// position on the right.
#include "support/tone_check.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>

namespace kelvane::testing {

namespace {

constexpr int kRate = 44100;
constexpr double kFullScale = 32767.0;
// Below a tenth of the tone's peak: the sine passes through it for about two samples around each
// zero crossing, a dropout stays there.
constexpr double kSilence = 0.1 * kCheckToneLevel * kFullScale;
constexpr long long kSilenceRunFrames = 8;
// The sine's second difference predicts every sample to within the quantisation; a larger miss is a
// break (a few percent of full scale is far above the noise and far below any break that matters).
constexpr double kJump = 0.03 * kFullScale;
constexpr long long kRampFrames = 32; // frames averaged to read the ramp

double left(std::span<const std::int16_t> s, long long frame) {
    return s[static_cast<std::size_t>(2 * frame)];
}

} // namespace

Signal checkToneSignal(long long frames) {
    return [frames](long long frame, int channel) {
        if (channel == 0) {
            return kCheckToneLevel * std::sin(2 * std::numbers::pi * kCheckToneHz * double(frame) / kRate);
        }
        const double at = frames > 1 ? double(frame) / double(frames - 1) : 0.0;
        return kRampLow + (kRampHigh - kRampLow) * at;
    };
}

ToneReport checkTone(std::span<const std::int16_t> stereo, double minGapMs) {
    ToneReport report;
    const long long frames = static_cast<long long>(stereo.size() / 2);
    for (long long i = 0; i < frames; ++i) {
        if (std::abs(left(stereo, i)) > kSilence) {
            if (report.firstToneFrame < 0) {
                report.firstToneFrame = i;
            }
            report.lastToneFrame = i;
        }
    }
    if (report.firstToneFrame < 0) {
        return report;
    }
    const long long first = report.firstToneFrame;
    const long long last = report.lastToneFrame;
    // Silences first; a break in the sine at a silence's edge is that silence, not a jump.
    std::vector<std::pair<long long, long long>> silences; // [from, to)
    for (long long i = first, from = -1; i <= last + 1; ++i) {
        const bool silent = i <= last && std::abs(left(stereo, i)) <= kSilence;
        if (silent && from < 0) {
            from = i;
        } else if (!silent && from >= 0) {
            if (i - from >= kSilenceRunFrames) {
                silences.emplace_back(from, i);
            }
            from = -1;
        }
    }
    const long long minGapFrames = static_cast<long long>(minGapMs * kRate / 1000.0);
    const double predict = 2 * std::cos(2 * std::numbers::pi * kCheckToneHz / kRate);
    std::size_t next = 0; // the first silence that does not end before i
    long long lastBreak = -1000;
    for (long long i = first; i <= last; ++i) {
        while (next < silences.size() && silences[next].second + 3 < i) {
            const auto [from, to] = silences[next++];
            const double ms = 1000.0 * double(to - from) / kRate;
            report.longestSilenceMs = std::max(report.longestSilenceMs, ms);
            if (to - from > minGapFrames) {
                report.gaps.push_back({from, ms});
            }
        }
        if (i == first || i == last || (next < silences.size() && i >= silences[next].first - 3)) {
            continue;
        }
        const double miss = left(stereo, i + 1) - predict * left(stereo, i) + left(stereo, i - 1);
        if (std::abs(miss) > kJump) {
            if (i - lastBreak > 10) {
                report.gaps.push_back({i, 0.0, true});
            }
            lastBreak = i;
        }
    }
    for (; next < silences.size(); ++next) {
        const auto [from, to] = silences[next];
        const double ms = 1000.0 * double(to - from) / kRate;
        report.longestSilenceMs = std::max(report.longestSilenceMs, ms);
        if (to - from > minGapFrames) {
            report.gaps.push_back({from, ms});
        }
    }
    return report;
}

long long tonePositionAt(std::span<const std::int16_t> stereo, long long frame, long long fileFrames) {
    const long long frames = static_cast<long long>(stereo.size() / 2);
    const long long from = std::max(0LL, frame - kRampFrames / 2);
    const long long to = std::min(frames, from + kRampFrames);
    if (to - from < kRampFrames) {
        return -1;
    }
    double sum = 0;
    long long silentRun = 0;
    for (long long i = from; i < to; ++i) {
        silentRun = std::abs(left(stereo, i)) <= kSilence ? silentRun + 1 : 0;
        if (silentRun >= kSilenceRunFrames) {
            return -1; // nothing sounds here
        }
        sum += stereo[static_cast<std::size_t>(2 * i + 1)];
    }
    const double value = sum / double(to - from) / kFullScale;
    const double at = (value - kRampLow) / (kRampHigh - kRampLow);
    // The average belongs to the window's middle.
    const double middle = double(from + to - 1) / 2;
    return static_cast<long long>(std::nearbyint(at * double(fileFrames - 1) + (double(frame) - middle)));
}

} // namespace kelvane::testing
