/*
 * Copies a segment's geometry fields by value, so later edits to the segment leave the snapshot as
 * it was.
 */
#include "model/SegmentGeometrySnapshot.h"

#include "model/Segment.h"

SegmentGeometrySnapshot SegmentGeometrySnapshot::of(const Segment& segment) {
    SegmentGeometrySnapshot s;
    s.dx = segment.dx;
    s.dy = segment.dy;
    s.length = segment.length;
    s.angle = segment.angle;
    s.curve = segment.curve;
    s.type = segment.type;
    s.isStatic = segment.isStatic;
    s.thickness = segment.thickness;
    s.curveGeometry = segment.curveGeometry;
    return s;
}
