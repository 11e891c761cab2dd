#pragma once

#include "model/ThickCubic.h"

#include "model/Figure.h"

#include <QRectF>
#include <QSizeF>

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

// A stroke of straight pieces through the points; its own thickness when given.
inline DrawingStroke strokeThrough(const std::vector<QPointF>& points, double thickness = -1,
                                   const QString& id = QString()) {
    DrawingStroke stroke;
    for (size_t i = 1; i < points.size(); ++i)
        stroke.cubics.push_back(straightPiece(points[i - 1], points[i]));
    if (thickness >= 0) {
        stroke.thickness = thickness;
        stroke.hasThickness = true;
    }
    stroke.strokeId = id;
    return stroke;
}

// A closed square stroke with corners at (x, y) and (x + size, y + size).
inline DrawingStroke squareStroke(double x, double y, double size, double thickness = -1) {
    DrawingStroke stroke = strokeThrough(
        {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}, {x, y}}, thickness);
    stroke.closed = true;
    return stroke;
}

// A root limb at the figure's location holding a drawing space of the given rest
// size with the default anchors (top centre to bottom centre).
inline Segment drawingLimb(int id, double dx, double dy, QSizeF rest,
                           std::vector<DrawingStroke> strokes) {
    Segment s = limb(id, -1, dx, dy);
    s.updateAngleAndLength();
    s.inkLocalSpace = true;
    s.setInkRestBounds(QRectF(QPointF(0, 0), rest));
    s.drawingStrokes = std::move(strokes);
    return s;
}

} // namespace fixtures
