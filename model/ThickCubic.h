#pragma once

#include <QPointF>

#include <vector>

// One cubic Bézier piece of a stroke's centre line, with a pen pressure at each
// of its four points and sharp-corner flags at both ends.
struct ThickCubic {
    QPointF p0;
    QPointF cp1;
    QPointF cp2;
    QPointF p3;
    double pressure0 = 1.0;
    double pressureCp1 = 1.0;
    double pressureCp2 = 1.0;
    double pressure1 = 1.0;
    bool cornerP0 = false;
    bool cornerP3 = false;

    friend bool operator==(const ThickCubic&, const ThickCubic&) = default;

    // Widths and hit tests; defined with the figure geometry. Widths are full
    // widths, never less than 0.5 px; a context with a tapered segment shapes
    // them by the taper at each point.
    QPointF pointAt(double t) const;
    // Bernstein blend of the four pressures at t clamped to 0..1, at least 0.
    double pressureAt(double t) const;
    // De Casteljau halves at t, pressures split alike; the outer corner flags
    // stay on their halves, the new joint has none.
    void splitAt(double t, ThickCubic& first, ThickCubic& second) const;
    // Every coordinate and pressure within epsilon.
    bool nearlyEqual(const ThickCubic& other, double epsilon = 1e-5) const;
    // Each point within Euclidean distance pointTolerance, each pressure
    // within pressureTolerance.
    bool nearlyEqual(const ThickCubic& other, double pointTolerance,
                     double pressureTolerance) const;
    // The largest of the pressures at t = 0, 1/8, ..., 1 (each at least 0).
    double maxPressure() const;
};
