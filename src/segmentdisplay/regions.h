// The shapes the segment display fills: rectangles, segment polygons, elliptic corners and the
// rounded outline of the control. Every shape keeps one set of pixel rules: a rectangle covers its
// left and top edges but not its right and bottom ones, a polygon is closed and filled with the
// winding rule leaving out its right and bottom boundary, and an ellipse leaves out the right and
// bottom edge of its bounding box.
#pragma once

#include <QRegion>

namespace kelvane::segmentdisplay {

// Columns left..right-1, rows top..bottom-1; the corners may come in either order.
QRegion RectRegion(int left, int top, int right, int bottom);

// The closed polygon through the points, winding rule.
QRegion PolygonRegion(const QPolygon& points);

// The ellipse inside the bounding box (corners in either order), built span by span: the pixels
// the integer ellipse rasteriser plots through the box less its right column and bottom row, and
// those between them on each row. A box less than three pixels wide or high is the plain rectangle
// less those edges.
QRegion EllipseRegion(int left, int top, int right, int bottom);

// A six-sided segment: vertical when width < height, otherwise horizontal. It is never thinner
// than 4 pixels and always an even number of pixels thick.
QRegion CreateHexSegmentRgn(int width, int height);

// A four-sided segment with a bevel at each end: start and end are -1, 0 or +1.
QRegion CreateTrapezoidSegmentRgn(int width, int height, int startBevel, int endBevel);

// The rectangle left..right, top..bottom with each corner rounded to its own radius (0: square).
QRegion CreateCurvedRectRgn(int left, int top, int right, int bottom, int topLeft, int topRight,
                            int bottomLeft, int bottomRight);

// The one-pixel outline of a region: its pixels with a horizontal or vertical neighbour outside it.
QRegion FrameRegion(const QRegion& region);

} // namespace kelvane::segmentdisplay
