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

void setSegmentVector(Segment& segment, const QPointF& v) {
    segment.setVector(v);
    segment.updateAngleAndLength();
    segment.type = Segment::Line;
    segment.isStatic = false;
}

} // namespace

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

PolarVector vectorToPolar(const QPointF& v, const QPointF& fallback) {
    PolarVector polar;
    polar.length = lengthOf(v);
    if (polar.length > 1e-9)
        polar.angle = std::atan2(v.y(), v.x());
    else if (lengthOf(fallback) > 1e-9)
        polar.angle = std::atan2(fallback.y(), fallback.x());
    return polar;
}

bool Figure::refreshDrawingSegment(Segment& segment, const Utilities*) {
    if (!isDrawingSegment(segment) || !segment.hasDrawingReferenceRect())
        return false;
    return resyncDrawingRestBounds(segment);
}

void Figure::refreshAllDrawingSegments(const Utilities* utilities) {
    if (!utilities)
        return;
    for (Segment& segment : segments)
        refreshDrawingSegment(segment, utilities);
}

void Figure::initInkLocalSpaceAlongAxis(Segment& segment, const Utilities*, const QPointF& start,
                                        const QPointF& end,
                                        const SegmentGeometrySnapshot& snapshot) {
    if (segment.hasDrawingReferenceRect() || segment.drawingStrokes.empty())
        return;
    auto fromBounds = [&] {
        initInkLocalSpaceFromBounds(*this, segment);
        segment.restoreGeometrySnapshot(snapshot);
    };
    const double c = lengthOf(end - start);
    if (c <= 1e-6) {
        fromBounds();
        return;
    }
    const QPointF a = (end - start) / c;
    const QPointF n(-a.y(), a.x());

    const double segmentThickness = segment.thickness > 1e-6 ? segment.thickness : 1.0;
    double margin = 8.0;
    for (const DrawingStroke& stroke : segment.drawingStrokes)
        margin = std::max(margin, stroke.effectiveThickness(thickness) * segmentThickness *
                                      std::max(scale, 1e-6) * 0.75);

    double minAcross = std::numeric_limits<double>::infinity();
    double maxAcross = -std::numeric_limits<double>::infinity();
    double maxAlong = c;
    bool any = false;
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
    const double anchorX = (width / 2 - acrossSign * centre) / width;
    const double startY = alongFlipped ? longest - c + margin : margin;
    segment.setImageStart(QPointF(anchorX, startY / height));
    segment.setImageEnd(QPointF(anchorX, (startY + c) / height));
    segment.inkLocalSpace = true;
    segment.restoreGeometrySnapshot(snapshot);
}

void Figure::initInkLocalSpaceOnLoad(const Utilities* utilities) {
    if (!utilities)
        return;
    for (Segment& segment : segments) {
        if (segment.drawingStrokes.empty() || segment.hasDrawingReferenceRect())
            continue;
        initDrawingAnchorFractions(segment, utilities);
        alignSegmentToDrawing(segment, utilities);
        initInkLocalSpaceFromBounds(*this, segment);
    }
}

void Figure::updateDrawingSegmentAnchors(Segment& segment, const Utilities* utilities) {
    if (!utilities || segment.drawingStrokes.empty())
        return;
    if (segment.hasDrawingReferenceRect()) {
        resyncDrawingRestBounds(segment);
        return;
    }
    initDrawingAnchorFractions(segment, utilities);
    alignSegmentToDrawing(segment, utilities);
    initInkLocalSpaceFromBounds(*this, segment);
}

void Figure::alignSegmentToDrawing(Segment& segment, const Utilities* utilities) {
    if (segment.drawingStrokes.empty() || !utilities)
        return;
    if (segment.hasDrawingReferenceRect()) {
        if (!computeDrawingAnchorMapping(*this, segment, utilities).valid)
            return;
        resyncDrawingRestBounds(segment);
    }
    if (drawingSegmentWorldBounds(*this, segment).isNull())
        return;
    const QPointF v = (drawingAnchorWorldPoint(*this, segment, DrawingAnchor::End) -
                       segmentBasePoint(*this, segment, utilities)) /
                      std::max(scale, 1e-6);
    if (segment.length >= 0.01 && lengthOf(v) < 0.01)
        return;
    setSegmentVector(segment, v);
}

void Figure::alignSegmentsToDrawings(const Utilities* utilities) {
    for (Segment& segment : segments)
        alignSegmentToDrawing(segment, utilities);
}

void Figure::restoreDrawingPlacements(const Utilities* utilities,
                                      const std::vector<DrawingPlacementSnapshot>& snapshots,
                                      const std::map<int, int>& idMap) {
    if (!utilities || snapshots.empty())
        return;
    auto segmentOf = [&](const DrawingPlacementSnapshot& snapshot) -> Segment* {
        const auto it = idMap.find(snapshot.segmentId);
        const int index = segmentIndex(it != idMap.end() ? it->second : snapshot.segmentId);
        if (index < 0 || segments[size_t(index)].drawingStrokes.empty())
            return nullptr;
        return &segments[size_t(index)];
    };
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
        if (std::isfinite(snapshot.thickness))
            segment->thickness = snapshot.thickness;
    }
    for (const DrawingPlacementSnapshot& snapshot : snapshots) {
        Segment* segment = segmentOf(snapshot);
        if (!segment)
            continue;
        const QPointF base = segmentBasePoint(*this, *segment, utilities);
        QPointF v = snapshot.worldEnd - base;
        if (lengthOf(v) <= 1e-6)
            v = snapshot.worldStart - base;
        if (lengthOf(v) <= 1e-6)
            v = snapshot.worldEnd - snapshot.worldStart;
        setSegmentVector(*segment, v / std::max(scale, 1e-6));
    }
}

void Figure::rotateChildDrawings(int segmentId, double angle, Utilities* utilities) {
    // Most figures hold no drawing: skip the walk of the subtree.
    if (!utilities || std::fabs(angle) <= 1e-9 || !figureHasDrawingStrokes(*this))
        return;
    const int rootIndex = segmentIndex(segmentId);
    if (rootIndex < 0)
        return;
    const QPointF pivot = segmentBasePoint(*this, segments[size_t(rootIndex)], utilities);
    // Parent ids from a file may form a cycle: every segment is visited once.
    std::vector<bool> visited(segments.size(), false);
    std::vector<int> stack{segmentId};
    while (!stack.empty()) {
        const int id = stack.back();
        stack.pop_back();
        for (size_t i = 0; i < segments.size(); ++i) {
            if (segments[i].parent != id || visited[i] || int(i) == rootIndex)
                continue;
            visited[i] = true;
            stack.push_back(segments[i].id);
            Segment& child = segments[i];
            if (child.drawingStrokes.empty() || child.hasDrawingReferenceRect() ||
                utilities->hasInkPlacement(*this, child))
                continue;
            rotateDrawingStrokes(child.drawingStrokes, pivot, angle);
            alignSegmentToDrawing(child, utilities);
        }
    }
}

void Figure::offsetUnanchoredDrawings(const QPointF& offset) {
    if (offset.x() == 0 && offset.y() == 0)
        return;
    for (Segment& segment : segments)
        if (!segment.drawingStrokes.empty() && !segment.hasDrawingReferenceRect())
            translateDrawingStrokes(segment.drawingStrokes, offset);
}

void Figure::restoreDrawingSegmentLengths(const Utilities* utilities) {
    if (!utilities)
        return;
    for (Segment& segment : segments) {
        if (segment.drawingStrokes.empty() || !segment.hasDrawingReferenceRect() ||
            computeDrawingAnchorMapping(*this, segment, utilities).valid)
            continue;
        const QRectF& rect = segment.inkRestBounds();
        const double longest = std::max(rect.height(), rect.width());
        if (longest < 2)
            continue;
        segment.dx = 0;
        segment.dy = rect.height() > 0.001 ? rect.height() : longest;
        segment.updateAngleAndLength();
    }
}
