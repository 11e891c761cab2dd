// Widths along thick cubics and the eraser's hit tests against them.
#include "geometry/ThickCubicGeometry.h"

#include "geometry/EraserCircle.h"
#include "geometry/StrokeWidthContext.h"
#include "model/Segment.h"

#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

namespace {

double pressureAt(const ThickCubic& c, double t) {
    t = std::clamp(t, 0.0, 1.0);
    const double u = 1 - t;
    const double p = u * u * u * c.pressure0 + 3 * u * u * t * c.pressureCp1 +
                     3 * u * t * t * c.pressureCp2 + t * t * t * c.pressure1;
    return std::max(p, 0.0);
}

bool hasTaperedSegment(const StrokeWidthContext* context) {
    return context && context->segment && context->segment->hasTaper();
}

bool within(const QPointF& a, const QPointF& b, double reach) {
    const QPointF d = a - b;
    return d.x() * d.x() + d.y() * d.y() <= reach * reach;
}

} // namespace

QPainterPath cubicPath(const ThickCubic& cubic) {
    QPainterPath path(cubic.p0);
    path.cubicTo(cubic.cp1, cubic.cp2, cubic.p3);
    return path;
}

QPointF ThickCubic::pointAt(double t) const {
    const double u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * cp1 + 3 * u * t * t * cp2 + t * t * t * p3;
}

double ThickCubic::widthAt(double baseWidth, double t, const StrokeWidthContext* context,
                           const Utilities* utilities) const {
    const double w = std::max(pressureAt(*this, t) * baseWidth, 0.5);
    if (!context || !context->segment)
        return w;
    const double taper = context->segment->taperFactorAtPoint(
        context->mapping, context->figure, utilities, pointAt(std::clamp(t, 0.0, 1.0)),
        context->drawingSpace);
    return taper * w;
}

double ThickCubic::maxPressure() const {
    double best = 0.0;
    for (int k = 0; k <= 8; ++k)
        best = std::max(best, pressureAt(*this, k / 8.0));
    return best;
}

double ThickCubic::maxWidth(double baseWidth, const StrokeWidthContext* context,
                            const Figure* figure, const Utilities* utilities) const {
    if (!hasTaperedSegment(context))
        return std::max(maxPressure() * baseWidth, 0.5);
    StrokeWidthContext withFigure = *context;
    if (!withFigure.figure)
        withFigure.figure = figure;
    double best = 0.5;
    for (int k = 0; k <= 8; ++k)
        best = std::max(best, widthAt(baseWidth, k / 8.0, &withFigure, utilities));
    return best;
}

int ThickCubic::sampleCount(double step) const {
    const double length = cubicPath(*this).length();
    if (!(length > 0))
        return 8;
    return int(std::clamp(std::ceil(length / std::max(step, 1.0)), 8.0, 96.0));
}

bool ThickCubic::hitsCircle(const EraserCircle& circle, double baseWidth,
                            const StrokeWidthContext* context, const Figure* figure,
                            const Utilities* utilities) const {
    const double widest = maxWidth(baseWidth, context, figure, utilities);
    const double reach = std::max(widest / 2, 0.5) + circle.radius;
    if (within(circle.centre, p0, reach) || within(circle.centre, p3, reach))
        return true;
    StrokeWidthContext local;
    if (context) {
        local = *context;
        if (!local.figure)
            local.figure = figure;
    }
    const int n = sampleCount(std::max(0.35 * widest, 2.0));
    for (int i = 0; i <= n; ++i) {
        const double t = double(i) / n;
        const double localReach =
            std::max(widthAt(baseWidth, t, context ? &local : nullptr, utilities) / 2, 0.5) +
            circle.radius;
        if (within(circle.centre, pointAt(t), localReach))
            return true;
    }
    // The chord, for pieces flatter than the sampling.
    const QPointF chord = p3 - p0;
    const double len2 = chord.x() * chord.x() + chord.y() * chord.y();
    QPointF nearest = p0;
    if (len2 > 1e-12) {
        const QPointF v = circle.centre - p0;
        const double t = std::clamp((v.x() * chord.x() + v.y() * chord.y()) / len2, 0.0, 1.0);
        nearest = p0 + chord * t;
    }
    return within(circle.centre, nearest, reach);
}

bool ThickCubic::hitsPath(const QPainterPath& region, double baseWidth,
                          const StrokeWidthContext* context, const Figure* figure,
                          const Utilities* utilities) const {
    if (region.isEmpty())
        return false;
    QPainterPathStroker stroker;
    stroker.setWidth(maxWidth(baseWidth, context, figure, utilities));
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return region.intersects(stroker.createStroke(cubicPath(*this)));
}
