// The track display's own arithmetic, kept free of widgets so it can be checked on its own: the
// elapsed and total time labels the 25 ms tick writes, the title marquee the 800 ms tick advances,
// the whole seconds the track slider takes from the player, and the balance the balance slider sets.
#pragma once

#include <QString>
#include <Qt>

#include <cstdint>
#include <optional>

namespace kelvane::mainwindow {

// Whole seconds for the track slider's Value and Max: rounded half to even; nothing when the
// player's figure is not a finite number that fits.
std::optional<int> SliderSeconds(double seconds);

// "mm:ss" for seconds not below 0, with at least two digits of minutes (not capped: 125 minutes
// give "125:00").
QString MinutesSeconds(std::int64_t seconds);

// What the 25 ms tick writes into the elapsed label (Label11) and the total label (Label10).
struct TrackTimes {
    std::optional<QString> elapsed; // left as it is when the position is negative or not a number
    QString total;                  // "/" then minutes and seconds, also for a song under a minute
};

// The labels for a player position and duration in seconds, both rounded half to even; nothing
// when the duration is not above 0 (no song loaded).
std::optional<TrackTimes> TrackTimeLabels(double position, double duration);

// The title label's marquee. The path first slides in from the right, one character per tick, for
// 28 ticks; then a 28-character window moves along it one character per tick, from the second
// character to the last; then the cycle begins again. A path of a characters cycles in a + 27
// ticks. The state carries across ticks and paths and is never reset.
class TitleMarquee {
public:
    static constexpr int kWidth = 28;

    struct Frame {
        QString text;
        Qt::Alignment alignment; // right while sliding in, left while the window moves
        bool operator==(const Frame&) const = default;
    };

    // One tick with the player's current path (empty when it has none).
    Frame Tick(const QString& path);

private:
    int pos_ = 0;
    int step_ = 0;
    bool growing_ = false;
};

// The player's balance for the balance slider's Value: its middle (50) is the centre, its ends
// full left and full right; kept within -100..100.
int BalanceFromSlider(int value);

} // namespace kelvane::mainwindow
