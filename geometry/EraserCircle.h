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

    // How far from the centre a stroke point of full width w is still covered:
    // half its width (at least 0.5) plus the radius.
    double reachFor(double width) const;
    // Whether the ink disc of a point (full width, at least 0.5 on each side) meets the circle.
    bool touches(const QPointF& point, double width) const;
};

// The eraser at a pointer position: radius half the size times the pressure
// (clamped to 0..1), at least 0.5.
EraserCircle makeEraserCircle(const QPointF& centre, double pressure, double size);
