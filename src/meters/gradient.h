// The two-colour gradient fill the gradient VU meters draw their bar with: a rectangle filled in
// one of twelve layouts (plain, from the middle out, diagonal, meeting in the centre), painted
// straight into a QImage. Colours are 0x00BBGGRR values; the top byte is ignored, so a system
// colour is taken as its low three bytes.
#pragma once

#include <QImage>

#include <cstdint>

namespace kelvane::meters {

// Fills the rectangle with opposite corners (x1, y1) and (x2, y2), end-exclusive like any
// GDI rectangle, in the layout chosen by mode (its magnitude modulo 12).
void DrawGradient(QImage& hDC, int x1, int y1, int x2, int y2, std::uint32_t color1, std::uint32_t color2,
                  int mode);

// The layout a mode value selects, 0 to 11, for every int (the smallest one included).
int GradientLayout(int mode);

// The channel-by-channel mean of two colours, each channel staying in its own byte.
std::uint32_t MeanColor(std::uint32_t color1, std::uint32_t color2);

} // namespace kelvane::meters
