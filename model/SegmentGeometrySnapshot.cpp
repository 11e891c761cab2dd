#include "model/SegmentGeometrySnapshot.h"

#include "model/Segment.h"

#include <algorithm>
#include <cmath>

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

void Segment::restoreGeometrySnapshot(const SegmentGeometrySnapshot& snapshot) {
    dx = snapshot.dx;
    dy = snapshot.dy;
    length = snapshot.length;
    angle = snapshot.angle;
    curve = snapshot.curve;
    type = snapshot.type;
    isStatic = snapshot.isStatic;
    if (std::isfinite(snapshot.thickness))
        thickness = snapshot.thickness;
    curveGeometry = std::clamp(snapshot.curveGeometry, 0, 2);
}
