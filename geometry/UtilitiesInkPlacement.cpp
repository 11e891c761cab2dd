// Drawings laid along their limb's spine.
#include "geometry/Utilities.h"

#include "geometry/DrawingRestBounds.h"
#include "geometry/InkPlacement.h"
#include "geometry/InkPlacementCapture.h"
#include "geometry/PointMath.h"
#include "geometry/SegmentGeometry.h"
#include "geometry/UtilitiesHost.h"
#include "model/Figure.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace PointMath;

double spineParameterNear(const SpineSamples& samples, const QPointF& point) {
    // Compares squared distances to the samples and does not interpolate between them, so the
    // precision is that of the sampling. On a tie the earlier sample wins. Empty samples, or a
    // parameter list of another length, give 0, the start of the spine.
    const std::vector<QPointF>& points = samples.points;
    if (points.empty() || samples.parameters.size() != points.size())
        return 0.0;
    size_t nearest = 0;
    double best = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < points.size(); ++i) {
        const double squared = dot(points[i] - point, points[i] - point);
        if (squared < best) {
            best = squared;
            nearest = i;
        }
    }
    // A root at the very end would leave the drawing no room on the spine.
    const double p = samples.parameters[nearest];
    // A nearest parameter of 0.995 becomes 0, 0.4 stays, and a negative one is raised to 0.
    return p >= 0.99 ? 0.0 : std::max(p, 0.0);
}

bool Utilities::inkPlacement(const Figure& figure, const Segment& segment,
                             InkPlacement& placement) {
    // Reset first, so that every refusal below leaves the caller with a default placement and not
    // with values from an earlier segment.
    placement = InkPlacement{};
    if (segment.drawingStrokes.empty() || isRubberFollower(figure, segment))
        return false;
    // The end of a rubber chain that has a drawing is let through even when the segment itself
    // needs no spine.
    const bool chainEnd = rubberChainEndWithDrawing(figure, segment, this) != nullptr;
    if (!chainEnd && !segment.needsSpine())
        return false;
    const SpineCacheEntry* spine = segmentSpine(figure, segment);
    if (!spine || spine->samples.points.size() < 2 || spine->totalLength <= 1e-6)
        return false;
    // During a drag the drawing is mapped from the sources recorded as it
    // began, not from the segment's changing geometry.
    const InkPlacementCapture* sources = m_host ? m_host->inkPlacementSources() : nullptr;
    // Dereferences the sources, so callers have to check that pointer before using it.
    const auto recorded = [&](const auto& map) {
        return InkPlacementCapture::find(map, figure.id, segment.id);
    };
    // The drawing's own axis: its anchors in drawing space, or in the world for
    // a free drawing. Rebasing the rest bounds keeps the anchors where they
    // are, so they are read as they stand.
    QPointF root, tip;
    const std::pair<QPointF, QPointF>* recordedAnchors =
        sources ? recorded(sources->anchors) : nullptr;
    if (recordedAnchors) {
        root = recordedAnchors->first;
        tip = recordedAnchors->second;
    } else if (segment.hasDrawingReferenceRect()) {
        // The anchors are fractions of the rest size, and the rectangle's own position is left
        // out: a start of (0.5, 0) in a 200 by 100 rest rectangle gives the root (100, 0).
        const QRectF& rest = segment.inkRestBounds();
        root = QPointF(rest.width() * segment.imageStart().x(),
                       rest.height() * segment.imageStart().y());
        tip =
            QPointF(rest.width() * segment.imageEnd().x(), rest.height() * segment.imageEnd().y());
    } else {
        // The anchors of a free drawing lie in its world bounds.
        const QRectF bounds = drawingStrokesBounds(figure, segment.drawingStrokes, &segment);
        if (bounds.isNull())
            return false;
        root = anchorPointInRect(segment.imageStart(), bounds);
        tip = anchorPointInRect(segment.imageEnd(), bounds);
    }
    const QPointF d = tip - root;
    const double h = lengthOf(d);
    // Root and tip falling together give no direction, and the divisions by h below would have
    // nothing to divide by.
    if (h <= 1e-6)
        return false;
    placement.valid = true;
    placement.sourceRoot = root;
    placement.sourceTangent = d / h;
    // The tangent turned by a quarter: (1, 0) gives (0, 1). Distances across the drawing are
    // measured along it, so its sign decides which side of the spine a point lands on.
    placement.sourceNormal = QPointF(-placement.sourceTangent.y(), placement.sourceTangent.x());
    placement.sourceLength = h;
    // Stretches the distance between the anchors to the spine's length: a spine of 150 over
    // anchors 100 apart gives 1.5.
    placement.scale = spine->totalLength / h;
    placement.thicknessFactor = segment.drawingThicknessFactor();
    placement.spineLength = spine->totalLength;
    placement.flipAcross = segment.flippedH;
    placement.flipAlong = segment.flippedV;
    placement.taperStart = segment.taperStart();
    placement.taperMiddle = segment.taperMiddle();
    placement.taperEnd = segment.taperEnd();
    // On a rubber chain the drawing starts where its root met the spine.
    placement.spineStart = 0.0;
    if (chainEnd) {
        QPointF anchor = spine->samples.points.front();
        if (const QPointF* spineAnchor = sources ? recorded(sources->spineAnchors) : nullptr)
            anchor = *spineAnchor;
        else if (recordedAnchors && !segment.hasDrawingReferenceRect())
            anchor = root;
        placement.spineStart = spineParameterNear(spine->samples, anchor);
        // A recorded start parameter overrides the one just searched for. Without it the search
        // starts from the recorded spine anchor, then from the recorded root of a free drawing,
        // and last from the spine's first sample.
        if (const double* start = sources ? recorded(sources->startParameters) : nullptr)
            placement.spineStart = *start;
    }
    // Points into the spine entry and copies nothing, so the placement must not be used after that
    // entry is gone or rebuilt.
    placement.spine = &spine->samples;
    if (!placement.usable()) {
        placement = InkPlacement{};
        return false;
    }
    return true;
}

bool Utilities::hasInkPlacement(const Figure& figure, const Segment& segment) {
    InkPlacement placement;
    return inkPlacement(figure, segment, placement);
}

QPointF Utilities::mapPointAlongSpine(const InkPlacement& placement, const QPointF& point) {
    // An unusable placement leaves the point where it is.
    if (!placement.usable())
        return point;
    double along = dot(point - placement.sourceRoot, placement.sourceTangent);
    // Measures from the tip instead of the root: 30 along a length of 100 becomes 70.
    if (placement.flipAlong)
        along = placement.sourceLength - along;
    // Fits the drawing into the spine left after its start. Halfway along with a start of 0.2
    // gives 0.5 * 0.8 + 0.2 = 0.6. Points beyond the anchors land outside the range from the start
    // to 1; nothing clamps them here.
    const double x =
        along / placement.sourceLength * (1 - placement.spineStart) + placement.spineStart;
    const InkPlacement::Frame frame = placement.spineFrameAt(x);
    double across = dot(point - placement.sourceRoot, placement.sourceNormal);
    if (placement.flipAcross)
        across = -across;
    // The distance across grows with the same scale as the length, then takes the taper and the
    // thickness factor: 10 across with taper 1, scale 1.5 and factor 0.5 ends 7.5 from the spine.
    return frame.point + frame.normal * (placement.taperAt(x) * across * placement.scale *
                                         placement.thicknessFactor);
}
