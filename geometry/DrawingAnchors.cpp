// Drawing anchors, the mapping between drawing space and the world, and the
// placement of a segment's drawing.
#include "geometry/DrawingAnchors.h"

#include "geometry/DrawingRestBounds.h"
#include "geometry/PointMath.h"
#include "geometry/SegmentGeometry.h"
#include "geometry/StrokePoints.h"
#include "geometry/ThickCubicGeometry.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"
#include "model/HashCombine.h"

#include <algorithm>
#include <cmath>

using namespace PointMath;

namespace {

// Multiplies by the size alone, so drawing space has its origin at the rest bounds' corner: with
// bounds 200 by 100, the fractions (0.5, 1) give (100, 100).
QPointF localAnchor(const Segment& segment, const QPointF& fractions) {
    return {segment.inkRestBounds().width() * fractions.x(),
            segment.inkRestBounds().height() * fractions.y()};
}

// Works on a copy, so the caller's stroke is untouched and whatever is not a point, thickness
// included, comes through unscaled even when the map changes scale.
template <typename Map> DrawingStroke mapStroke(const DrawingStroke& stroke, Map&& map) {
    DrawingStroke out = stroke;
    forEachStrokePoint(out, [&](QPointF& p) { p = map(p); });
    return out;
}

// Whether the axis is there and long enough to carry the per-sample transforms.
bool usableAxis(const SegmentAxis& axis) {
    return axis.known && lengthOf(axis.end - axis.start) > 1e-6;
}

// Rebuilds the point from its along and across coordinates on the axis, the
// across one changed by f(along, axis length).
template <typename F>
QPointF reshapeAcrossAxis(const QPointF& p, const QPointF& a, const QPointF& b, F&& f) {
    // Divides by the axis length, so callers must have passed usableAxis first.
    const double length = lengthOf(b - a);
    const QPointF e = (b - a) / length;
    const QPointF n(-e.y(), e.x());
    const double along = dot(p - a, e);
    const double across = dot(p - a, n);
    // Only the across term changes; the foot of the point on the axis stays put. With the axis
    // from (0, 0) to (100, 0) and f halving, (30, 8) becomes (30, 4).
    return a + e * along + n * f(along, across, length);
}

} // namespace

DrawingAnchorMapping computeDrawingAnchorMapping(const Figure& figure, const Segment& segment,
                                                 const Utilities* utilities) {
    // Starts out invalid, and valid is set last, so both early returns hand back a mapping that
    // the mapping functions treat as the identity. After the second one the anchors are filled in
    // but the scale is still 1.
    DrawingAnchorMapping mapping;
    if (!segment.hasDrawingReferenceRect() || !utilities)
        return mapping;
    mapping.localStart = localAnchor(segment, segment.imageStart());
    mapping.localEnd = localAnchor(segment, segment.imageEnd());
    mapping.worldStart = segmentBasePoint(figure, segment, utilities);
    mapping.worldEnd = utilities->segmentPosition(figure, segment);
    const double local = lengthOf(mapping.localEnd - mapping.localStart);
    const double world = lengthOf(mapping.worldEnd - mapping.worldStart);
    if (local <= 1e-6 || world <= 1e-6)
        return mapping;
    // One scale serves both directions: anchors 100 apart in the drawing and 150 apart in the
    // world give 1.5. Thickness and taper are applied separately, when points are mapped.
    mapping.scale = world / local;
    mapping.flipH = segment.flippedH;
    mapping.flipV = segment.flippedV;
    mapping.valid = true;
    return mapping;
}

namespace {

// mapDrawingPointToWorld with the mapping's basis worked out by the caller,
// once for the many points of a stroke.
QPointF mapPointWithBasis(const DrawingAnchorMapping& mapping, const DrawingAnchorBasis& b,
                          const QPointF& point, const Segment* segment) {
    // The length divides t below, so the mapping must be valid by the time a point gets here.
    const double length = b.localLength;
    const QPointF d = point - mapping.localStart;
    double t = dot(d, b.localAxis);
    // Mirrors along the axis about its middle, so the two anchors swap places: on a length of 100,
    // t = 30 becomes 70, and a point at -10, before the start, lands at 110, past the end.
    if (mapping.flipV)
        t = length - t;
    double u = dot(d, b.localNormal);
    if (mapping.flipH)
        u = -u;
    double v = 1.0;
    if (segment) {
        v = segment->drawingThicknessFactor();
        // The taper is looked up after the flip, so the profile runs from the limb's start to its
        // end whichever way the drawing is turned. Points beyond either anchor take the value at
        // that end.
        if (segment->hasTaper())
            u *= taperProfileAt(*segment, std::clamp(t / length, 0.0, 1.0));
    }
    // The thickness factor widens the drawing without lengthening it. With local anchors (0, 0)
    // and (0, 100), world anchors (0, 0) and (200, 0), no flips and no segment, (10, 25) gives t =
    // 25 and u = -10 and lands at (50, -20).
    return mapping.worldStart + b.worldAxis * (mapping.scale * t) +
           b.worldNormal * (mapping.scale * u * v);
}

} // namespace

// Works out the basis again on each call; for several points under one mapping, mapPointWithBasis
// with a shared basis saves the repeated square roots.
QPointF mapDrawingPointToWorld(const DrawingAnchorMapping& mapping, const QPointF& point,
                               const Segment* segment) {
    if (!mapping.valid)
        return point;
    return mapPointWithBasis(mapping, mapping.basis(), point, segment);
}

// Undoes mapPointWithBasis step by step in reverse: scale and thickness first, then the taper,
// then the flips. A change to one of the two functions needs its counterpart in the other.
QPointF mapWorldPointToDrawing(const DrawingAnchorMapping& mapping, const QPointF& point,
                               const Segment* segment) {
    const double v = segment ? segment->drawingThicknessFactor() : 1.0;
    // Both the scale and its product with the thickness factor are divisors below. A factor near
    // zero squeezes the drawing onto its axis, which cannot be undone, so the point comes back as
    // it was.
    if (!mapping.valid || std::fabs(mapping.scale) <= 1e-6 || std::fabs(mapping.scale * v) <= 1e-6)
        return point;
    const DrawingAnchorBasis b = mapping.basis();
    const double length = b.localLength;
    const QPointF d = point - mapping.worldStart;
    double u = dot(d, b.worldNormal) / (mapping.scale * v);
    double t = dot(d, b.worldAxis) / mapping.scale;
    if (segment && segment->hasTaper()) {
        // Here t still counts from the limb's start, as it did when the forward mapping looked up
        // the profile, so this must stay ahead of the flipV step.
        const double f = taperProfileAt(*segment, std::clamp(t / length, 0.0, 1.0));
        // Where the profile has shrunk to nothing the across distance is lost; u is then left
        // undivided rather than blown up.
        if (f > 1e-6)
            u /= f;
    }
    if (mapping.flipH)
        u = -u;
    if (mapping.flipV)
        t = length - t;
    return mapping.localStart + b.localAxis * t + b.localNormal * u;
}

// Maps the two ends and the two control points and leaves the pressures alone, so widths still
// have to be scaled by the caller, as drawingSegmentWorldBounds does.
ThickCubic mapCubicToWorld(const DrawingAnchorMapping& mapping, const ThickCubic& cubic,
                           const Segment* segment) {
    ThickCubic out = cubic;
    if (!mapping.valid)
        return out;
    const DrawingAnchorBasis b = mapping.basis();
    for (QPointF* p : {&out.p0, &out.cp1, &out.cp2, &out.p3})
        *p = mapPointWithBasis(mapping, b, *p, segment);
    return out;
}

DrawingStroke mapDrawingStrokeToWorld(const DrawingAnchorMapping& mapping,
                                      const DrawingStroke& stroke, const Segment* segment) {
    return mapStroke(stroke,
                     [&](const QPointF& p) { return mapDrawingPointToWorld(mapping, p, segment); });
}

DrawingStroke mapWorldStrokeToDrawing(const DrawingAnchorMapping& mapping,
                                      const DrawingStroke& stroke, const Segment* segment) {
    return mapStroke(stroke,
                     [&](const QPointF& p) { return mapWorldPointToDrawing(mapping, p, segment); });
}

std::vector<DrawingStroke> drawingStrokesInWorld(const Figure& figure, const Segment& segment,
                                                 const Utilities* utilities) {
    if (segment.drawingStrokes.empty())
        return {};
    if (!segment.hasDrawingReferenceRect() || !utilities)
        return segment.drawingStrokes;
    // May still be invalid when an anchor pair is too short; each point then maps to itself and
    // the result equals the stored strokes.
    const DrawingAnchorMapping mapping = computeDrawingAnchorMapping(figure, segment, utilities);
    std::vector<DrawingStroke> out;
    out.reserve(segment.drawingStrokes.size());
    for (const DrawingStroke& stroke : segment.drawingStrokes)
        out.push_back(mapDrawingStrokeToWorld(mapping, stroke, &segment));
    return out;
}

// The taper can bend a straight line, so the mapped middle is compared with the middle of the
// chord A-B. The length is measured in drawing units and the deviation in world units.
void mapDrawingLineAdaptive(const DrawingAnchorMapping& mapping, const Segment* segment,
                            const QPointF& a, const QPointF& b, const QPointF& A, const QPointF& B,
                            std::vector<QPointF>& out, double maxLength, double maxDeviation,
                            int depth) {
    const QPointF m = (a + b) / 2;
    const QPointF M = mapDrawingPointToWorld(mapping, m, segment);
    const double deviation = lengthOf(M - (A + B) / 2);
    const double length = lengthOf(b - a);
    if (depth < 8 && (length > maxLength || deviation > maxDeviation)) {
        // The half nearer to a goes first, which keeps the output in order along the line. M is
        // handed on to both halves, so no point is mapped twice.
        mapDrawingLineAdaptive(mapping, segment, a, m, A, M, out, maxLength, maxDeviation,
                               depth + 1);
        mapDrawingLineAdaptive(mapping, segment, m, b, M, B, out, maxLength, maxDeviation,
                               depth + 1);
        return;
    }
    // Only the far end is added: the near end is either the previous piece's B or the A that the
    // caller has put in.
    out.push_back(B);
}

QPointF scalePointAcrossAxis(const QPointF& point, const Segment& segment,
                             const DrawingAnchorMapping* mapping, const Figure* figure,
                             const Utilities* utilities, bool localSpace) {
    // A factor of 1 moves nothing, so the axis need not be looked up. For many samples, finding
    // the axis once and calling the overload that takes it is cheaper.
    if (std::fabs(segment.drawingThicknessFactor() - 1) <= 1e-6)
        return point;
    return scalePointAcrossAxis(point, segment,
                                segmentSampleAxis(segment, mapping, figure, utilities, localSpace));
}

QPointF taperPointAcrossAxis(const QPointF& point, const Segment& segment,
                             const DrawingAnchorMapping* mapping, const Figure* figure,
                             const Utilities* utilities, bool localSpace) {
    // Returns before the axis lookup, since without a taper there is nothing to apply.
    if (!segment.hasTaper())
        return point;
    return taperPointAcrossAxis(point, segment,
                                segmentSampleAxis(segment, mapping, figure, utilities, localSpace));
}

QPointF scalePointAcrossAxis(const QPointF& point, const Segment& segment,
                             const SegmentAxis& axis) {
    const double g = segment.drawingThicknessFactor();
    // usableAxis is what makes the division in reshapeAcrossAxis valid; an unknown or very short
    // axis leaves the point where it is.
    if (std::fabs(g - 1) <= 1e-6 || !usableAxis(axis))
        return point;
    return reshapeAcrossAxis(point, axis.start, axis.end,
                             [g](double, double across, double) { return across * g; });
}

QPointF taperPointAcrossAxis(const QPointF& point, const Segment& segment,
                             const SegmentAxis& axis) {
    if (!segment.hasTaper() || !usableAxis(axis))
        return point;
    return reshapeAcrossAxis(
        point, axis.start, axis.end, [&](double along, double across, double length) {
            // The profile takes a fraction from 0 to 1, so samples that project beyond an end of
            // the axis use the value at that end.
            return across * taperProfileAt(segment, std::clamp(along / length, 0.0, 1.0));
        });
}

// A memberwise copy would leave the options pointing into the other placement, and dangling once
// that one is destroyed. A null pointer stays null, so an unmapped placement does not gain a
// mapping by being copied.
DrawingPlacement::DrawingPlacement(const DrawingPlacement& other)
    : mapping(other.mapping)
    , options(other.options) {
    if (options.mapping)
        options.mapping = &mapping;
}

// Needs the same redirection as the copy constructor. Declaring these two also suppresses the
// implicit moves, so moving a placement copies it and the pointer still ends up right.
DrawingPlacement& DrawingPlacement::operator=(const DrawingPlacement& other) {
    mapping = other.mapping;
    options = other.options;
    if (options.mapping)
        options.mapping = &mapping;
    return *this;
}

DrawingPlacement drawingSegmentPlacement(const Figure& figure, const Segment& segment,
                                         Utilities* utilities) {
    DrawingPlacement placement;
    // Set for the free case, which both early returns without a mapping rely on; the ink-placed
    // and mapped branches turn it off again.
    placement.options.bendByTaper = true;
    Utilities& u = utilities ? *utilities : Utilities::instance();
    if (!segment.hasDrawingReferenceRect())
        return placement;
    // Tested before the anchor mapping, so a segment with an ink placement never gets one: its
    // options carry no mapping pointer and lengths pass through scaleForDrawingRender unscaled.
    if (u.hasInkPlacement(figure, segment)) {
        placement.options.localSpace = true;
        placement.options.inkPlaced = true;
        placement.options.bendByTaper = false;
        return placement;
    }
    placement.mapping = computeDrawingAnchorMapping(figure, segment, &u);
    if (!placement.mapping.valid)
        return placement;
    // Points into the local object being returned. That holds because the return either builds the
    // object in place or runs the copy constructor, which redirects the pointer.
    placement.options.mapping = &placement.mapping;
    placement.options.mapped = true;
    placement.options.widthScale = 1.0;
    placement.options.localSpace = false;
    placement.options.bendByTaper = false;
    return placement;
}

DrawingRenderOptions localDrawingRenderOptions(const Figure& figure, const Segment& segment) {
    DrawingRenderOptions options;
    // The reciprocal of the thickness factor times the figure's scale: 2 and 2 give 0.25. The
    // floors of 1e-6 keep a zero in either from dividing by zero.
    options.widthScale =
        1.0 / (std::max(segment.drawingThicknessFactor(), 1e-6) * std::max(figure.scale, 1e-6));
    options.ignoreTaper = true;
    options.localSpace = true;
    options.minWidth = 0.5;
    return options;
}

// Scales only for a mapped drawing with a valid mapping and a segment: 4 units at scale 1.5 and
// factor 2 become 12. In the other cases the length is returned as given.
double scaleForDrawingRender(double length, const Segment* segment,
                             const DrawingRenderOptions& options) {
    if (options.inkPlaced || !options.mapped)
        return length;
    if (options.mapping && options.mapping->valid && segment)
        return length * options.mapping->scale * segment->drawingThicknessFactor();
    return length;
}

QRectF drawingSegmentWorldBounds(const Figure& figure, const Segment& segment) {
    const DrawingAnchorMapping mapping =
        computeDrawingAnchorMapping(figure, segment, &Utilities::instance());
    if (!mapping.valid)
        return drawingStrokesBounds(figure, segment.drawingStrokes, &segment);
    const double s = mapping.scale;
    // A segment thickness of about zero counts as 1, so the bounds are not drawn too tight around
    // the strokes.
    const double segmentThickness = segment.thickness > 1e-6 ? segment.thickness : 1.0;
    QRectF bounds;
    auto join = [&](const ThickCubic& local, double width) {
        // Even a hairline pads its box by 0.25 on each side, so a perfectly straight cubic still
        // yields a box with some area, which the null test in the next steps depends on.
        const double w = std::max(width, 0.5);
        const QRectF r = cubicBounds(mapCubicToWorld(mapping, local, &segment))
                             .adjusted(-w / 2, -w / 2, w / 2, w / 2);
        bounds = bounds.isNull() ? r : bounds.united(r);
    };
    for (const DrawingStroke& stroke : segment.drawingStrokes) {
        const double thickness = stroke.effectiveThickness(figure.thickness);
        for (const ThickCubic& c : stroke.cubics)
            join(c, c.maxPressure() * thickness * segmentThickness * s);
        for (const auto& hole : stroke.holes)
            for (const ThickCubic& c : hole)
                join(c, c.maxPressure() * s * 0.5);
    }
    if (bounds.isNull())
        return {};
    // The extra margin of 2 world units goes on only when there is ink, so a segment without any
    // keeps its null bounds.
    return bounds.adjusted(-2, -2, 2, 2);
}

bool drawingAnchorsLocal(Figure& figure, Segment& segment, QPointF& start, QPointF& end) {
    if (segment.drawingStrokes.empty() || !segment.hasDrawingReferenceRect())
        return false;
    // Must come before the anchors are read, as localAnchor multiplies by the rest bounds; this is
    // also why the figure and the segment are not const. If the check above fails, start and end
    // are not written.
    resyncDrawingRestBounds(figure, segment);
    start = localAnchor(segment, segment.imageStart());
    end = localAnchor(segment, segment.imageEnd());
    return lengthOf(end - start) > 1e-6;
}

bool drawingAnchorsWorld(Figure& figure, Segment& segment, const Utilities* utilities,
                         QPointF& start, QPointF& end) {
    if (segment.drawingStrokes.empty() || !utilities)
        return false;
    // A free drawing has no rest bounds to refresh; its anchors come from the bounds of its
    // strokes instead.
    if (segment.hasDrawingReferenceRect())
        resyncDrawingRestBounds(figure, segment);
    start = drawingAnchorWorldPoint(figure, segment, DrawingAnchor::Start);
    end = drawingAnchorWorldPoint(figure, segment, DrawingAnchor::End);
    return lengthOf(end - start) > 1e-6;
}

QPointF drawingAnchorWorldPoint(const Figure& figure, const Segment& segment,
                                DrawingAnchor anchor) {
    if (segment.drawingStrokes.empty())
        return figure.location;
    const QPointF fractions =
        anchor == DrawingAnchor::Start ? segment.imageStart() : segment.imageEnd();
    if (segment.hasDrawingReferenceRect()) {
        DrawingAnchorMapping mapping =
            computeDrawingAnchorMapping(figure, segment, &Utilities::instance());
        if (!mapping.valid)
            return figure.location;
        // The anchors themselves land on the joints, whatever the flips.
        mapping.flipH = false;
        mapping.flipV = false;
        return mapDrawingPointToWorld(mapping, localAnchor(segment, fractions));
    }
    // A free drawing has no joints to land on, so the fractions are taken of the box around its
    // strokes, and strokes without bounds fall back to the figure's location.
    const QRectF bounds = drawingStrokesBounds(figure, segment.drawingStrokes, &segment);
    if (bounds.isNull())
        return figure.location;
    return anchorPointInRect(fractions, bounds);
}

QPointF restFractionFromRectFraction(const QPointF& fraction, const QRectF& rect,
                                     const Segment& segment) {
    const QRectF& rest = segment.inkRestBounds();
    if (!segment.hasDrawingReferenceRect() || !rect.isValid() || rect.isEmpty() ||
        !rest.isValid() || rest.isEmpty() || rest.width() <= 1e-6 || rest.height() <= 1e-6)
        return fraction;
    // With a rectangle 50 wide at left 20 and rest bounds 100 wide, 0.5 becomes (25 + 20) / 100 =
    // 0.45. The inRect step of anchorFractionsInRect is the reverse.
    return {(rect.width() * fraction.x() + rect.left()) / rest.width(),
            (rect.height() * fraction.y() + rect.top()) / rest.height()};
}

void anchorFractionsInRect(const Segment& segment, const QRectF& rect, QPointF& start,
                           QPointF& end) {
    // Written first, so the early return below leaves the stored fractions in place.
    start = segment.imageStart();
    end = segment.imageEnd();
    const QRectF& rest = segment.inkRestBounds();
    if (!segment.hasDrawingReferenceRect() || !rect.isValid() || rect.isEmpty() ||
        rect.width() <= 1e-6 || rect.height() <= 1e-6 || !rest.isValid() || rest.isEmpty() ||
        rest.width() <= 1e-6 || rest.height() <= 1e-6)
        return;
    auto inRect = [&](const QPointF& f) {
        // The reverse of restFractionFromRectFraction: 0.45 of rest bounds 100 wide, in a
        // rectangle 50 wide at left 20, gives (45 - 20) / 50 = 0.5.
        return QPointF((rest.width() * f.x() - rect.left()) / rect.width(),
                       (rest.height() * f.y() - rect.top()) / rect.height());
    };
    const QPointF s = inRect(segment.imageStart()), e = inRect(segment.imageEnd());
    // One anchor outside replaces both, so a default is never paired with a converted fraction.
    if (!isInsideUnitSquare(s) || !isInsideUnitSquare(e)) {
        start = QPointF(0.5, 0.0);
        end = QPointF(0.5, 1.0);
        return;
    }
    start = s;
    end = e;
}

std::uint64_t drawingMappingHash(const DrawingAnchorMapping& mapping, const Segment& segment) {
    std::uint64_t h = HashCombine::kSeed;
    if (!mapping.valid)
        return h;
    for (double v : {mapping.localStart.x(), mapping.localStart.y(), mapping.localEnd.x(),
                     mapping.localEnd.y(), mapping.worldStart.x(), mapping.worldStart.y(),
                     mapping.worldEnd.x(), mapping.worldEnd.y(), mapping.scale})
        HashCombine::add(h, v);
    HashCombine::add(h, mapping.flipH);
    HashCombine::add(h, mapping.flipV);
    // These are not part of the mapping but change how wide the mapped ink comes out, so a key
    // without them would keep serving a drawing cached before a thickness or taper edit.
    for (double v :
         {segment.thickness, segment.taperStart(), segment.taperMiddle(), segment.taperEnd()})
        HashCombine::add(h, v);
    return h;
}
