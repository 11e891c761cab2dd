/*
 * Turns a figure's limbs into one closed fill area. Points are gathered from the figure's location
 * and its limbs, cut to whole numbers, reduced to a convex hull and joined into a polygon, which
 * is then widened by stroking its edge and uniting the two. Placeholders and segments with drawing
 * strokes affect neither the hull nor the width.
 */
#include "core/FigureFillPath.h"

#include "model/Figure.h"
#include "tools/Utilities.h"

#include <QPainterPathStroker>

#include <algorithm>

namespace {

bool isLimb(const Segment& segment) {
    return !segment.polyfillPlaceholder && segment.drawingStrokes.empty();
}

// The cast cuts toward zero, so (-1.7, 2.9) becomes (-1, 2).
QPoint truncated(const QPointF& p) {
    return {int(p.x()), int(p.y())};
}

} // namespace

std::vector<QPoint> convexHull(std::vector<QPoint> points) {
    std::sort(points.begin(), points.end(), [](const QPoint& a, const QPoint& b) {
        return a.x() != b.x() ? a.x() < b.x() : a.y() < b.y();
    });
    if (points.size() < 2)
        return points;
    const auto cross = [](const QPoint& o, const QPoint& a, const QPoint& p) {
        // The first factor of each product is widened so that the multiplication runs in 64 bits.
        return qint64(a.x() - o.x()) * (p.y() - o.y()) - qint64(a.y() - o.y()) * (p.x() - o.x());
    };
    std::vector<QPoint> hull;
    for (const QPoint& p : points) {
        // Zero means the three points lie on a line: for (0,0), (1,0), (2,0) the middle one is
        // popped.
        while (hull.size() >= 2 && cross(hull[hull.size() - 2], hull.back(), p) <= 0)
            hull.pop_back();
        hull.push_back(p);
    }
    // Keeps the return pass from popping the finished lower chain. The square (0,0), (0,4), (4,0),
    // (4,4) has a lower chain of 3 points, so popping starts at 4, and the result is (0,0), (4,0),
    // (4,4), (0,4), (0,0).
    const std::size_t lower = hull.size() + 1;
    for (auto it = points.rbegin() + 1; it != points.rend(); ++it) {
        while (hull.size() >= lower && cross(hull[hull.size() - 2], hull.back(), *it) <= 0)
            hull.pop_back();
        hull.push_back(*it);
    }
    return hull;
}

QPainterPath inflateFigureFillPath(const Figure& figure, const QPainterPath& path) {
    if (path.isEmpty())
        return path;
    double widest = 1.0;
    for (const Segment& segment : figure.segments)
        if (isLimb(segment))
            widest = std::max(widest, segment.thickness);
    // A widest limb of 20 at figure thickness 1 and scale 2 gives 20. The stroke is centred on the
    // edge, so twice this width grows the area by this much outward.
    const double half =
        std::clamp(widest * figure.thickness * std::max(figure.scale, 0.05) * 0.5, 1.5, 280.0);
    QPainterPathStroker stroker;
    stroker.setWidth(2 * half);
    stroker.setJoinStyle(Qt::RoundJoin);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setMiterLimit(4);
    const QPainterPath outline = stroker.createStroke(path);
    if (outline.isEmpty())
        return path;
    QPainterPath winding = path;
    winding.setFillRule(Qt::WindingFill);
    QPainterPath grown = winding.united(outline);
    grown.setFillRule(Qt::WindingFill);
    return grown;
}

QPainterPath figureHullFillPath(const Figure& figure, const Utilities& utilities) {
    std::vector<QPoint> points{truncated(figure.location)};
    bool anyLimb = false;
    for (const Segment& segment : figure.segments) {
        if (!isLimb(segment))
            continue;
        anyLimb = true;
        if (segment.shape.path.isEmpty())
            continue;
        if (segment.type == Segment::Line) {
            points.push_back(truncated(utilities.segmentPosition(figure, segment)));
            continue;
        }
        const QPainterPath placed = segment.shape.needsPlacement()
                                        ? segment.shape.placement().map(segment.shape.path)
                                        : segment.shape.path;
        for (int i = 0; i <= 24; ++i)
            points.push_back(truncated(placed.pointAtPercent(i / 24.0)));
    }
    if (!anyLimb)
        return {};
    const std::vector<QPoint> hull = convexHull(points);
    QPainterPath polygon;
    // The last hull point repeats the first, so the walk backwards ends where it began. A lone
    // point adds no line, and the path stays empty.
    polygon.moveTo(hull.back());
    for (auto it = hull.rbegin() + 1; it != hull.rend(); ++it)
        polygon.lineTo(*it);
    polygon.closeSubpath();
    polygon.setFillRule(Qt::WindingFill);
    return inflateFigureFillPath(figure, polygon);
}
