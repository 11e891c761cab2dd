// Drawings laid along their limb's spine.
#include "tools/Utilities.h"

#include "geometry/DrawingAnchors.h"
#include "model/Figure.h"
#include "tools/InkPlacement.h"

#include <algorithm>
#include <cmath>

namespace {

double lengthOf(const QPointF& v) {
    return std::hypot(v.x(), v.y());
}

double dot(const QPointF& a, const QPointF& b) {
    return a.x() * b.x() + a.y() * b.y();
}

// Blends linearly, then scales back to length 1: (1, 0) and (0, 1) at c = 0.5 give (0.5, 0.5),
// then about (0.707, 0.707). Opposite vectors can cancel out halfway, and the fallback then avoids
// a division by nearly zero.
QPointF unitLerp(const QPointF& a, const QPointF& b, double c, const QPointF& fallback) {
    const QPointF v = a + (b - a) * c;
    const double length = lengthOf(v);
    return length < 1e-6 ? fallback : v / length;
}

} // namespace

// Takes x as a fraction of the spine's length. Outside 0..1 the spine goes on straight along its
// end tangent: with a length of 200, x = 1.1 lands 20 past the last point. The spine must be set
// and its four arrays filled to equal length, which inkPlacement checks before it hands out a
// placement.
InkPlacement::Frame InkPlacement::spineFrameAt(double x) const {
    const std::vector<QPointF>& points = spine->points;
    const std::vector<QPointF>& tangents = spine->tangents;
    const std::vector<QPointF>& normals = spine->normals;
    const std::vector<double>& parameters = spine->parameters;
    if (x <= 0)
        return {points.front() + tangents.front() * (x * spineLength), tangents.front(),
                normals.front()};
    if (x >= 1)
        return {points.back() + tangents.back() * ((x - 1) * spineLength), tangents.back(),
                normals.back()};
    // The binary search needs ascending parameters. It finds the first sample at or after x, so x
    // lies between k - 1 and k: for parameters 0, 0.4, 1 and x = 0.7, k is 2 and c is 0.3 / 0.6 =
    // 0.5.
    const auto it = std::lower_bound(parameters.begin(), parameters.end(), x);
    const size_t k =
        it == parameters.end() ? parameters.size() - 1 : size_t(it - parameters.begin());
    if (k == 0)
        return {points.back(), tangents.back(), normals.back()};
    const double gap = parameters[k] - parameters[k - 1];
    // Two samples with practically the same parameter leave nothing to divide by, so the later one
    // is taken whole.
    const double c = gap <= 1e-6 ? 1.0 : (x - parameters[k - 1]) / gap;
    return {points[k - 1] + (points[k] - points[k - 1]) * c,
            unitLerp(tangents[k - 1], tangents[k], c, tangents[k]),
            unitLerp(normals[k - 1], normals[k], c, normals[k])};
}

// Fills the placement only after every check has passed. On false it holds the defaults from the
// reset below, so values from an earlier call can't linger.
bool Utilities::inkPlacement(const Figure& figure, const Segment& segment,
                             InkPlacement& placement) {
    placement = InkPlacement{};
    if (segment.drawingStrokes.empty() || isRubberFollower(figure, segment))
        return false;
    // The chain itself isn't used further; only whether there is one counts. A segment outside a
    // rubber chain still qualifies when it needs a spine.
    RubberChain chain;
    if (!figure.rubberChain(segment, chain) && !segment.needsSpine())
        return false;
    const SpineCacheEntry* spine = segmentSpine(figure, segment);
    // spineFrameAt indexes all four arrays with the same k and divides nothing by their sizes, so
    // unequal lengths have to be turned away here.
    if (!spine || spine->samples.points.size() < 2 || spine->totalLength <= 1e-6 ||
        spine->samples.parameters.size() != spine->samples.points.size() ||
        spine->samples.tangents.size() != spine->samples.points.size() ||
        spine->samples.normals.size() != spine->samples.points.size())
        return false;
    // The drawing's own axis: its anchors in drawing space, or in the world for
    // a free drawing. Rebasing the rest bounds keeps the anchors where they
    // are, so they are read as they stand.
    QPointF root, tip;
    if (segment.hasDrawingReferenceRect()) {
        const QRectF& rest = segment.inkRestBounds;
        // The anchors are fractions of the rest bounds: a width of 80 and an imageStart.x of 0.25
        // put the root at x = 20.
        root =
            QPointF(rest.width() * segment.imageStart.x(), rest.height() * segment.imageStart.y());
        tip = QPointF(rest.width() * segment.imageEnd.x(), rest.height() * segment.imageEnd.y());
    } else {
        root = drawingAnchorWorldPoint(figure, segment, DrawingAnchor::Start);
        tip = drawingAnchorWorldPoint(figure, segment, DrawingAnchor::End);
    }
    const QPointF d = tip - root;
    const double h = lengthOf(d);
    // Root and tip coincide, so the axis has no direction and d / h below would divide by zero.
    if (h <= 1e-6)
        return false;
    placement.valid = true;
    placement.root = root;
    placement.tangent = d / h;
    // The tangent turned by a quarter: (1, 0) gives (0, 1). mapPointAlongSpine measures the
    // distance across the axis along it.
    placement.normal = QPointF(-placement.tangent.y(), placement.tangent.x());
    placement.sourceLength = h;
    // An axis of 100 on a spine of 150 gives 1.5. mapPointAlongSpine applies it only across the
    // spine, since the position along it is already a fraction of the length.
    placement.scale = spine->totalLength / h;
    placement.thicknessFactor = segment.drawingThicknessFactor();
    placement.spineLength = spine->totalLength;
    placement.flipAcross = segment.flippedH;
    placement.flipAlong = segment.flippedV;
    placement.taperStart = segment.taperStart;
    placement.taperMiddle = segment.taperMiddle;
    placement.taperEnd = segment.taperEnd;
    // The drawing starts at the spine's beginning: no drag has recorded
    // another anchor on it.
    placement.startParameter = 0.0;
    // Points into the spine cache entry and copies nothing, so the placement can be used only
    // while that entry stays alive and unchanged.
    placement.spine = &spine->samples;
    return true;
}

// Runs the whole computation and drops the result, so the answer always agrees with inkPlacement.
// A caller that needs the placement too should call that directly.
bool Utilities::hasInkPlacement(const Figure& figure, const Segment& segment) {
    InkPlacement placement;
    return inkPlacement(figure, segment, placement);
}

// Splits the point into a distance along the drawing's axis and one across it, then lays both off
// from the spine. Without a usable placement the point comes back unchanged.
QPointF Utilities::mapPointAlongSpine(const InkPlacement& placement, const QPointF& point) {
    if (!placement.valid || !placement.spine || placement.spine->points.size() < 2 ||
        placement.sourceLength <= 1e-6)
        return point;
    double along = dot(point - placement.root, placement.tangent);
    if (placement.flipAlong)
        along = placement.sourceLength - along;
    // Squeezes the axis into the part of the spine from startParameter on: at 0.2, the axis middle
    // lands at 0.5 * 0.8 + 0.2 = 0.6. At 0 the fraction stays as it is.
    const double x =
        along / placement.sourceLength * (1 - placement.startParameter) + placement.startParameter;
    const InkPlacement::Frame frame = placement.spineFrameAt(x);
    // The taper quartic through start, middle and end, evaluated as is
    // (beyond 0..1 too), as the placement shaders do.
    const double t0 = placement.taperStart, tm = placement.taperMiddle, t1 = placement.taperEnd;
    // These coefficients make the curve pass through taperStart at x = 0, taperMiddle at 0.5 and
    // taperEnd at 1. Tapers 1, 2, 1 give c = -32, v = 16 and a quartic term of 16, so x = 0.5
    // yields 1 - 4 + 4 + 1 = 2.
    const double c = 14 * t1 + 18 * t0 - 32 * tm;
    const double v = 16 * tm - 11 * t0 - 5 * t1;
    const double taper = (t1 - t0 - c - v) * x * x * x * x + c * x * x * x + v * x * x + t0;
    double across = dot(point - placement.root, placement.normal);
    if (placement.flipAcross)
        across = -across;
    return frame.point +
           frame.normal * (taper * across * placement.scale * placement.thicknessFactor);
}

// Gaps are not filled: ids 1, 2 and 5 give 6. A figure without segments gives 1.
int Utilities::nextSegmentId(const Figure& figure) {
    int largest = 0;
    for (const Segment& s : figure.segments)
        largest = std::max(largest, s.id);
    return largest + 1;
}
