/*
 * Builds the filled area of a figure from its limbs and prepares the shape that a single segment
 * is painted with. figureFillPath picks the hull or the chain polygon and hands it to
 * inflateFigureFillPath, so both builders work on centre lines and leave the ink width out.
 * bakeSegmentOutline stands apart from them and writes its result into the segment's shape.
 */
#include "core/canvasedit/FigureUnionPath.h"

#include "brushes/BrushIdKinds.h"
#include "geometry/GeometryRenderKey.h"
#include "geometry/SegmentOutline.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"

#include <QPainterPathStroker>

#include <algorithm>
#include <set>

namespace {

QPoint truncated(QPointF p) {
    // Cuts toward zero, so 3.9 gives 3 and -3.9 gives -3. Whole coordinates keep the turn test of
    // the hull exact.
    return QPoint(int(p.x()), int(p.y()));
}

bool isLimb(const Segment& segment) {
    return segment.isEmptyDrawingTarget() && !segment.shape->path.isEmpty();
}

// The limb is not drawn as one straight line.
bool hasShapedOutline(const Segment& segment) {
    return !segment.shape->centerLine.isEmpty() || std::abs(segment.curve) > 1e-9 ||
           segment.bendy || segment.type == Segment::Ellipse ||
           segment.shape->path.elementCount() > 2;
}

// In scene space: an ellipse's path is kept about the origin.
QPainterPath centreLine(const Segment& segment) {
    const SegmentShape& shape = segment.shape;
    if (!shape.centerLine.isEmpty())
        return shape.centerLine;
    return shape.needsPlacement() ? shape.placement().map(shape.path) : shape.path;
}

// The sign tells which way the path turns from o through a to p; zero means that they are in line.
// The products are widened to 64 bits, because far-off coordinates could overflow int.
long long cross(QPoint o, QPoint a, QPoint p) {
    return (long long)(a.x() - o.x()) * (p.y() - o.y()) -
           (long long)(a.y() - o.y()) * (p.x() - o.x());
}

} // namespace

// The corners (0,0), (4,0), (4,4), (0,4) with (2,2) inside give (0,0), (4,0), (4,4), (0,4), (0,0).
// An empty list or a single point comes back as it is, without the repeat.
std::vector<QPoint> convexHull(std::vector<QPoint> points) {
    if (points.size() < 2)
        return points;
    std::sort(points.begin(), points.end(),
              [](QPoint a, QPoint b) { return a.x() != b.x() ? a.x() < b.x() : a.y() < b.y(); });
    std::vector<QPoint> hull;
    const auto add = [&](QPoint p, std::size_t floor) {
        // The floor guards the finished lower chain while the upper one is built, and also ensures
        // that two points exist before the turn is tested.
        while (hull.size() > floor && cross(hull[hull.size() - 2], hull.back(), p) <= 0)
            hull.pop_back();
        hull.push_back(p);
    };
    for (const QPoint p : points)
        add(p, 1);
    const std::size_t lower = hull.size();
    for (auto it = points.rbegin() + 1; it != points.rend(); ++it)
        add(*it, lower);
    return hull;
}

QPainterPath figureHullPath(const Figure& figure, const Utilities& shapes) {
    // Starting with the location keeps the list from being empty, which hull.back() relies on.
    std::vector<QPoint> points{truncated(figure.location)};
    std::vector<QPainterPath> lines;
    for (const Segment& segment : figure.segments) {
        if (!isLimb(segment))
            continue;
        // The end point alone says little about an ellipse, so 25 points along its outline go in
        // instead.
        if (segment.type == Segment::Ellipse) {
            const QPainterPath placed = centreLine(segment);
            for (int i = 0; i <= 24; ++i)
                points.push_back(truncated(placed.pointAtPercent(i / 24.0)));
            continue;
        }
        points.push_back(truncated(shapes.segmentPosition(figure, segment)));
        if (hasShapedOutline(segment))
            lines.push_back(centreLine(segment));
    }
    const std::vector<QPoint> hull = convexHull(points);
    QPainterPath polygon;
    polygon.setFillRule(Qt::WindingFill);
    polygon.moveTo(hull.back());
    for (auto it = hull.rbegin() + 1; it != hull.rend(); ++it)
        polygon.lineTo(*it);
    polygon.closeSubpath();
    // A bent limb can bulge beyond the hull of the end points, so its centre line is merged in as
    // an area.
    for (const QPainterPath& line : lines)
        polygon = polygon.united(line);
    return polygon;
}

QPainterPath figureChainPath(const Figure& figure, const Utilities& shapes) {
    const std::vector<int> leafIds = Utilities::leafSegmentIds(figure);
    const std::set<int> leaves(leafIds.begin(), leafIds.end());
    // Two leaves mean that the location lies between two branches. With limbs from O to A and from
    // O to B the path goes O, A, B, O: out along the first, across to the other tip and back. The
    // second branch is drawn from end to start, so its limbs need to come tip first.
    const bool twoLeaves = leaves.size() == 2;
    const Figure ordered = Utilities::unbranchedSegmentOrder(figure);
    QPainterPath path;
    bool first = true;
    bool returning = false;
    for (const Segment& segment : ordered.segments) {
        if (!isLimb(segment))
            continue;
        const int parent = ordered.segmentIndex(segment.parent);
        const QPointF start =
            parent < 0 ? ordered.location
                       : shapes.segmentPosition(ordered, ordered.segments[std::size_t(parent)]);
        const QPointF end = shapes.segmentPosition(ordered, segment);
        const bool leaf = leaves.count(segment.id) > 0;
        // Coming back along the second branch joins the two tips.
        if (twoLeaves && returning && leaf)
            path.lineTo(end);
        if (hasShapedOutline(segment)) {
            const QPainterPath line = centreLine(segment);
            path.connectPath(returning ? line.toReversed() : line);
        } else {
            if (first)
                path.moveTo(start);
            path.lineTo(returning ? start : end);
        }
        if (twoLeaves && leaf)
            returning = true;
        first = false;
    }
    path.closeSubpath();
    return path;
}

QPainterPath inflateFigureFillPath(const Figure& figure, const QPainterPath& path) {
    if (path.isEmpty())
        return path;
    double widest = 1.0;
    for (const Segment& segment : figure.segments)
        if (segment.isEmptyDrawingTarget())
            widest = std::max(widest, segment.thickness);
    // A widest limb of 1, thickness 8 and scale 1 give 4 on each side. Thickness 2 at scale 0.5
    // would give 0.5 and is raised to 1.5.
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
    // Winding fill keeps areas where the path overlaps itself in the same direction filled;
    // odd-even would leave holes there.
    QPainterPath winding = path;
    winding.setFillRule(Qt::WindingFill);
    QPainterPath grown = winding.united(outline);
    grown.setFillRule(Qt::WindingFill);
    return grown;
}

QPainterPath figureFillPath(const Figure& figure, const Utilities& shapes) {
    int limbs = 0;
    int ellipses = 0;
    for (const Segment& segment : figure.segments) {
        if (!isLimb(segment))
            continue;
        ++limbs;
        ellipses += segment.type == Segment::Ellipse;
    }
    if (limbs == 0)
        return QPainterPath();
    // A branched figure has no single line to follow and takes the hull, as does a pair of one
    // ellipse and one other limb. A lone straight limb takes the chain, which encloses no area
    // until it is inflated.
    QPainterPath path = !Utilities::isUnbranchedFigure(figure) || (limbs == 2 && ellipses == 1)
                            ? figureHullPath(figure, shapes)
                            : figureChainPath(figure, shapes);
    path.setFillRule(Qt::WindingFill);
    return inflateFigureFillPath(figure, path);
}

void bakeSegmentOutline(Figure& figure, Segment& segment, Utilities& shapes) {
    // The new shape must be in place first, because the calls below are handed this segment. Once
    // the limb test passes, figure.brush is dereferenced and must be set.
    segment.shape = shapes.segmentPath(figure, segment);
    if (!isPlainLimbSegment(figure, segment, &shapes))
        return;
    if (isStampBrushId(figure.brush->brushIndex)) {
        // The samples the dabs are laid along, with the widths they cover.
        segment.shape.edit().bakedSamples =
            segmentLimbChain(figure, segment, figure.brush, figure.drawingStrokeSmoothing, &shapes);
        // The flag is raised after the samples are stored, and the return keeps a stamp brush from
        // getting an outline as well.
        segment.shape.edit().bakedSamplesValid = true;
        return;
    }
    segment.shape.edit().bakedOutline = segmentOutlinePath(
        figure, segment, figure.brush, figure.drawingStrokeSmoothing, &shapes, 0.0);
    segment.shape.edit().bakedOutlineValid = true;
}
