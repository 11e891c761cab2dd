#pragma once

#include <QPointF>

// The eraser's circle, with its squared radius kept next to the radius.
struct EraserCircle {
    QPointF centre;
    double radius = 0.0;
    double radiusSquared = 0.0;

    EraserCircle() = default;
    EraserCircle(QPointF c, double r)
        : centre(c)
        , radius(r)
        , radiusSquared(r * r) {}

    // Whether the ink disc of a point (full width, at least 0.5 on each side) meets the circle.
    bool touches(const QPointF& point, double width) const;
};
