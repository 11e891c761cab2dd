// Whole paths through the group warp: warps bend straight lines, so paths are
// subdivided until the bent result is close to a polyline, or mapped with
// their handles turned by the local frames where a spine keeps cubics exact.
#include "render/WarpedPaths.h"

#include "model/SegmentShape.h"

#include <QPolygonF>

#include <cmath>
#include <functional>

namespace {

// Carries painter paths and segment shapes through a group warp by mapping points and rebuilding
// the geometry between them. mapGroupWarpPath flattens for skins and chains and keeps cubics for a
// lone spine; filled paths go through their polygons, and segment shapes through even resampling.
// Flattening halves a piece in source space, maps the middle and compares it with the mapped
// chord, so lengths are source units and deviations are mapped units. This depth bounds the
// halving where a warp never becomes flat enough.
constexpr int kMaxDepth = 8;

double distance(const QPointF& a, const QPointF& b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// The Bernstein form of a cubic; at t = 0.5 the four points weigh 1/8, 3/8, 3/8 and 1/8.
QPointF cubicAt(const QPointF& p0, const QPointF& c1, const QPointF& c2, const QPointF& p3,
                double t) {
    const double s = 1.0 - t;
    return p0 * (s * s * s) + c1 * (3 * s * s * t) + c2 * (3 * s * t * t) + p3 * (t * t * t);
}

// Splits the source line a-b (mapped ends A and B) until each piece is short
// and its bent midpoint close to its chord; `sink` receives each piece's end.
void subdivideLine(const GroupWarpData& warp, const QPointF& a, const QPointF& b,
                   const QPointF& mappedA, const QPointF& mappedB, int depth, double step,
                   double tolerance, const std::function<void(const QPointF&)>& sink) {
    const QPointF m = (a + b) / 2.0;
    // The mapped middle is handed to both halves as their common end, so it is mapped once and the
    // pieces meet exactly.
    const QPointF mapped = mapGroupWarpPointNested(warp, m);
    const double deviation = distance(mapped, (mappedA + mappedB) / 2.0);
    // Length is tested as well as deviation because an S-shaped bend can cross its chord at the
    // middle and look straight there. With step 2, a line of length 10 is halved to 5, 2.5 and
    // 1.25, giving 8 pieces even where the warp is flat.
    if (depth >= kMaxDepth || (distance(a, b) <= step && deviation <= tolerance)) {
        // Only the end is emitted, so the caller must have placed the start already.
        sink(mappedB);
        return;
    }
    subdivideLine(warp, a, m, mappedA, mapped, depth + 1, step, tolerance, sink);
    subdivideLine(warp, m, b, mapped, mappedB, depth + 1, step, tolerance, sink);
}

QPainterPath flattenThroughWarp(const GroupWarpData& warp, const QPainterPath& path, bool coarse) {
    const double step = coarse ? 4.0 : 2.0;
    // Comes to 1.4 when coarse and 0.7 otherwise.
    const double tolerance = std::max(0.35 * step, 0.25);
    QPainterPath out;
    out.setFillRule(path.fillRule());
    const auto lineTo = [&out](const QPointF& p) { out.lineTo(p); };
    // Wrapped once here so that the recursion passes a reference instead of building a new wrapper
    // on each call.
    const std::function<void(const QPointF&)> sink = lineTo;
    QPointF previous;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QPointF p(e.x, e.y);
        if (i == 0)
            previous = p;
        if (e.isMoveTo()) {
            out.moveTo(mapGroupWarpPointNested(warp, p));
        } else if (e.isLineTo()) {
            subdivideLine(warp, previous, p, mapGroupWarpPointNested(warp, previous),
                          mapGroupWarpPointNested(warp, p), 0, step, tolerance, sink);
        } else if (e.isCurveTo()) {
            // QPainterPath stores a cubic as three elements: the first control point, the second,
            // and the end. An incomplete one is dropped.
            if (i + 2 >= path.elementCount())
                continue;
            const QPointF c1 = p;
            const QPointF c2(path.elementAt(i + 1).x, path.elementAt(i + 1).y);
            const QPointF p3(path.elementAt(i + 2).x, path.elementAt(i + 2).y);
            const QPointF p0 = previous;
            // Halves the curve's parameter range rather than its control points. A std::function
            // is used because the lambda has to call itself.
            const std::function<void(double, double, const QPointF&, const QPointF&, int)>
                subdivide = [&](double t0, double t1, const QPointF& a, const QPointF& b,
                                int depth) {
                    const double tm = (t0 + t1) / 2.0;
                    const QPointF m = mapGroupWarpPointNested(warp, cubicAt(p0, c1, c2, p3, tm));
                    const double chord =
                        distance(cubicAt(p0, c1, c2, p3, t1), cubicAt(p0, c1, c2, p3, t0));
                    const double deviation = distance(m, (a + b) / 2.0);
                    // A loop whose ends coincide has a chord of 0, so there it is the deviation
                    // that forces the first split.
                    if (depth < kMaxDepth && (chord > step || deviation > tolerance)) {
                        subdivide(t0, tm, a, m, depth + 1);
                        subdivide(tm, t1, m, b, depth + 1);
                    } else {
                        out.lineTo(b);
                    }
                };
            subdivide(0.0, 1.0, mapGroupWarpPointNested(warp, p0),
                      mapGroupWarpPointNested(warp, p3), 0);
            previous = p3;
            // Steps over the two data elements already read. The continue also avoids setting
            // previous to the first control point, which would start the next piece at the wrong
            // place.
            i += 2;
            continue;
        }
        previous = p;
    }
    return out;
}

bool isZeroPoint(const QPointF& p) {
    return std::abs(p.x()) <= 1e-12 && std::abs(p.y()) <= 1e-12;
}

// A vanished frame column would flatten every handle it carries, so it is replaced. The axis is
// repaired first because the across column is derived from it by a quarter turn: (1, 0) gives (0,
// 1).
GroupWarpFrame usableFrame(const GroupWarpData& warp, const QPointF& point) {
    GroupWarpFrame frame = groupWarpLocalFrameNested(warp, point);
    if (isZeroPoint(frame.axisColumn))
        frame.axisColumn = warp.sourceAxis;
    if (isZeroPoint(frame.acrossColumn))
        frame.acrossColumn = QPointF(-frame.axisColumn.y(), frame.axisColumn.x());
    return frame;
}

// Cubics stay cubics: end points mapped exactly, handles carried by the local
// frames at their ends.
QPainterPath mapAlongSpine(const GroupWarpData& warp, const QPainterPath& path) {
    QPainterPath out;
    out.setFillRule(path.fillRule());
    // Splits the handle into parts along and across the source axis and rebuilds it from the
    // frame's columns; only the across part is scaled. With axis (1, 0), normal (0, 1),
    // acrossScale 1 and frame scale 2, a handle (3, 4) becomes 3 axis columns plus 8 across
    // columns.
    const auto handle = [&warp](const QPointF& c, const QPointF& q, const GroupWarpFrame& f) {
        const QPointF d = c - q;
        const double along = d.x() * warp.sourceAxis.x() + d.y() * warp.sourceAxis.y();
        const double across = (d.x() * warp.sourceNormal.x() + d.y() * warp.sourceNormal.y()) *
                              warp.acrossScale * f.scale;
        return f.point + f.axisColumn * along + f.acrossColumn * across;
    };
    QPointF previous;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QPointF p(e.x, e.y);
        if (e.isMoveTo() || e.isLineTo()) {
            const QPointF mapped = usableFrame(warp, p).point;
            e.isMoveTo() ? out.moveTo(mapped) : out.lineTo(mapped);
            previous = p;
        } else if (e.isCurveTo()) {
            if (i + 2 >= path.elementCount())
                continue;
            const QPointF c2(path.elementAt(i + 1).x, path.elementAt(i + 1).y);
            const QPointF p3(path.elementAt(i + 2).x, path.elementAt(i + 2).y);
            // Each handle turns with the frame at its own end of the cubic. previous holds the
            // source point, not the mapped one, because frames are looked up by source position.
            const GroupWarpFrame f0 = usableFrame(warp, previous);
            const GroupWarpFrame f3 = usableFrame(warp, p3);
            out.cubicTo(handle(p, previous, f0), handle(c2, p3, f3), f3.point);
            previous = p3;
            i += 2;
        }
    }
    return out;
}

double defaultStep(bool coarse, double step) {
    return step > 0.0 ? step : (coarse ? 8.0 : 4.0);
}

} // namespace

QPainterPath mapGroupWarpPath(const GroupWarpData& warp, const QPainterPath& path, bool coarse) {
    if (!warp.active || path.isEmpty())
        return path;
    // Tested before the spine because mapAlongSpine measures handles against this warp's own axis
    // and normal alone, which cannot describe a skin or a parent's bend.
    if (warp.skinned || warp.parent)
        return flattenThroughWarp(warp, path, coarse);
    // A spine with fewer than two points or almost no length gives no usable direction, and the
    // path then passes through unchanged.
    if (warp.points().size() >= 2 && warp.sourceLength > 1e-6)
        return mapAlongSpine(warp, path);
    return path;
}

QPainterPath mapGroupWarpFilledPath(const GroupWarpData& warp, const QPainterPath& path,
                                    bool coarse, double step) {
    if (!warp.active || path.isEmpty())
        return path;
    const QList<QPolygonF> polygons = path.toFillPolygons();
    // A path that yields no fill polygon is mapped as a line instead.
    if (polygons.isEmpty())
        return mapGroupWarpResampledPath(warp, path, coarse, step);
    const double b = defaultStep(coarse, step);
    // A quarter of the step: 2 for step 8 and 1 for step 4. Steps below 0.8 meet the floor of 0.2.
    const double tolerance = std::max(0.25 * b, 0.2);
    QPainterPath out;
    out.setFillRule(Qt::WindingFill);
    for (QPolygonF polygon : polygons) {
        if (polygon.size() <= 2)
            continue;
        // Fill polygons repeat their first point at the end. The copy is removed because the loop
        // below closes the outline by index and would otherwise add an edge of no length.
        if (polygon.size() > 3 && distance(polygon.last(), polygon.first()) <= 1e-4)
            polygon.removeLast();
        QPolygonF mapped;
        const auto append = [&mapped](const QPointF& p) { mapped.append(p); };
        const std::function<void(const QPointF&)> sink = append;
        const qsizetype n = polygon.size();
        QPointF first = mapGroupWarpPointNested(warp, polygon[0]);
        mapped.append(first);
        QPointF from = first;
        for (qsizetype i = 0; i < n; ++i) {
            const QPointF a = polygon[i];
            const QPointF b2 = polygon[(i + 1) % n];
            // The closing edge ends on the stored first point, so the outline closes exactly and
            // that point is not mapped again.
            const QPointF to = (i + 1) % n == 0 ? first : mapGroupWarpPointNested(warp, b2);
            subdivideLine(warp, a, b2, from, to, 0, b, tolerance, sink);
            from = to;
        }
        if (mapped.size() > 2)
            out.addPolygon(mapped);
    }
    return out;
}

QPainterPath mapGroupWarpResampledPath(const GroupWarpData& warp, const QPainterPath& path,
                                       bool coarse, double step) {
    if (!warp.active || path.isEmpty())
        return path;
    const double length = path.length();
    if (length <= 1e-6)
        return path;
    // A length of 10 at step 4 gives 3 pieces and 4 points. At least 2 pieces are made, so a short
    // path keeps a middle point that can bend.
    const int n = std::max(int(std::ceil(length / defaultStep(coarse, step))), 2);
    QPainterPath out;
    for (int i = 0; i <= n; ++i) {
        // Within a curve, Qt's percent is not proportional to length, hence the conversion. The
        // clamp keeps rounding from leaving 0 to 1, which pointAtPercent rejects.
        const double percent = std::clamp(path.percentAtLength(length * i / n), 0.0, 1.0);
        const QPointF mapped = mapGroupWarpPointNested(warp, path.pointAtPercent(percent));
        i == 0 ? out.moveTo(mapped) : out.lineTo(mapped);
    }
    return out;
}

SegmentShape mapGroupWarpSegmentShape(const GroupWarpData& warp, const SegmentShape& shape,
                                      bool coarse) {
    if (!warp.active)
        return shape;
    SegmentShape out = shape;
    out.start = mapGroupWarpPointNested(warp, shape.start);
    out.end = mapGroupWarpPointNested(warp, shape.end);
    out.midPoint = mapGroupWarpPointNested(warp, shape.midPoint);
    out.sidePoint = mapGroupWarpPointNested(warp, shape.sidePoint);
    // The placement is applied to the paths before mapping, so centre and rotation are cleared
    // here; otherwise they would be applied a second time. The transform must come from shape,
    // since out has already lost it.
    out.center = QPointF();
    out.rotationDegrees = 0.0;
    const QTransform placement = shape.placement();
    const double step = coarse ? 4.0 : 2.0;
    // Both paths are lines along the shape (an ellipse's outline is closed),
    // so both are resampled: their ends stay where the shape's ends went.
    out.path = mapGroupWarpResampledPath(warp, placement.map(shape.path), coarse, step);
    out.centerLine = mapGroupWarpResampledPath(warp, placement.map(shape.centerLine), coarse, step);
    // The baked data was copied from the unwarped shape and no longer matches the new paths.
    out.bakedOutlineValid = false;
    out.bakedSamplesValid = false;
    return out;
}
