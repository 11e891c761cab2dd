/*
 * Moves stroke points in place and carries painter paths and polygons through an anchor mapping,
 * returning new ones. The three stroke functions reduce their arguments to a pivot, an angle and a
 * scale, then apply one formula to each point through forEachStrokePoint. The two path functions
 * share mapPath and differ only in the point mapping they pass in. The polygon function also
 * samples edge midpoints, because a mapping may bend a straight edge.
 */
#include "geometry/DrawingTransforms.h"

#include "geometry/DrawingAnchors.h"
#include "geometry/PointMath.h"
#include "geometry/StrokePoints.h"
#include "geometry/Utilities.h"
#include "model/DrawingStroke.h"

#include <cmath>

using namespace PointMath;

namespace {

double angleOf(const QPointF& v) {
    return std::atan2(v.y(), v.x());
}

// Only end points and control points go through map, so a line stays a line and a curve stays one
// cubic. Under a mapping that is not affine the result between those points is an approximation.
template <typename Map> QPainterPath mapPath(const QPainterPath& path, Map&& map) {
    QPainterPath out;
    // A new path starts with the odd-even rule, so a winding path would fill differently without
    // this.
    out.setFillRule(path.fillRule());
    const int n = path.elementCount();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            out.moveTo(map(QPointF(e)));
            break;
        case QPainterPath::LineToElement:
            out.lineTo(map(QPointF(e)));
            break;
        case QPainterPath::CurveToElement:
            // Qt stores a cubic as three consecutive elements, the first control point here and
            // the other two points as data elements. The step of 2 below, plus the loop's own,
            // moves past them.
            if (i + 2 < n)
                out.cubicTo(map(QPointF(e)), map(QPointF(path.elementAt(i + 1))),
                            map(QPointF(path.elementAt(i + 2))));
            i += 2;
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    return out;
}

} // namespace

void rotateDrawingStrokes(std::vector<DrawingStroke>& strokes, const QPointF& pivot, double angle) {
    if (std::fabs(angle) <= 1e-9)
        return;
    forEachStrokePoint(strokes,
                       [&](QPointF& p) { p = pivot + Utilities::rotateVector(angle, p - pivot); });
}

void rotateScaleDrawingStrokes(std::vector<DrawingStroke>& strokes, const QPointF& pivot,
                               const QPointF& from, const QPointF& to) {
    // Either length near zero leaves no direction to turn from or to, and a zero f would also
    // divide by zero below.
    const double f = lengthOf(from - pivot), t = lengthOf(to - pivot);
    if (f <= 1e-6 || t <= 1e-6)
        return;
    // The difference may fall outside one half turn either way, which makes no difference to a
    // rotation. With the pivot at the origin, from (2, 0) and to (0, 3) give a quarter turn and k
    // = 1.5.
    const double theta = angleOf(to - pivot) - angleOf(from - pivot);
    const double k = t / f;
    forEachStrokePoint(
        strokes, [&](QPointF& p) { p = pivot + Utilities::rotateVector(theta, p - pivot) * k; });
}

void remapDrawingStrokes(std::vector<DrawingStroke>& strokes, const QPointF& a, const QPointF& b,
                         const QPointF& c, const QPointF& d) {
    const double ab = lengthOf(b - a);
    // Without a usable direction from a to b there is no angle or scale to derive, so d plays no
    // part here.
    if (ab <= 1e-6) {
        const QPointF offset = c - a;
        if (std::fabs(offset.x()) <= 1e-6 && std::fabs(offset.y()) <= 1e-6)
            return;
        forEachStrokePoint(strokes, [&](QPointF& p) { p += offset; });
        return;
    }
    // Points are taken relative to a, turned and scaled, then set down relative to c. When c and d
    // coincide, k is 0 and every point lands on c.
    const double theta = angleOf(d - c) - angleOf(b - a);
    const double k = lengthOf(d - c) / ab;
    forEachStrokePoint(strokes,
                       [&](QPointF& p) { p = c + Utilities::rotateVector(theta, p - a) * k; });
}

QPainterPath mapDrawingPathToWorld(const DrawingAnchorMapping& mapping, const QPainterPath& path,
                                   const Segment* segment) {
    if (!mapping.valid || path.isEmpty())
        return path;
    return mapPath(path,
                   [&](const QPointF& p) { return mapDrawingPointToWorld(mapping, p, segment); });
}

QPainterPath mapWorldPathToDrawing(const DrawingAnchorMapping& mapping, const QPainterPath& path,
                                   const Segment* segment) {
    if (!mapping.valid || path.isEmpty())
        return path;
    return mapPath(path,
                   [&](const QPointF& p) { return mapWorldPointToDrawing(mapping, p, segment); });
}

std::vector<QPointF> mapDrawingPolygonToWorld(const DrawingAnchorMapping& mapping,
                                              const Segment* segment,
                                              const std::vector<QPointF>& polygon,
                                              double tolerance) {
    if (!mapping.valid || polygon.size() < 3)
        return polygon;
    const double a = tolerance > 0 ? tolerance : 0.5;
    std::vector<QPointF> points = polygon;
    // A closing repeat of the first point would add a zero-length edge, since the loop below wraps
    // round by itself. Needing 4 points keeps at least 3.
    if (points.size() >= 4 && lengthOf(points.back() - points.front()) <= 1e-4)
        points.pop_back();
    const size_t n = points.size();
    std::vector<QPointF> mapped(n);
    for (size_t i = 0; i < n; ++i)
        mapped[i] = mapDrawingPointToWorld(mapping, points[i], segment);
    // The allowed bend is a quarter of the tolerance but at least 0.2: a tolerance of 2 gives 0.5,
    // one of 0.5 gives 0.2.
    const double limit = std::max(0.25 * a, 0.2);
    std::vector<QPointF> out{mapped[0]};
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        const QPointF m = (points[i] + points[j]) / 2;
        const QPointF M = mapDrawingPointToWorld(mapping, m, segment);
        // How far the mapped midpoint lies from the middle of the mapped chord; this catches a
        // short edge that bends.
        const double deviation = lengthOf(M - (mapped[i] + mapped[j]) / 2);
        const double length = lengthOf(mapped[j] - mapped[i]);
        if (length > a || deviation > limit) {
            // The halves go in edge order, as out is built up along the outline, and reuse the
            // midpoint already mapped.
            mapDrawingLineAdaptive(mapping, segment, points[i], m, mapped[i], M, out, a, limit, 1);
            mapDrawingLineAdaptive(mapping, segment, m, points[j], M, mapped[j], out, a, limit, 1);
        } else {
            // Only the end is added, as the edge's start is already in out.
            out.push_back(mapped[j]);
        }
    }
    if (out.size() < 3)
        return polygon;
    return out;
}
