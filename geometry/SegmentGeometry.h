#pragma once

#include <QPointF>

class Figure;
class Utilities;
struct Segment;

// The world point where the segment starts: its parent's end, or the figure's
// location for a root or a missing parent. Without utilities the shared
// instance is used.
QPointF segmentBasePoint(const Figure& figure, const Segment& segment,
                         const Utilities* utilities = nullptr);

// The taper quartic through (0, start), (0.5, middle) and (1, end), flat at
// both ends, at t as given (no clamping).
double taperQuartic(double start, double middle, double end, double t);

// Parameter of p's projection on the line a to b, clamped to 0..1; 0 for a
// degenerate line.
double projectOntoSegment(const QPointF& a, const QPointF& b, const QPointF& p);
