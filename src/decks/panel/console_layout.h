// Where the DJ console's controls stand on the console panel Frame9 (640 x 396 pixels on the
// 1022 x 770 design canvas), in design pixels relative to the panel. The needle meter takes the
// top-left 512 x 130 from (16, 16) and the recording buttons the strip to its right; below them
// stand the two decks with the mixer column between them, and the ten effect buttons along the
// foot, left of the "Exit" button.
#pragma once

#include <QRect>

namespace kelvane::decks::layout {

inline constexpr QRect kFrame9{0, 0, 640, 396};

// The recording column right of the meter, in the skin's recess: the recording buttons and clock.
inline constexpr QRect kRecordingStrip{530, 8, 100, 138};

// Deck d's housing and its controls; x runs from the deck's left edge.
inline constexpr int kDeckLeft[3] = {0, 8, 372};
inline constexpr int kDeckWidth = 260;

inline constexpr QRect DeckHousing(int d) {
    return {kDeckLeft[d] - 5, 146, kDeckWidth + 10, 192};
}
inline constexpr QRect DeckScreen(int d) {
    return {kDeckLeft[d], 150, kDeckWidth, 63};
}
inline constexpr QRect Analyzer(int d) {
    return {kDeckLeft[d] + 2, 152, 137, 31};
}
inline constexpr QRect LTiempo(int d) {
    return {kDeckLeft[d] + 143, 152, 115, 31};
}
inline constexpr QRect LSong(int d) {
    return {kDeckLeft[d] + 4, 185, 252, 13};
}
inline constexpr QRect LArtist(int d) {
    return {kDeckLeft[d] + 4, 198, 252, 13};
}
inline constexpr QRect SPos(int d) {
    return {kDeckLeft[d], 215, kDeckWidth, 18};
}
// Buttons in a row: 0 "Play", 1 "Pause", 2 "Stop", 3 "Add file", 4 "Add Dir".
inline constexpr QRect DeckButton(int d, int i) {
    return {kDeckLeft[d] + 52 * i, 235, 50, 20};
}
inline constexpr QRect List1(int d) {
    return {kDeckLeft[d], 258, kDeckWidth, 63};
}
inline constexpr QRect DirectoryLabel(int d) {
    return {kDeckLeft[d], 322, kDeckWidth, 13};
}

// The mixer column between the decks: Auto DJ above, the cross-fader below.
inline constexpr QRect kMixerHousing{270, 146, 100, 192};
inline constexpr QRect kCAutoDJ{278, 158, 84, 26};
inline constexpr QRect kSFader{274, 214, 92, 30};

// The effect buttons, two rows of five: index 0 to 9 in the order of the effects table.
inline constexpr QRect kEffectsHousing{3, 340, 548, 55};
inline constexpr QRect EffectButton(int i) {
    return {8 + 108 * (i % 5), 343 + 26 * (i / 5), 106, 24};
}

} // namespace kelvane::decks::layout
