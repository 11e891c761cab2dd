#pragma once

#include <QPointF>

class Figure;
class Group;
struct Segment;

// The rigid placement of a clip on a segment: the clip's anchor axis laid
// onto the segment from its start to its end point, the segment's thickness
// stretching across the axis.
struct ClipPlacement {
    QPointF translation;
    double rotation = 0.0;    // degrees: anchor direction minus segment direction
    double anchorAngle = 0.0; // degrees: from the start anchor to the end anchor
    double xScale = 1.0;      // negated for a segment flipped vertically
    double scale = 1.0;
    double yFactor = 1.0;     // the thickness, negated for a horizontal flip
    bool valid = false;
};

// Invalid for a clip whose larger side is at most 1e-9. Coincident anchors or
// a zero-length shape lay the clip at 90 degrees to the segment's angle, sized
// from its length.
ClipPlacement imageSegmentTransform(const Figure& figure, const Segment& segment,
                                    const Group& clip);
// The point in clip units placed on the segment; unchanged when invalid.
QPointF applyRotatedScale(const ClipPlacement& placement, const QPointF& point);
