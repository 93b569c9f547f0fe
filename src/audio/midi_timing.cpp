// The tempo map of a Standard MIDI File; see midi_timing.h.
#include "audio/midi_timing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace kelvane::audio {

namespace {

// A null error is allowed; the reason is then dropped.
void setError(QString* error, const QString& text) {
    if (error) {
        *error = text;
    }
}

} // namespace

// SMPTE ticks all have one length; otherwise a binary search finds the last tempo entry at or
// before the tick, and the ticks past it are counted at its rate. With 480 ticks per quarter and a
// change to 1000000 at tick 960, the entries are {0, 0, 1/960} and {960, 1.0, 1/480}, so tick 1440
// gives 1.0 + 480/480 = 2.0 seconds. A negative tick uses the first entry and clamps to 0; with no
// entries the result is 0.
double MidiTiming::secondsAt(std::int64_t tick) const {
    double seconds = 0;
    if (secondsPerTickSmpte > 0) {
        seconds = static_cast<double>(tick) * secondsPerTickSmpte;
    } else if (!tempos.empty()) {
        auto it = std::upper_bound(tempos.begin(), tempos.end(), tick,
                                   [](std::int64_t t, const Tempo& e) { return t < e.tick; });
        const Tempo& e = it == tempos.begin() ? tempos.front() : *(it - 1);
        seconds = e.secondsAt + static_cast<double>(tick - e.tick) * e.secondsPerTick;
    }
    return std::clamp(seconds, 0.0, kMaxSeconds);
}

// The inverse of secondsAt, searching the entries by their start in seconds: in the example above,
// 2.0 seconds gives 960 + 1.0 * 480 = 1440. Zero, negative and NaN give 0.
std::int64_t MidiTiming::tickAt(double seconds) const {
    if (!(seconds > 0)) {
        return 0;
    }
    double tick = 0;
    if (secondsPerTickSmpte > 0) {
        tick = seconds / secondsPerTickSmpte;
    } else if (!tempos.empty()) {
        auto it = std::upper_bound(tempos.begin(), tempos.end(), seconds,
                                   [](double s, const Tempo& e) { return s < e.secondsAt; });
        const Tempo& e = it == tempos.begin() ? tempos.front() : *(it - 1);
        tick = static_cast<double>(e.tick) + (seconds - e.secondsAt) / e.secondsPerTick;
    }
    // Compared as doubles, so that a place far past the end converts without overflow.
    return tick < static_cast<double>(lastTick) ? static_cast<std::int64_t>(tick) : lastTick;
}

std::int64_t MidiTiming::lengthFrames(int sampleRate) const {
    // Rounded to the nearest frame: 2.0 seconds at 44100 Hz gives 88200.
    return static_cast<std::int64_t>(std::nearbyint(secondsAt(lastTick) * sampleRate));
}

bool parseMidi(const QByteArray& data, MidiTiming& timing, QString* error) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(data.constData());
    const std::size_t size = static_cast<std::size_t>(data.size());
    // Big-endian; the callers check that the four bytes lie inside the data.
    auto be32 = [&](std::size_t at) {
        return (std::uint32_t(p[at]) << 24) | (std::uint32_t(p[at + 1]) << 16) |
               (std::uint32_t(p[at + 2]) << 8) | p[at + 3];
    };
    if (size < 14 || std::memcmp(p, "MThd", 4) != 0 || be32(4) < 6) {
        setError(error, QStringLiteral("not a MIDI file"));
        return false;
    }
    // With the top bit set, the high byte is minus the frames per second and the low byte the
    // ticks per frame: 0xE7 0x28 gives 25 frames of 40 ticks, 1/1000 second a tick.
    const int division = (p[12] << 8) | p[13];
    int ticksPerQuarter = 0;
    if (division & 0x8000) {
        const int fps = -static_cast<std::int8_t>(p[12]);
        const int perFrame = p[13];
        if (fps <= 0 || perFrame <= 0) {
            setError(error, QStringLiteral("the MIDI file has an invalid time division"));
            return false;
        }
        timing.secondsPerTickSmpte = 1.0 / (fps * perFrame);
    } else {
        ticksPerQuarter = division;
        if (ticksPerQuarter == 0) {
            setError(error, QStringLiteral("the MIDI file has an invalid time division"));
            return false;
        }
    }
    std::vector<std::pair<std::int64_t, std::uint32_t>> changes; // tick, microseconds per quarter
    int tracks = 0;
    // Chunks start after the header's declared length; chunks other than MTrk are skipped by their
    // length.
    std::size_t at = 8 + be32(4);
    while (at + 8 <= size) {
        const bool isTrack = std::memcmp(p + at, "MTrk", 4) == 0;
        const std::size_t length = be32(at + 4);
        std::size_t pos = at + 8;
        const std::size_t end = std::min(size, pos + length); // a cut file plays what it has
        at = pos + length;
        if (!isTrack) {
            continue;
        }
        ++tracks;
        // Ticks and running status start afresh in each track.
        std::int64_t tick = 0;
        std::uint8_t running = 0;
        // A variable-length quantity of at most four bytes, seven bits each: 0x81 0x00 gives 128.
        // False when the track ends inside it or the fourth byte still has its top bit set.
        auto vlq = [&](std::uint32_t& v) {
            v = 0;
            for (int i = 0; i < 4; ++i) {
                if (pos >= end) {
                    return false;
                }
                const std::uint8_t b = p[pos++];
                v = (v << 7) | (b & 0x7f);
                if (!(b & 0x80)) {
                    return true;
                }
            }
            return false;
        };
        while (pos < end) {
            std::uint32_t delta = 0;
            if (!vlq(delta) || pos >= end) {
                break;
            }
            tick += delta;
            // A data byte in the status place reuses the last channel status; with none yet, the
            // track cannot be read further.
            std::uint8_t status = p[pos];
            if (status & 0x80) {
                ++pos;
            } else if (running) {
                status = running;
            } else {
                break;
            }
            if (status == 0xff) {
                if (pos >= end) {
                    break;
                }
                const std::uint8_t type = p[pos++];
                std::uint32_t len = 0;
                if (!vlq(len) || pos + len > end) {
                    break;
                }
                // Three bytes of big-endian microseconds per quarter note; a zero counts as the
                // default, and its offset is kept for withDefaultTempos.
                if (type == 0x51 && len == 3) {
                    const std::uint32_t tempo =
                        (std::uint32_t(p[pos]) << 16) | (std::uint32_t(p[pos + 1]) << 8) | p[pos + 2];
                    changes.emplace_back(tick, tempo == 0 ? MidiTiming::kDefaultTempo : tempo);
                    if (tempo == 0) {
                        timing.zeroTempos.push_back(pos);
                    }
                }
                pos += len;
                // Every event, End of Track included, moves lastTick, so the length runs to the
                // last event of the longest track.
                timing.lastTick = std::max(timing.lastTick, tick);
                if (type == 0x2f) {
                    break;
                }
            } else if (status == 0xf0 || status == 0xf7) {
                std::uint32_t len = 0;
                if (!vlq(len) || pos + len > end) {
                    break;
                }
                pos += len;
                timing.lastTick = std::max(timing.lastTick, tick);
            } else if (status >= 0x80 && status < 0xf0) {
                running = status;
                // Program change and channel pressure carry one data byte; the other channel
                // messages carry two.
                const std::size_t bytes = (status & 0xf0) == 0xc0 || (status & 0xf0) == 0xd0 ? 1 : 2;
                if (pos + bytes > end) {
                    break;
                }
                pos += bytes;
                timing.lastTick = std::max(timing.lastTick, tick);
            } else {
                break;
            }
        }
    }
    if (tracks == 0) {
        setError(error, QStringLiteral("the MIDI file has no tracks"));
        return false;
    }
    if (timing.secondsPerTickSmpte == 0) {
        // Stable, so changes on one tick keep file order and the last one read wins below.
        std::stable_sort(changes.begin(), changes.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        double seconds = 0;
        std::int64_t lastTick = 0;
        // Before the first change the default tempo holds.
        double perTick = MidiTiming::kDefaultTempo / 1e6 / ticksPerQuarter;
        timing.tempos.push_back({0, 0.0, perTick});
        for (const auto& [tick, us] : changes) {
            seconds += static_cast<double>(tick - lastTick) * perTick;
            lastTick = tick;
            perTick = us / 1e6 / ticksPerQuarter;
            // A change on the tick of the last entry replaces that entry's rate, including one at
            // tick 0 replacing the default.
            if (timing.tempos.back().tick == tick) {
                timing.tempos.back().secondsPerTick = perTick;
            } else {
                timing.tempos.push_back({tick, seconds, perTick});
            }
        }
    }
    return true;
}

// Taken by value, so the caller's bytes stay as read; each offset points at three tempo bytes that
// parseMidi found in this same data.
QByteArray withDefaultTempos(QByteArray data, const MidiTiming& timing) {
    for (const std::size_t at : timing.zeroTempos) {
        data[at] = static_cast<char>(MidiTiming::kDefaultTempo >> 16);
        data[at + 1] = static_cast<char>((MidiTiming::kDefaultTempo >> 8) & 0xff);
        data[at + 2] = static_cast<char>(MidiTiming::kDefaultTempo & 0xff);
    }
    return data;
}

} // namespace kelvane::audio
