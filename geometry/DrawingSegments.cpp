// Drawing segments: setting up ink local space, aiming limbs at their
// drawings, moving free drawings with their limbs, and the predicates.
#include "geometry/DrawingSegments.h"

#include "geometry/DrawingAnchors.h"
#include "geometry/DrawingRestBounds.h"
#include "geometry/DrawingTransforms.h"
#include "geometry/PointMath.h"
#include "geometry/SegmentGeometry.h"
#include "geometry/StrokePoints.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

using namespace PointMath;

namespace {

// Takes the vector in unscaled figure units, so callers divide by the figure's scale first.
// Whatever the segment was, it becomes a non-static line.
void setSegmentVector(Segment& segment, const QPointF& v) {
    segment.setVector(v);
    segment.updateAngleAndLength();
    segment.type = Segment::Line;
    segment.isStatic = false;
}

} // namespace

// Signed turn from a to b, in [-pi, pi). fmod keeps the sign of its dividend, hence the correction
// below: for a = 3 and b = -3 it gives -2.86, which becomes 3.43 and finally 0.28, the short way
// round.
double wrapAngleDelta(double a, double b) {
    constexpr double pi = std::numbers::pi;
    double d = std::fmod(b - a + pi, 2 * pi);
    if (d < 0)
        d += 2 * pi;
    return d - pi;
}

QPointF polarToVector(double angle, double length) {
    return {std::cos(angle) * length, std::sin(angle) * length};
}

// The fallback supplies only a direction; the length stays that of v. When both are practically
// zero, the angle keeps its default.
PolarVector vectorToPolar(const QPointF& v, const QPointF& fallback) {
    PolarVector polar;
    polar.length = lengthOf(v);
    if (polar.length > 1e-9)
        polar.angle = std::atan2(v.y(), v.x());
    else if (lengthOf(fallback) > 1e-9)
        polar.angle = std::atan2(fallback.y(), fallback.x());
    return polar;
}

bool refreshDrawingSegment(Figure& figure, Segment& segment, const Utilities*) {
    if (!isDrawingSegment(segment) || !segment.hasDrawingReferenceRect())
        return false;
    return resyncDrawingRestBounds(figure, segment);
}

void refreshAllDrawingSegments(Figure& figure, const Utilities* utilities) {
    if (!utilities)
        return;
    for (Segment& segment : figure.segments)
        refreshDrawingSegment(figure, segment, utilities);
}

// Expects start, end and the strokes in the same space. Once past the first check, each path ends
// by restoring the snapshot, so the limb keeps the geometry the caller recorded.
void initInkLocalSpaceAlongAxis(Figure& figure, Segment& segment, const Utilities*,
                                const QPointF& start, const QPointF& end,
                                const SegmentGeometrySnapshot& snapshot) {
    if (segment.hasDrawingReferenceRect() || segment.drawingStrokes.empty())
        return;
    auto fromBounds = [&] {
        initInkLocalSpaceFromBounds(figure, segment);
        segment.restoreGeometrySnapshot(snapshot);
    };
    const double c = lengthOf(end - start);
    // Without a measurable axis there is no direction to lay the drawing out along, so its plain
    // bounds serve instead.
    if (c <= 1e-6) {
        fromBounds();
        return;
    }
    const QPointF a = (end - start) / c;
    const QPointF n(-a.y(), a.x());

    const double segmentThickness = segment.thickness > 1e-6 ? segment.thickness : 1.0;
    // At least 8, or three quarters of the widest stroke's width: a stroke 20 wide at scale 1
    // gives 15.
    double margin = 8.0;
    for (const DrawingStroke& stroke : segment.drawingStrokes)
        margin = std::max(margin, stroke.effectiveThickness(figure.thickness) * segmentThickness *
                                      std::max(figure.scale, 1e-6) * 0.75);

    double minAcross = std::numeric_limits<double>::infinity();
    double maxAcross = -std::numeric_limits<double>::infinity();
    // Starts at the axis length, so the height has room for the end anchor even when the drawing
    // stops short of it.
    double maxAlong = c;
    bool any = false;
    // Only the end points of pieces are passed in; the bulge of a curve and the width of its ink
    // have to fit in the margin.
    auto extend = [&](const QPointF& p) {
        const double along = dot(p - start, a), across = dot(p - start, n);
        minAcross = std::min(minAcross, across);
        maxAcross = std::max(maxAcross, across);
        maxAlong = std::max(maxAlong, along);
        any = true;
    };
    for (const DrawingStroke& stroke : segment.drawingStrokes) {
        for (const ThickCubic& cubic : stroke.cubics) {
            extend(cubic.p0);
            extend(cubic.p3);
        }
        for (const auto& hole : stroke.holes)
            for (const ThickCubic& cubic : hole) {
                extend(cubic.p0);
                extend(cubic.p3);
            }
    }
    if (!any) {
        fromBounds();
        return;
    }
    // Drawing space runs across the axis (x) and along it (y), laid out so
    // that the anchor mapping, flips included, carries every point back to
    // where it was drawn: the anchors sit where start and end land (the rest
    // bounds' top and bottom centre would shift the drawing by the margin and
    // squeeze it along the limb), and each flip mirrors its own direction.
    const double width = std::max(maxAcross - minAcross, margin) + 2 * margin;
    const double longest = std::max(maxAlong, c);
    // For an axis from (0, 0) to (100, 0), points from -10 to 30 across and margin 8, width is 56,
    // height 116 and centre 10. Unflipped, a point 30 across lands at x = 28 - 20 = 8 and one at
    // -10 lands at x = 48.
    const double height = longest + 2 * margin;
    const double centre = (minAcross + maxAcross) / 2;
    // The mapping's local normal points to -x.
    const double acrossSign = segment.flippedH ? 1.0 : -1.0;
    const bool alongFlipped = segment.flippedV;
    forEachStrokePoint(segment.drawingStrokes, [&](QPointF& p) {
        const double along = dot(p - start, a), across = dot(p - start, n);
        p = QPointF(width / 2 + acrossSign * (across - centre),
                    (alongFlipped ? longest - along : along) + margin);
    });
    segment.setInkRestBounds(QRectF(0, 0, width, height));
    // Where the axis itself (across = 0) lands: in the example above x = 38, so the fraction is 38
    // / 56, about 0.68.
    const double anchorX = (width / 2 - acrossSign * centre) / width;
    // Image start takes the smaller y in both cases. With longest 120, c 100 and margin 8, the
    // flipped layout puts the axis start at y = 128 and its end at 28, so the image start sits at
    // 28 and the image end at 128.
    const double startY = alongFlipped ? longest - c + margin : margin;
    segment.setImageStart(QPointF(anchorX, startY / height));
    segment.setImageEnd(QPointF(anchorX, (startY + c) / height));
    segment.inkLocalSpace = true;
    segment.restoreGeometrySnapshot(snapshot);
}

void initInkLocalSpaceOnLoad(Figure& figure, const Utilities* utilities) {
    if (!utilities)
        return;
    for (Segment& segment : figure.segments) {
        if (segment.drawingStrokes.empty() || segment.hasDrawingReferenceRect())
            continue;
        // The order matters: the fractions and the limb's vector are worked out while the strokes
        // are still in world space, and only then do the strokes move to local space. Afterwards
        // the fractions could no longer be initialised.
        initDrawingAnchorFractions(figure, segment, utilities);
        alignSegmentToDrawing(figure, segment, utilities);
        initInkLocalSpaceFromBounds(figure, segment);
    }
}

void updateDrawingSegmentAnchors(Figure& figure, Segment& segment, const Utilities* utilities) {
    if (!utilities || segment.drawingStrokes.empty())
        return;
    // A drawing with a reference rectangle already has its anchors and only needs its bounds
    // checked; the rest go through the same steps as on load.
    if (segment.hasDrawingReferenceRect()) {
        resyncDrawingRestBounds(figure, segment);
        return;
    }
    initDrawingAnchorFractions(figure, segment, utilities);
    alignSegmentToDrawing(figure, segment, utilities);
    initInkLocalSpaceFromBounds(figure, segment);
}

void alignSegmentToDrawing(Figure& figure, Segment& segment, const Utilities* utilities) {
    if (segment.drawingStrokes.empty() || !utilities)
        return;
    if (segment.hasDrawingReferenceRect()) {
        // A local drawing that cannot be mapped has no usable end point in the world, so its limb
        // is left as it is. Otherwise the bounds are refitted before the anchor is read.
        if (!computeDrawingAnchorMapping(figure, segment, utilities).valid)
            return;
        resyncDrawingRestBounds(figure, segment);
    }
    if (drawingSegmentWorldBounds(figure, segment).isNull())
        return;
    // Base (100, 100), end anchor (100, 160) and scale 2 give the vector (0, 30). The floor on the
    // scale prevents a division by zero.
    const QPointF v = (drawingAnchorWorldPoint(figure, segment, DrawingAnchor::End) -
                       segmentBasePoint(figure, segment, utilities)) /
                      std::max(figure.scale, 1e-6);
    // A limb with a real length is not collapsed onto its base; one that is already shorter than
    // 0.01 takes any vector.
    if (segment.length >= 0.01 && lengthOf(v) < 0.01)
        return;
    setSegmentVector(segment, v);
}

void alignSegmentsToDrawings(Figure& figure, const Utilities* utilities) {
    for (Segment& segment : figure.segments)
        alignSegmentToDrawing(figure, segment, utilities);
}

void restoreDrawingPlacements(Figure& figure, const Utilities* utilities,
                              const std::vector<DrawingPlacementSnapshot>& snapshots,
                              const std::map<int, int>& idMap) {
    if (!utilities || snapshots.empty())
        return;
    auto segmentOf = [&](const DrawingPlacementSnapshot& snapshot) -> Segment* {
        // Segments that were given new ids are found through the map, others under their recorded
        // id. Those that are gone or hold no strokes are skipped.
        const auto it = idMap.find(snapshot.segmentId);
        const int index = figure.segmentIndex(it != idMap.end() ? it->second : snapshot.segmentId);
        if (index < 0 || figure.segments[size_t(index)].drawingStrokes.empty())
            return nullptr;
        return &figure.segments[size_t(index)];
    };
    // Two passes: fractions, bounds and thickness are back on every segment before the second one
    // reads base points and aims the limbs.
    for (const DrawingPlacementSnapshot& snapshot : snapshots) {
        Segment* segment = segmentOf(snapshot);
        if (!segment)
            continue;
        segment->setImageStart(snapshot.imageStart);
        segment->setImageEnd(snapshot.imageEnd);
        if (snapshot.inkLocalSpace) {
            segment->setInkRestBounds(snapshot.inkRestBounds);
            segment->inkLocalSpace = true;
        }
        // A NaN or infinite thickness in the snapshot leaves the segment's own thickness alone.
        if (std::isfinite(snapshot.thickness))
            segment->thickness = snapshot.thickness;
    }
    for (const DrawingPlacementSnapshot& snapshot : snapshots) {
        Segment* segment = segmentOf(snapshot);
        if (!segment)
            continue;
        const QPointF base = segmentBasePoint(figure, *segment, utilities);
        // Aims at the recorded end. If that coincides with the base, the recorded start is tried,
        // then the drawing's own start-to-end direction; if all three are zero, so is the vector.
        QPointF v = snapshot.worldEnd - base;
        if (lengthOf(v) <= 1e-6)
            v = snapshot.worldStart - base;
        if (lengthOf(v) <= 1e-6)
            v = snapshot.worldEnd - snapshot.worldStart;
        setSegmentVector(*segment, v / std::max(figure.scale, 1e-6));
    }
}

void rotateChildDrawings(Figure& figure, int segmentId, double angle, Utilities* utilities) {
    // Most figures hold no drawing: skip the walk of the subtree.
    if (!utilities || std::fabs(angle) <= 1e-9 || !figureHasDrawingStrokes(figure))
        return;
    const int rootIndex = figure.segmentIndex(segmentId);
    if (rootIndex < 0)
        return;
    // The root's base point is the one pivot for the whole subtree, so the drawings turn together
    // as a rigid group.
    const QPointF pivot = segmentBasePoint(figure, figure.segments[size_t(rootIndex)], utilities);
    // Parent ids from a file may form a cycle: every segment is visited once.
    std::vector<bool> visited(figure.segments.size(), false);
    std::vector<int> stack{segmentId};
    while (!stack.empty()) {
        const int id = stack.back();
        stack.pop_back();
        // Children are found by scanning the parent ids. A segment is handled before its id is
        // popped, so a parent's drawing is turned and its limb aimed before its children are
        // reached. The root is left out even if a cycle leads back to it.
        for (size_t i = 0; i < figure.segments.size(); ++i) {
            if (figure.segments[i].parent != id || visited[i] || int(i) == rootIndex)
                continue;
            visited[i] = true;
            // Pushed before the drawing is tested, so the walk goes on below segments that have no
            // drawing or are skipped.
            stack.push_back(figure.segments[i].id);
            Segment& child = figure.segments[i];
            // Only strokes stored in world space are turned here; those with a reference rectangle
            // or an ink placement are not stored that way.
            if (child.drawingStrokes.empty() || child.hasDrawingReferenceRect() ||
                utilities->hasInkPlacement(figure, child))
                continue;
            rotateDrawingStrokes(child.drawingStrokes, pivot, angle);
            // Turning the strokes does not change the limb, so its vector is taken anew from the
            // turned drawing.
            alignSegmentToDrawing(figure, child, utilities);
        }
    }
}

void offsetUnanchoredDrawings(Figure& figure, const QPointF& offset) {
    if (offset.x() == 0 && offset.y() == 0)
        return;
    // Strokes with a reference rectangle are in drawing space, where a world offset would shift
    // them against their anchors.
    for (Segment& segment : figure.segments)
        if (!segment.drawingStrokes.empty() && !segment.hasDrawingReferenceRect())
            translateDrawingStrokes(segment.drawingStrokes, offset);
}

void restoreDrawingSegmentLengths(Figure& figure, const Utilities* utilities) {
    if (!utilities)
        return;
    for (Segment& segment : figure.segments) {
        // Only local drawings whose anchor mapping is invalid get a new vector; a limb that can
        // still place its drawing is not touched.
        if (segment.drawingStrokes.empty() || !segment.hasDrawingReferenceRect() ||
            computeDrawingAnchorMapping(figure, segment, utilities).valid)
            continue;
        const QRectF& rect = segment.inkRestBounds();
        const double longest = std::max(rect.height(), rect.width());
        if (longest < 2)
            continue;
        // Stands the limb along y with the height of its drawing: a rectangle 30 by 60 gives (0,
        // 60). A practically flat one uses its width instead, so 40 by 0.0005 gives (0, 40).
        segment.dx = 0;
        segment.dy = rect.height() > 0.001 ? rect.height() : longest;
        segment.updateAngleAndLength();
    }
}
