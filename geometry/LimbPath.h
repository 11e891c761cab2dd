#pragma once

#include <QPainterPath>
#include <QPointF>

class Figure;
struct Segment;
struct StrokeSample;
class Utilities;

// Centre paths of limbs in scene coordinates. Without utilities the shared
// instance is used.

// The limb's centre path: its spine when it has one, else the path from its
// joints; empty for an ellipse segment.
QPainterPath segmentLimbPath(const Figure& figure, const Segment& segment,
                             Utilities* utilities = nullptr);

// The centre path from the joints and the curve settings; empty when the
// parent id names no segment of the figure.
QPainterPath segmentLimbGeometryPath(const Figure& figure, const Segment& segment,
                                     Utilities* utilities = nullptr);

// The centre line of a limb between its joints: a cubic for Bezier geometry
// (control points kept in the chord's frame), the arc of a bendy limb (a
// polyline under a translucent line colour or a non-round cap), a quadratic
// bow for any other curve, else a straight line.
QPainterPath limbCentreLine(const Figure& figure, const Segment& segment, const QPointF& start,
                            const QPointF& end, const Utilities& utilities);

// The control point of a bowed (curved, not bendy) limb: on the chord's
// perpendicular bisector, scale times curve from the chord's middle, on the
// other side for a limb drawn right to left.
QPointF limbBowControl(const Figure& figure, const Segment& segment, const QPointF& start,
                       const QPointF& end);

// Samples with widths along a segment's limb path or ellipse.
void sampleSegmentPath(const Figure& figure, const Segment& segment, double smoothingPercent,
                       Utilities* utilities, std::vector<StrokeSample>& out);
