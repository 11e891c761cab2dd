/*
 * Gives a physics body its collision shapes from the figure it stands for. buildFigureColliders
 * packs its inputs into a ColliderContext and tries one strategy after another, from drawing
 * strokes, clips and images to capsules, chains and hulls, until one reports that it made a shape.
 * The strategies measure in scene pixels and convert through BodyFrame::toLocal to metres in the
 * body's frame just before handing shapes to the world. A strategy that returns false must have
 * added nothing, or the next one would put its shapes on top.
 */
#include "physics/Colliders.h"

#include "core/Hub.h"
#include "geometry/ClipperUtil.h"
#include "geometry/DrawingSegments.h"
#include "geometry/StrokeOutlines.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"
#include "physics/PhysicsBodySpec.h"
#include "physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Ratios from about 0.94 to 1.06 count as a circle.
constexpr double ellipseCircleTolerance = 0.06;

// What the strategies share for one body. It holds references to the caller's objects, so it must
// not outlive the buildFigureColliders call that creates it.
struct ColliderContext {
    Hub& hub;
    PhysicsWorld& world;
    int body;
    const PhysicsBodySpec& spec;
    const Figure& figure;
    PhysicsShapeMaterial material;
    BodyFrame frame;
    // Metres per pixel, the same value as in frame; used for radii, which need scaling but no
    // turning.
    double m;
};

bool isDynamic(const PhysicsBodySpec& spec) {
    return isDynamicBodyType(spec.bodyType);
}

// Uses the same strokes and limits as figureColliderPolygons, but adds each piece to the body
// directly, so that thin ones can be thickened.
bool addDrawingColliders(ColliderContext& c) {
    const QPainterPath path = figureDrawingStrokesPath(c.figure, c.figure.drawingStrokeSmoothing);
    std::vector<ClipperUtil::Contour> outers;
    std::vector<ClipperUtil::Contour> holes;
    for (const Segment& segment : c.figure.segments) {
        for (const DrawingStroke& stroke : segment.drawingStrokes) {
            if (!stroke.filled)
                continue;
            const std::optional<BlobContourSet> contours = drawingStrokeWorldContours(
                c.figure, segment, stroke, nullptr, &Utilities::instance());
            if (!contours || contours->outer.size() < 3)
                continue;
            outers.push_back(contours->outer);
            for (const auto& hole : contours->holes) {
                if (hole.size() >= 3)
                    holes.push_back(hole);
            }
        }
    }
    // Neither a stroke path nor a filled outline: there is nothing to cut into pieces, and the
    // caller falls back to the bounds box.
    if (path.isEmpty() && outers.empty())
        return false;
    bool made = false;
    for (const ClipperUtil::Contour& piece :
         ClipperUtil::convexPiecesFromShapes(path, outers, holes, 1.25, 4.0, 8)) {
        if (piece.size() < 3)
            continue;
        // The extra goes on both sides, hence the half: a piece 1.5 px wide gets 1.25 and ends at
        // 4. Padding comes on top. With negative padding the pieces are meant to shrink, so there
        // is no extra.
        const double width = polygonMinimumWidth(piece);
        // Thin pieces behave at least 4 px thick.
        const double extra =
            c.spec.colliderPadding >= 0.0 && width < 4.0 ? (4.0 - width) * 0.5 : 0.0;
        made |= addConvexPolygonCollider(c.world, c.body, c.material, piece, c.spec.colliderPadding,
                                         c.frame, extra);
    }
    // Done once after the last piece, as the mass has to cover all shapes of the body.
    if (made && isDynamic(c.spec))
        c.world.resetMass(c.body);
    return made;
}

// Leaves the mass alone; addForEverySegment and addSegmentColliders update it after their last
// segment. The call stands on the right of |=, so it runs for every polygon even after one has
// succeeded.
bool addPolygonsCollider(ColliderContext& c, const std::vector<QPolygonF>& polygons) {
    bool made = false;
    for (const QPolygonF& polygon : polygons) {
        if (polygon.size() >= 3)
            made |= addConvexPolygonCollider(c.world, c.body, c.material,
                                             ColliderPolygon(polygon.begin(), polygon.end()),
                                             c.spec.colliderPadding, c.frame, 0.0);
    }
    return made;
}

bool addClipColliders(ColliderContext& c, const Segment& segment) {
    if (segment.segGroupId == -1)
        return false;
    return addPolygonsCollider(c, clipColliderPolygons(c.hub, c.figure, segment));
}

bool addImageGroupColliders(ColliderContext& c, const Segment& segment) {
    if (segment.imageGroupId == -1)
        return false;
    return addPolygonsCollider(c, imageColliderPolygons(c.hub, segment,
                                                        segmentStartPoint(c.figure, segment),
                                                        segmentEndPoint(c.figure, segment)));
}

// Every segment through one strategy; the mass follows the shapes made.
template <typename Strategy> bool addForEverySegment(ColliderContext& c, Strategy strategy) {
    bool made = false;
    // All segments are visited, and one success is enough: a segment that yields no shape does not
    // send the figure to another strategy.
    for (const Segment& segment : c.figure.segments)
        made |= strategy(c, segment);
    if (made && isDynamic(c.spec))
        c.world.resetMass(c.body);
    return made;
}

// Handles only figures made of exactly one ellipse segment, and reports false for the rest before
// touching the body.
bool addSingleEllipseCollider(ColliderContext& c) {
    if (c.figure.segments.size() != 1 || c.figure.segments.front().type != Segment::Ellipse)
        return false;
    const Segment& segment = c.figure.segments.front();
    const QPointF start = segmentStartPoint(c.figure, segment);
    const QPointF end = segmentEndPoint(c.figure, segment);
    const QPointF o = Utilities::midpoint(end, start);
    const double r = Utilities::distance(o, end) + segmentHalfStroke(c.figure, segment);
    // Padding is added to each half axis after the ratio: r = 20, ratio 0.5 and padding 2 give 22
    // and 12, not 22 and 11. Strongly negative padding stops at 0.5 px.
    const double a = std::max(c.spec.colliderPadding + r, 0.5);
    if (std::abs(segment.ratio - 1.0) <= ellipseCircleTolerance) {
        c.world.addCircle(c.body, c.frame.toLocal(o), a * c.m, c.material);
        return true;
    }
    const double b = std::max(segment.ratio * r + c.spec.colliderPadding, 0.5);
    const QPointF d = end - start;
    const double length = std::hypot(d.x(), d.y());
    const QPointF u = length < 1e-6 ? QPointF(1.0, 0.0) : d / length;
    const QPointF n(-u.y(), u.x());
    std::vector<QPointF> points;
    // Eight points in steps of 45 degrees, the most corners the engine takes, so no thinning is
    // needed.
    for (int k = 0; k < 8; ++k) {
        const double t = k * std::numbers::pi / 4.0;
        points.push_back(c.frame.toLocal(o + std::cos(t) * a * u + std::sin(t) * b * n));
    }
    // If the world refuses the polygon, a circle over the longer half axis replaces it, so the
    // figure still gets a shape.
    if (!c.world.addPolygon(c.body, points, 0.0, c.material))
        c.world.addCircle(c.body, c.frame.toLocal(o), std::max(a, b) * c.m, c.material);
    return true;
}

// One quad around the opaque pixels, turned and scaled with the segment. It is coarser than the
// pieces of imageColliderPolygons and is used by addSegmentColliders, where images can be mixed
// with limbs.
bool addImageQuadCollider(ColliderContext& c, const Segment& segment, QPointF start, QPointF end) {
    const Image* image = segmentImage(c.hub, segment);
    if (!image)
        return false;
    const QRectF bounds = image->opaqueBounds();
    if (!bounds.isValid() || bounds.width() <= 0 || bounds.height() <= 0)
        return false;
    const std::optional<QTransform> placement =
        imagePlacementTransform(segment, start, end, image->pixmap.width(), image->pixmap.height());
    if (!placement)
        return false;
    const ColliderPolygon quad{placement->map(bounds.topLeft()), placement->map(bounds.topRight()),
                               placement->map(bounds.bottomRight()),
                               placement->map(bounds.bottomLeft())};
    return addConvexPolygonCollider(c.world, c.body, c.material, quad, c.spec.colliderPadding,
                                    c.frame, 0.0);
}

// Solid shapes for a dynamic body, chosen segment by segment: clip polygons, an image quad, a
// circle or a capsule.
bool addSegmentColliders(ColliderContext& c) {
    bool made = false;
    for (const Segment& segment : c.figure.segments) {
        // A clip segment ends here even when its clip gave no polygon; it gets no capsule instead.
        if (segment.segGroupId != -1) {
            made |= addClipColliders(c, segment);
            continue;
        }
        const QPointF start = segmentStartPoint(c.figure, segment);
        const QPointF end = segmentEndPoint(c.figure, segment);
        // An image that cannot be placed falls through, and the segment is then handled by its
        // type.
        if (addImageQuadCollider(c, segment, start, end)) {
            made = true;
            continue;
        }
        const double half = segmentHalfStroke(c.figure, segment);
        if (segment.type == Segment::Ellipse) {
            const QPointF o = Utilities::midpoint(start, end);
            // The ratio is not used here: the circle covers the first half axis, so a flat ellipse
            // gets a collider taller than it is drawn.
            c.world.addCircle(
                c.body, c.frame.toLocal(o),
                std::max(Utilities::distance(o, end) + half + c.spec.colliderPadding, 0.5) * c.m,
                c.material);
            made = true;
            continue;
        }
        const QPointF d = end - start;
        // Compares squares: 0.0625 is 0.25 px squared. Shorter segments are skipped, as a capsule
        // needs two distinct ends.
        if (d.x() * d.x() + d.y() * d.y() < 0.0625)
            continue;
        // Smallest capsule radius in px. Half stroke 3 with padding -5 would give -2 and is raised
        // to 0.5; without negative padding the minimum is 1.
        const double floor = c.spec.colliderPadding < 0.0 ? 0.5 : 1.0;
        c.world.addCapsule(c.body, c.frame.toLocal(start), c.frame.toLocal(end),
                           std::max(half + c.spec.colliderPadding, floor) * c.m, c.material);
        made = true;
    }
    if (made && isDynamic(c.spec))
        c.world.resetMass(c.body);
    return made;
}

bool addChainCollider(ColliderContext& c) {
    std::vector<QPointF> line;
    if (!straightChainPolyline(c.figure, line))
        return false;
    // line[1] and line[0] exist, because straightChainPolyline succeeds only with at least two
    // points.
    const QPointF first = line[1] - line[0];
    // Only the first step decides the direction: if it runs towards smaller x, the whole line is
    // reversed. A vertical or nearly zero first step keeps the order.
    if (first.x() * first.x() + first.y() * first.y() >= 1e-8 && line[1].x() < line[0].x())
        std::reverse(line.begin(), line.end());
    // Extends the line by 4 px beyond an end, in the direction of its last piece: end (10,0) with
    // inner (0,0) gives (14,0). If both points coincide there is no direction, and the end itself
    // is repeated.
    const auto ghost = [](QPointF end, QPointF inner) {
        const QPointF d = end - inner;
        const double length = std::hypot(d.x(), d.y());
        return length < 1e-6 ? end : end + d / length * 4.0;
    };
    // The chain gets one ghost point before and one after the line, so n line points become n + 2.
    std::vector<QPointF> points{c.frame.toLocal(ghost(line.front(), line[1]))};
    for (const QPointF& p : line)
        points.push_back(c.frame.toLocal(p));
    points.push_back(c.frame.toLocal(ghost(line.back(), line[line.size() - 2])));
    if (!c.world.addChain(c.body, points, c.material))
        return false;
    if (isDynamic(c.spec))
        c.world.resetMass(c.body);
    return true;
}

// One bare segment per limb, without stroke width or padding. Unlike addChainCollider it accepts
// branches and several roots, since the limbs need not form a single line.
bool addStraightSegmentColliders(ColliderContext& c) {
    if (c.figure.segments.empty() ||
        !std::all_of(c.figure.segments.begin(), c.figure.segments.end(), isStraightPlainLimb))
        return false;
    bool made = false;
    for (const Segment& segment : c.figure.segments) {
        const QPointF start = segmentStartPoint(c.figure, segment);
        const QPointF end = segmentEndPoint(c.figure, segment);
        const QPointF d = end - start;
        if (d.x() * d.x() + d.y() * d.y() < 0.0625)
            continue;
        c.world.addSegment(c.body, c.frame.toLocal(start), c.frame.toLocal(end), c.material);
        made = true;
    }
    return made;
}

// Last strategy before the bounds box: one rounded polygon over the whole figure. It returns
// nothing because it ends with either the polygon or the box.
void addHullCollider(ColliderContext& c) {
    std::vector<QPointF> candidates{c.figure.location};
    double widest = 0.0;
    for (const Segment& segment : c.figure.segments) {
        const QPointF start = segmentStartPoint(c.figure, segment);
        const QPointF end = segmentEndPoint(c.figure, segment);
        candidates.push_back(end);
        candidates.push_back(start);
        // The points to both sides of a limb give even a single straight limb an area; its two
        // ends alone would make no polygon.
        const double w = std::max(segmentHalfStroke(c.figure, segment), 0.5);
        widest = std::max(widest, w);
        const QPointF d = end - start;
        const double length = std::hypot(d.x(), d.y());
        if (length > 1e-6) {
            const QPointF n = QPointF(-d.y(), d.x()) / length * w;
            candidates.insert(candidates.end(), {start + n, start - n, end + n, end - n});
        }
        if (segment.type == Segment::Ellipse) {
            // The ends of the ellipse's second axis.
            const auto [first, second] =
                Utilities::perpendicularThroughMidpoint(start, end, segment.ratio);
            candidates.insert(candidates.end(), {first, second});
        }
    }
    std::vector<QPointF> points;
    for (const QPointF& p : candidates) {
        // Points closer than 0.25 px, with the x and y differences added up, count as one, and the
        // first of them stays. Joints would otherwise appear several times, as a child starts
        // where its parent ends.
        const bool welded = std::any_of(points.begin(), points.end(), [p](QPointF q) {
            return std::abs(p.x() - q.x()) + std::abs(p.y() - q.y()) < 0.25;
        });
        if (!welded)
            points.push_back(p);
    }
    // Thinning happens in pixels, before the conversion to the body's frame.
    reduceColliderPolygon(points);
    for (QPointF& p : points)
        p = c.frame.toLocal(p);
    // The padded half stroke becomes the corner radius: widest 3 and padding 1 at 100 px per metre
    // give 0.04 m. It never falls below 0.005 m.
    const double radius = std::max(std::max(widest + c.spec.colliderPadding, 0.5) * c.m, 0.005);
    if (points.size() < 3 || !c.world.addPolygon(c.body, points, radius, c.material))
        addColliderBoundsBox(c.world, c.body, c.material, c.spec, 1.0 / c.m);
}

} // namespace

// Scales to metres, subtracts the body's position and turns by the negative angle. With the body
// at 90 degrees, a point 1 m from it along scene y becomes (1, 0). Both coordinates are rounded to
// float before the subtraction, so the offset is the one between single precision positions.
QPointF BodyFrame::toLocal(QPointF p) const {
    const double u = double(float(p.x() * metresPerPixel) - float(position.x() * metresPerPixel));
    const double v = double(float(p.y() * metresPerPixel) - float(position.y() * metresPerPixel));
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return {u * c + v * s, v * c - u * s};
}

PhysicsShapeMaterial figureShapeMaterial(const PhysicsBodySpec& spec, const Figure& figure) {
    PhysicsShapeMaterial material;
    material.friction = float(spec.friction);
    material.restitution = float(spec.restitution);
    // The density stays at 0.001 or more, so a figure set to zero still gives its shapes some
    // mass.
    material.density = float(std::max(figure.physicsDensity(), 0.001));
    return material;
}

// Padding works in two ways. Zero or more becomes a radius around the unchanged corners, together
// with extra; a negative value moves the edges inwards, and extra is ignored. Returns false when
// the polygon has too few points, has a point that is not finite or is refused by the world.
bool addConvexPolygonCollider(PhysicsWorld& world, int body, const PhysicsShapeMaterial& material,
                              const ColliderPolygon& polygon, double padding,
                              const BodyFrame& frame, double extra) {
    if (polygon.size() < 3)
        return false;
    ColliderPolygon points = polygon;
    double radius = 0.0;
    if (padding >= 0.0) {
        radius = std::max(extra, 0.0) + padding;
    } else {
        // Shrinks by at most half the width less 0.5 px, so about 1 px remains: width 6 with
        // padding -5 moves the edges by 2.5, with padding -1 by 1. Polygons up to 1 px wide are
        // not shrunk.
        const double shrink = std::clamp(polygonMinimumWidth(polygon) * 0.5 - 0.5, 0.0, -padding);
        if (shrink > 1e-9) {
            ColliderPolygon shrunk = ClipperUtil::offsetPolygon(polygon, -shrink);
            // If the offset leaves no polygon, the original points are kept.
            if (shrunk.size() >= 3)
                points = std::move(shrunk);
        }
    }
    // Offsets may add corners; the engine takes at most 8.
    reduceColliderPolygon(points);
    for (QPointF& p : points) {
        p = frame.toLocal(p);
        // Leaves before the world is called, so a bad point never reaches the engine.
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return false;
    }
    return world.addPolygon(body, points, std::max(radius * frame.metresPerPixel, 0.0), material);
}

// The fallback that needs no segment data, only the bounds in the spec. Sides below 1 px are
// raised to 1 around the same centre, so empty bounds still give a box.
void addColliderBoundsBox(PhysicsWorld& world, int body, const PhysicsShapeMaterial& material,
                          const PhysicsBodySpec& spec, double pixelsPerMetre) {
    const QRectF& bounds = spec.colliderBounds;
    const double w = std::max(bounds.width(), 1.0);
    const double h = std::max(bounds.height(), 1.0);
    const QRectF box(bounds.center() - QPointF(w, h) * 0.5, QSizeF(w, h));
    BodyFrame frame{
        {spec.x, spec.y}, spec.rotation * std::numbers::pi / 180.0, 1.0 / pixelsPerMetre};
    // The box of the turned bounds in the body's frame, so that it still
    // encloses the figure when the body starts rotated.
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
    // The first corner sets all four limits. Starting from the zeros would pull the body's origin
    // into the box even when the bounds lie away from it.
    bool first = true;
    for (const QPointF& corner :
         {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()}) {
        const QPointF p = frame.toLocal(corner);
        minX = first ? p.x() : std::min(minX, p.x());
        minY = first ? p.y() : std::min(minY, p.y());
        maxX = first ? p.x() : std::max(maxX, p.x());
        maxY = first ? p.y() : std::max(maxY, p.y());
        first = false;
    }
    // Bounds of 20 x 10 on a body at 45 degrees give a box of about 21.2 px each way. Its centre
    // is passed as well, since the bounds need not be centred on the body.
    world.addBox(body, (maxX - minX) * 0.5, (maxY - minY) * 0.5,
                 QPointF((minX + maxX) * 0.5, (minY + maxY) * 0.5), material);
}

// Follows the limbs from the single root to the tip and collects the joints: 3 limbs give 4
// points. Fails on a branch, on several roots or on any limb that is curved, bendy or not a line.
// After a failure, out may hold part of the line.
bool straightChainPolyline(const Figure& figure, std::vector<QPointF>& out) {
    out.clear();
    if (figure.segments.empty() ||
        !std::all_of(figure.segments.begin(), figure.segments.end(), isStraightPlainLimb))
        return false;
    const auto roots = std::count_if(figure.segments.begin(), figure.segments.end(),
                                     [](const Segment& s) { return s.parent == -1; });
    if (roots != 1)
        return false;
    out.push_back(figure.location);
    // The search cannot miss, because exactly one root was counted above.
    int id = std::find_if(figure.segments.begin(), figure.segments.end(), [](const Segment& s) {
                 return s.parent == -1;
             })->id;
    // Each step takes one segment; a cycle cannot outlast the segment count.
    for (size_t steps = 0; steps <= figure.segments.size(); ++steps) {
        if (id < 0)
            return false;
        const int index = figure.segmentIndex(id);
        if (index < 0)
            return false;
        out.push_back(segmentEndPoint(figure, figure.segments[size_t(index)]));
        std::vector<int> children;
        for (const Segment& s : figure.segments) {
            if (s.parent == id)
                children.push_back(s.id);
        }
        if (children.size() >= 2)
            return false;
        if (children.empty())
            return out.size() >= 2;
        id = children.front();
    }
    return false;
}

// Closed means that the two ends nearly meet. The allowed gap is 2 percent of the length, between
// 8 and 40 px: a length of 200 allows 8, 1000 allows 20 and 5000 allows 40. Two points are a
// single limb and never closed.
bool isClosedStraightChain(const Figure& figure) {
    std::vector<QPointF> line;
    if (!straightChainPolyline(figure, line) || line.size() < 3)
        return false;
    double length = 0.0;
    for (size_t i = 1; i < line.size(); ++i)
        length += Utilities::distance(line[i - 1], line[i]);
    const double tolerance = std::clamp(0.02 * length, 8.0, 40.0);
    return Utilities::distance(line.front(), line.back()) <= tolerance;
}

bool buildFigureColliders(Hub& hub, PhysicsWorld& world, int body, const PhysicsBodySpec& spec,
                          const Figure& figure, double pixelsPerMetre) {
    const double m = 1.0 / pixelsPerMetre;
    ColliderContext c{hub,
                      world,
                      body,
                      spec,
                      figure,
                      figureShapeMaterial(spec, figure),
                      {{spec.x, spec.y}, spec.rotation * std::numbers::pi / 180.0, m},
                      m};
    // A figure with drawing strokes gets its strokes or the bounds box; its segments are not
    // tried.
    if (figureHasDrawingStrokes(figure)) {
        if (!addDrawingColliders(c))
            addColliderBoundsBox(world, body, c.material, spec, pixelsPerMetre);
        return true;
    }
    // The check for an empty figure is needed because all_of is true for an empty range.
    const auto every = [&figure](auto test) {
        return !figure.segments.empty() &&
               std::all_of(figure.segments.begin(), figure.segments.end(), test);
    };
    // Clips and images count here only if all segments have one. If none of them yields a polygon,
    // the body is still without shapes and the next strategy can go on.
    if (every([](const Segment& s) { return s.segGroupId != -1; }) &&
        addForEverySegment(c, addClipColliders))
        return true;
    if (every([](const Segment& s) { return s.imageGroupId != -1; }) &&
        addForEverySegment(c, addImageGroupColliders))
        return true;
    if (addSingleEllipseCollider(c))
        return true;
    // Dynamic bodies get solid shapes first. For other bodies a closed outline becomes separate
    // segments, before addChainCollider could turn it into an open chain with ghost points at the
    // seam.
    if (isDynamic(spec)) {
        if (addSegmentColliders(c))
            return true;
    } else if (isClosedStraightChain(figure) && addStraightSegmentColliders(c)) {
        return true;
    }
    // Reached when the choices above made nothing. The chain comes first because it joins the
    // limbs into one shape; branched figures fail there and get single segments.
    if (addChainCollider(c) || addStraightSegmentColliders(c))
        return true;
    addHullCollider(c);
    return true;
}
