#pragma once

#include <QRectF>

class Figure;
class Utilities;
struct Segment;

// Adding drawn strokes to a figure, carrying stroke ids between versions of a
// figure (members of Figure and Segment), and the bounds of a segment's drawing.

// Drawing-space bounds of everything the segment's drawing shows (ink, stamp
// dabs, fills and the anchors), with a margin; null without strokes.
QRectF drawingSegmentBounds(const Figure& figure, const Segment& segment,
                            const Utilities* utilities = nullptr);
