#pragma once

#include <QPointF>

class Figure;
class Utilities;
struct DrawingAnchorMapping;
struct Segment;

// The world point where the segment starts: its parent's end, or the figure's
// location for a root or a missing parent. Without utilities the shared
// instance is used.
QPointF segmentBasePoint(const Figure& figure, const Segment& segment,
                         const Utilities* utilities = nullptr);

// Whether the segment offers a bend dot under the tool: the move, edit and
// pose tools take a picture or a clip whole, so a press on its body moves it.
// The canvas draws the dot and the press grabs it by this one rule.
bool offersBendDot(const Segment& segment, int tool);

// A Bézier control point stored in a segment's own frame (along, across its
// rest vector) placed on the chord from start to end; start + local when the
// rest vector or the chord has no length.
QPointF mapSegmentControlPoint(const QPointF& start, const QPointF& end, const QPointF& restVector,
                               const QPointF& local);

// The axis of a segment's per-sample taper and spread: the mapping's local
// anchors (in drawing space) or world anchors when it is valid, else the
// segment's joints when figure and utilities are given. Found once, it serves
// every sample of a stroke.
struct SegmentAxis {
    QPointF start;
    QPointF end;
    bool known = false;
};
SegmentAxis segmentSampleAxis(const Segment& segment, const DrawingAnchorMapping* mapping,
                              const Figure* figure, const Utilities* utilities, bool drawingSpace);

// The segment's taper factor where the point projects on the axis (its start
// factor on a zero-length axis); 1 without a taper or an axis.
double taperFactorOnAxis(const Segment& segment, const SegmentAxis& axis, const QPointF& point);

// The taper quartic through (0, start), (0.5, middle) and (1, end), flat at
// both ends, at t as given (no clamping).
double taperQuartic(double start, double middle, double end, double t);

// Parameter of p's projection on the line a to b, clamped to 0..1; 0 for a
// degenerate line.
double projectOntoSegment(const QPointF& a, const QPointF& b, const QPointF& p);

// Width factor at fraction t (clamped to 0..1): the quartic through the
// start, middle and end tapers at 0, 0.5 and 1, flat at both ends.
double taperProfileAt(const Segment& segment, double t);
// Taper factor at a point projected onto the segment's axis: the
// mapping's anchors when valid (local or world by drawingSpace), else the
// segment's joints; 1 without a taper or without figure and utilities.
double taperFactorAtPoint(const Segment& segment, const DrawingAnchorMapping* mapping,
                          const Figure* figure, const Utilities* utilities, const QPointF& point,
                          bool drawingSpace);
