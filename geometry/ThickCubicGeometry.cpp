// Widths along thick cubics and the eraser's hit tests against them.
#include "geometry/ThickCubicGeometry.h"

#include "geometry/EraserCircle.h"
#include "geometry/SegmentGeometry.h"
#include "geometry/StrokeWidthContext.h"
#include "model/Segment.h"

#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

namespace {

bool hasTaperedSegment(const StrokeWidthContext* context) {
    return context && context->segment && context->segment->hasTaper();
}

// Compares squares to spare the root; a distance equal to reach counts as within.
bool within(const QPointF& a, const QPointF& b, double reach) {
    const QPointF d = a - b;
    return d.x() * d.x() + d.y() * d.y() <= reach * reach;
}

// The taper of a context's segment, its axis found once for many widths.
struct ContextTaper {
    const Segment* segment = nullptr;
    SegmentAxis axis;

    ContextTaper(const StrokeWidthContext* context, const Utilities* utilities) {
        if (!context || !context->segment)
            return;
        segment = context->segment;
        // Without a taper the axis stays as default-constructed, and widthAt still passes it to
        // taperFactorOnAxis.
        if (segment->hasTaper())
            axis = segmentSampleAxis(*segment, context->mapping, context->figure, utilities,
                                     context->drawingSpace);
    }

    // The piece's width at t: pressure times base width, at least 0.5, tapered.
    double widthAt(const ThickCubic& cubic, double baseWidth, double t) const {
        // The floor of 0.5 applies before the taper, so a tapered width can come out below it.
        // Pressure 0.02 on a base of 10 gives 0.2, raised to 0.5, and a factor of 0.5 then makes
        // it 0.25.
        const double w = std::max(cubic.pressureAt(t) * baseWidth, 0.5);
        if (!segment)
            return w;
        return taperFactorOnAxis(*segment, axis, cubic.pointAt(std::clamp(t, 0.0, 1.0))) * w;
    }
};

} // namespace

QPainterPath cubicPath(const ThickCubic& cubic) {
    QPainterPath path(cubic.p0);
    path.cubicTo(cubic.cp1, cubic.cp2, cubic.p3);
    return path;
}

QRectF cubicBounds(const ThickCubic& cubic) {
    // The curve stays in its control points' hull: with both controls inside
    // the ends' box (every drawn polyline piece) that box is the curve's.
    const double left = std::min(cubic.p0.x(), cubic.p3.x());
    const double right = std::max(cubic.p0.x(), cubic.p3.x());
    const double top = std::min(cubic.p0.y(), cubic.p3.y());
    const double bottom = std::max(cubic.p0.y(), cubic.p3.y());
    const auto inside = [&](const QPointF& p) {
        return p.x() >= left && p.x() <= right && p.y() >= top && p.y() <= bottom;
    };
    // The box's edges count as inside, so a straight horizontal piece passes with a box of height
    // zero. With ends (0, 0) and (10, 0), a control at (3, 5) fails and the path has to be
    // measured.
    if (inside(cubic.cp1) && inside(cubic.cp2))
        return QRectF(QPointF(left, top), QPointF(right, bottom));
    return cubicPath(cubic).boundingRect();
}

QPointF cubicPathPointAt(const ThickCubic& cubic, double t) {
    // De Casteljau, as Qt evaluates its Bezier pieces.
    const double s = 1 - t;
    // Three rounds of blending on one coordinate. For 0, 0, 10, 10 at t = 0.5 the first gives 0,
    // 5, 10, the second 2.5 and 7.5, the last 5.
    const auto along = [s, t](double a, double b, double c, double d) {
        double ab = a * s + b * t;
        double bc = b * s + c * t;
        const double cd = c * s + d * t;
        ab = ab * s + bc * t;
        bc = bc * s + cd * t;
        return ab * s + bc * t;
    };
    return {along(cubic.p0.x(), cubic.cp1.x(), cubic.cp2.x(), cubic.p3.x()),
            along(cubic.p0.y(), cubic.cp1.y(), cubic.cp2.y(), cubic.p3.y())};
}

double cubicControlPolygonLength(const ThickCubic& cubic) {
    const auto span = [](const QPointF& a, const QPointF& b) {
        return std::hypot(b.x() - a.x(), b.y() - a.y());
    };
    return span(cubic.p0, cubic.cp1) + span(cubic.cp1, cubic.cp2) + span(cubic.cp2, cubic.p3);
}

// True is certain, but false leaves the question open: ends (0, 0) and (10, 0) with controls (0,
// 10) and (10, 10) have a control polygon of 30 and a curve of only 20, so a minLength of 25 gives
// false.
bool cubicShorterThan(const ThickCubic& cubic, double minLength) {
    return cubicControlPolygonLength(cubic) < minLength;
}

// Finds the axis anew on each call; loops over one piece build a ContextTaper once instead.
double widthAt(const ThickCubic& cubic, double baseWidth, double t,
               const StrokeWidthContext* context, const Utilities* utilities) {
    return ContextTaper(context, utilities).widthAt(cubic, baseWidth, t);
}

// Without a taper the greatest pressure decides. With one, pressure and taper may peak at
// different places, so the width is sampled at nine values of t and the result is the largest
// sample, not an exact maximum.
double maxWidth(const ThickCubic& cubic, double baseWidth, const StrokeWidthContext* context,
                const Figure* figure, const Utilities* utilities) {
    if (!hasTaperedSegment(context))
        return std::max(cubic.maxPressure() * baseWidth, 0.5);
    // Works on a copy so that the caller's context is left alone; a figure already in the context
    // wins over the argument.
    StrokeWidthContext withFigure = *context;
    if (!withFigure.figure)
        withFigure.figure = figure;
    const ContextTaper taper(&withFigure, utilities);
    double best = 0.5;
    for (int k = 0; k <= 8; ++k)
        best = std::max(best, taper.widthAt(cubic, baseWidth, k / 8.0));
    return best;
}

int sampleCount(const ThickCubic& cubic, double step) {
    const double length = cubicPath(cubic).length();
    // Written this way round so that a NaN length also takes the minimum.
    if (!(length > 0))
        return 8;
    // A length of 100 at step 7 gives 15 steps. Steps below 1 count as 1, which also avoids
    // division by zero.
    return int(std::clamp(std::ceil(length / std::max(step, 1.0)), 8.0, 96.0));
}

// Runs from cheap to costly: both ends with the widest reach, then samples along the curve with
// the width at each, then the chord. Touching counts as a hit.
bool hitsCircle(const ThickCubic& cubic, const EraserCircle& circle, double baseWidth,
                const StrokeWidthContext* context, const Figure* figure,
                const Utilities* utilities) {
    const double widest = maxWidth(cubic, baseWidth, context, figure, utilities);
    const double reach = std::max(widest / 2, 0.5) + circle.radius;
    if (within(circle.centre, cubic.p0, reach) || within(circle.centre, cubic.p3, reach))
        return true;
    StrokeWidthContext local;
    if (context) {
        local = *context;
        if (!local.figure)
            local.figure = figure;
    }
    const ContextTaper taper(context ? &local : nullptr, utilities);
    // The step grows with the width, since wide discs overlap at larger spacing: a widest width of
    // 20 samples every 7, a thin piece every 2.
    const int n = sampleCount(cubic, std::max(0.35 * widest, 2.0));
    for (int i = 0; i <= n; ++i) {
        const double t = double(i) / n;
        // Restores a half width of at least 0.5 where the taper has gone below it.
        const double localReach =
            std::max(taper.widthAt(cubic, baseWidth, t) / 2, 0.5) + circle.radius;
        if (within(circle.centre, cubic.pointAt(t), localReach))
            return true;
    }
    // The chord, for pieces flatter than the sampling.
    const QPointF chord = cubic.p3 - cubic.p0;
    const double len2 = chord.x() * chord.x() + chord.y() * chord.y();
    QPointF nearest = cubic.p0;
    // When the ends coincide the chord has no direction, so p0 stands for it and the division is
    // avoided.
    if (len2 > 1e-12) {
        const QPointF v = circle.centre - cubic.p0;
        const double t = std::clamp((v.x() * chord.x() + v.y() * chord.y()) / len2, 0.0, 1.0);
        nearest = cubic.p0 + chord * t;
    }
    return within(circle.centre, nearest, reach);
}

bool hitsPath(const ThickCubic& cubic, const QPainterPath& region, double baseWidth,
              const StrokeWidthContext* context, const Figure* figure, const Utilities* utilities) {
    if (region.isEmpty())
        return false;
    QPainterPathStroker stroker;
    // One width serves the whole piece, so where pressure or taper narrows it the region is tested
    // against a wider band.
    stroker.setWidth(maxWidth(cubic, baseWidth, context, figure, utilities));
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return region.intersects(stroker.createStroke(cubicPath(cubic)));
}
