#pragma once

// Segments of the small figures tests build by hand.

#include "model/Figure.h"
#include "model/Segment.h"

#include <cmath>

// A segment given by its angle and length from its parent's end.
inline Segment segmentAtAngle(int id, int parent, double angle, double length) {
    Segment s;
    s.id = id;
    s.parent = parent;
    s.angle = angle;
    s.length = length;
    s.dx = std::cos(angle) * length;
    s.dy = std::sin(angle) * length;
    return s;
}

// A segment given by its vector from its parent's end.
inline Segment segmentAlong(int id, int parent, double dx, double dy) {
    Segment s;
    s.id = id;
    s.parent = parent;
    s.dx = dx;
    s.dy = dy;
    s.updateAngleAndLength();
    return s;
}

// Figure id: segment 1 and segment 2 hanging from it, each `length` along x.
inline Figure twoSegmentFigure(int id, double length = 10.0) {
    Figure figure;
    figure.id = id;
    figure.segments = {segmentAlong(1, -1, length, 0.0), segmentAlong(2, 1, length, 0.0)};
    return figure;
}
