/*
 * Turns a limb into a centre path and then into samples that carry widths. sampleSegmentPath asks
 * segmentLimbPath, which prefers the spine and otherwise falls back on segmentLimbGeometryPath;
 * that finds the two joints and leaves the form of the curve to limbCentreLine. Ellipse segments
 * are sampled along their placed outline instead. An empty path leaves the sampler's output
 * cleared.
 */
#include "geometry/LimbPath.h"

#include "geometry/SegmentGeometry.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"
#include "model/StrokeSample.h"

#include <algorithm>
#include <cmath>

QPointF limbBowControl(const Figure& figure, const Segment& segment, const QPointF& start,
                       const QPointF& end) {
    double bend = figure.scale * segment.curve;
    // Scale 2 and curve 10 bend by 20, or by -20 when the start lies right of the end; equal x
    // keeps the sign.
    if (start.x() > end.x())
        bend = -bend;
    return Utilities::pointAlongSlope(Utilities::midpoint(start, end),
                                      1 / Utilities::pointSlope(start, end), bend);
}

QPainterPath limbCentreLine(const Figure& figure, const Segment& segment, const QPointF& start,
                            const QPointF& end, const Utilities& utilities) {
    QPainterPath path(start);
    if (segment.curveGeometry == 2) {
        // Control points are stored as (along, across) in rest units and follow the chord.
        const QPointF rest(segment.dx, segment.dy);
        auto control = [&](const QPointF& cp) {
            return mapSegmentControlPoint(start, end, rest, cp);
        };
        path.cubicTo(control(segment.bezierHandles().cp1), control(segment.bezierHandles().cp2),
                     end);
    } else if (segment.curve == 0.0) {
        // Tested before bendy, so a bendy limb with no curve is a straight line and no arc is
        // worked out for it.
        path.lineTo(end);
    } else if (segment.bendy) {
        const BendyArc arc = utilities.bendyArc(figure, segment);
        QPainterPath arcPath(start);
        arcPath.arcTo(QRectF(arc.x, arc.y, arc.width, arc.height), arc.startAngle, arc.sweep);
        if (figure.effectiveColor().alpha() < 255 || segment.capStyle != Segment::RoundCap) {
            // Steps at 0, 0.02 and so on to 0.98; the line after the loop then ends exactly on the
            // joint.
            for (int i = 0; i < 50; ++i)
                path.lineTo(arcPath.pointAtPercent(i * 0.02));
            path.lineTo(end);
        } else {
            path.connectPath(arcPath);
        }
    } else {
        path.quadTo(limbBowControl(figure, segment, start, end), end);
    }
    return path;
}

QPainterPath segmentLimbGeometryPath(const Figure& figure, const Segment& segment,
                                     Utilities* utilities) {
    const Utilities& u = utilities ? *utilities : Utilities::instance();
    QPointF start = figure.location;
    // A segment with parent -1 hangs from the figure's own location, any other from the position
    // of its parent.
    if (segment.parent != -1) {
        const int index = figure.segmentIndex(segment.parent);
        if (index < 0)
            return {};
        start = u.segmentPosition(figure, figure.segments[size_t(index)]);
    }
    return limbCentreLine(figure, segment, start, u.segmentPosition(figure, segment), u);
}

QPainterPath segmentLimbPath(const Figure& figure, const Segment& segment, Utilities* utilities) {
    if (segment.type == Segment::Ellipse)
        return {};
    Utilities& u = utilities ? *utilities : Utilities::instance();
    if (const SpineCacheEntry* spine = u.segmentSpine(figure, segment)) {
        if (!spine->samples.smoothPath.isEmpty())
            return spine->samples.smoothPath;
        // One sample makes no line, so a shorter spine falls through to the path from the joints.
        if (spine->samples.points.size() >= 2) {
            QPainterPath polyline(spine->samples.points.front());
            for (size_t i = 1; i < spine->samples.points.size(); ++i)
                polyline.lineTo(spine->samples.points[i]);
            return polyline;
        }
    }
    return segmentLimbGeometryPath(figure, segment, &u);
}

void sampleSegmentPath(const Figure& figure, const Segment& segment, double smoothingPercent,
                       Utilities* utilities, std::vector<StrokeSample>& out) {
    out.clear();
    const double w = figure.thickness * figure.scale * segment.thickness;
    // Written as a negation so that a NaN width is turned away too, not just zero and negative
    // ones.
    if (!(w > 0))
        return;
    const bool tapered = segment.hasTaper();
    auto widthAt = [&](double t) { return tapered ? w * taperProfileAt(segment, t) : w; };
    Utilities& u = utilities ? *utilities : Utilities::instance();

    if (segment.type == Segment::Ellipse) {
        const SegmentShape shape = u.shapeSegmentPath(figure, segment);
        const QPainterPath path = shape.placement().map(shape.path);
        if (path.isEmpty())
            return;
        // One sample per quarter width, but at least 3 units apart, and 12 to 128 in all: length
        // 300 at width 20 gives 300 / 5 = 60.
        const int count =
            int(std::clamp(std::ceil(path.length() / std::max(w / 4, 3.0)), 12.0, 128.0));
        for (int i = 0; i < count; ++i) {
            // Stops short of 1, since on a closed outline that would repeat the first point.
            const double t = double(i) / count;
            const QPointF p = path.pointAtPercent(t);
            out.push_back({p.x(), p.y(), widthAt(t)});
        }
        return;
    }

    const QPainterPath path = segmentLimbPath(figure, segment, &u);
    if (path.isEmpty())
        return;
    const double s = std::clamp(smoothingPercent / 100, 0.0, 1.0);
    // More smoothing means closer samples: 0 percent steps by 0.055, 50 by 0.035 and 100 by 0.015
    // of the path.
    const double step = (1 - s) * 0.04 + 0.015;
    for (double t = 0; t <= 1; t += step) {
        const QPointF p = path.pointAtPercent(t);
        out.push_back({p.x(), p.y(), widthAt(t)});
    }
}
