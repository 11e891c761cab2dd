#pragma once

#include <QPointF>

class Figure;
class QPainterPath;
class Utilities;
struct EraserCircle;
struct StrokeWidthContext;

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
    double widthAt(double baseWidth, double t, const StrokeWidthContext* context,
                   const Utilities* utilities) const;
    // The largest of the pressures at t = 0, 1/8, ..., 1 (each at least 0).
    double maxPressure() const;
    double maxWidth(double baseWidth, const StrokeWidthContext* context, const Figure* figure,
                    const Utilities* utilities) const;
    // Steps for sampling the piece: its length over the step, within 8..96.
    int sampleCount(double step) const;
    bool hitsCircle(const EraserCircle& circle, double baseWidth, const StrokeWidthContext* context,
                    const Figure* figure, const Utilities* utilities) const;
    bool hitsPath(const QPainterPath& region, double baseWidth, const StrokeWidthContext* context,
                  const Figure* figure, const Utilities* utilities) const;
};
