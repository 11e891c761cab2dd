#pragma once

#include <QRectF>

class Figure;
class Utilities;
struct Segment;

// Drawing-space bounds of everything the segment's drawing shows (ink, stamp
// dabs, fills and the anchors), with a margin; null without strokes.
QRectF drawingSegmentBounds(const Figure& figure, const Segment& segment,
                            const Utilities* utilities = nullptr);
