#pragma once

#include "model/ThickCubic.h"

#include "model/Figure.h"

// Small figures for the geometry tests.
namespace fixtures {

// A straight piece from a to b with its handles at the thirds.
inline ThickCubic straightPiece(QPointF a, QPointF b) {
    ThickCubic c;
    c.p0 = a;
    c.cp1 = a + (b - a) / 3;
    c.cp2 = a + (b - a) * 2 / 3;
    c.p3 = b;
    return c;
}

inline Segment limb(int id, int parent, double dx, double dy) {
    Segment s;
    s.id = id;
    s.parent = parent;
    s.dx = dx;
    s.dy = dy;
    return s;
}

inline Figure figureAt(QPointF location, std::vector<Segment> segments, double scale = 1.0,
                       double thickness = 10.0) {
    Figure f;
    f.id = 7;
    f.location = location;
    f.scale = scale;
    f.thickness = thickness;
    f.segments = std::move(segments);
    return f;
}

} // namespace fixtures
