/*
 * Works out how a clip lies on a segment and applies that placement to points. placeClipOnSegment
 * fills a ClipPlacement from the clip's two anchors and the segment's two joints;
 * applyRotatedScale and placementTransform then carry out the same steps, one point at a time or
 * as a single matrix. A change to the steps in one must be matched in the other.
 */
#include "geometry/ClipPlacement.h"

#include "model/Figure.h"
#include "model/Group.h"

#include <cmath>

namespace {

constexpr double kRadiansPerDegree = 3.141592653589793 / 180.0;
constexpr double kDegreesPerRadian = 57.295779513;

// Steps of the placement before its translation.
QPointF placeLinear(const ClipPlacement& placement, const QPointF& p) {
    const double a = placement.anchorAngle * kRadiansPerDegree;
    const double r = placement.rotation * kRadiansPerDegree;
    // Turns the anchor axis onto x, so the next line can scale along and across it separately; the
    // axis is then turned back, and the last step turns by minus rotation. With anchor angle 90
    // and a segment at 0, rotation is 90 and the direction (0, 1) ends as (1, 0).
    QPointF q(p.x() * std::cos(a) + p.y() * std::sin(a), p.y() * std::cos(a) - p.x() * std::sin(a));
    q = QPointF(q.x() * placement.xScale, q.y() * std::abs(placement.scale) * placement.yFactor);
    const QPointF back(q.x() * std::cos(a) - q.y() * std::sin(a),
                       q.x() * std::sin(a) + q.y() * std::cos(a));
    return {back.x() * std::cos(r) + back.y() * std::sin(r),
            back.y() * std::cos(r) - back.x() * std::sin(r)};
}

} // namespace

ClipPlacement placeClipOnSegment(const Segment& segment, const Group& clip, double effectiveScale,
                                 double acrossFactor) {
    ClipPlacement placement;
    const double a = std::max(clip.width, clip.length);
    if (a <= 1e-9)
        return placement;
    // Anchors are fractions of a square whose side is the clip's larger one, measured from its
    // centre. For a 200 by 100 clip, anchor (0.5, 0) becomes (0, -100).
    const QPointF s((segment.imageStart().x() - 0.5) * a, (segment.imageStart().y() - 0.5) * a);
    const QPointF e((segment.imageEnd().x() - 0.5) * a, (segment.imageEnd().y() - 0.5) * a);
    const QPointF v = e - s;
    // The segment must have a shape: the pointer is not checked.
    const QPointF start = segment.shape->start;
    const QPointF end = segment.shape->end;
    const double axis = std::hypot(v.x(), v.y());
    const double chord = std::hypot(end.x() - start.x(), end.y() - start.y());
    double alpha = 90.0;
    double sigma = segment.angle * kDegreesPerRadian;
    double k = 0.0;
    // Both lengths must be usable, as one is the divisor and both give a direction. An axis of 200
    // on a chord of 50 gives k = 0.25.
    if (axis > 0.001 && chord > 0.001) {
        alpha = std::atan2(v.y(), v.x()) * kDegreesPerRadian;
        sigma = std::atan2(end.y() - start.y(), end.x() - start.x()) * kDegreesPerRadian;
        k = chord / axis;
    } else {
        // Length 60 at scale 2 on a clip side of 200 gives 0.6.
        k = segment.length * effectiveScale / a;
    }
    placement.anchorAngle = alpha;
    placement.rotation = alpha - sigma;
    placement.scale = k;
    placement.xScale = segment.flippedV ? -k : k;
    placement.yFactor = acrossFactor;
    placement.valid = true;
    // A vertical flip mirrors along the axis, so the start anchor goes to the segment's end and
    // the negated scale brings the end anchor back to its start.
    const QPointF pivot = segment.flippedV ? end : start;
    // Must come last: placeLinear reads the angles and scales set above.
    placement.translation = pivot - placeLinear(placement, s);
    return placement;
}

double clipAcrossFactor(const Segment& segment) {
    double factor = segment.thickness;
    if (segment.flippedH)
        factor = -factor;
    // signbit tells -0.0 from 0.0, so a thickness of 0 with flippedH gives -1 and not 1.
    if (factor == 0.0 || !std::isfinite(factor))
        factor = std::signbit(factor) ? -1.0 : 1.0;
    return factor;
}

ClipPlacement imageSegmentTransform(const Figure& figure, const Segment& segment,
                                    const Group& clip) {
    // A scale near zero counts as 1. It matters only when the anchors or joints coincide;
    // otherwise the chord sets the size.
    const double scale = std::abs(figure.scale) <= 1e-9 ? 1.0 : figure.scale;
    return placeClipOnSegment(segment, clip, scale,
                              segment.flippedH ? -segment.thickness : segment.thickness);
}

QPointF applyRotatedScale(const ClipPlacement& placement, const QPointF& point) {
    if (!placement.valid)
        return point;
    return placeLinear(placement, point) + placement.translation;
}

QTransform placementTransform(const ClipPlacement& placement) {
    QTransform t;
    if (!placement.valid)
        return t;
    // Each call applies before the earlier ones.
    t.translate(placement.translation.x(), placement.translation.y());
    // The steps of placeLinear in reverse order, with the first one applied to a point written
    // last.
    t.rotate(-placement.rotation);
    t.rotate(placement.anchorAngle);
    t.scale(placement.xScale, std::abs(placement.scale) * placement.yFactor);
    t.rotate(-placement.anchorAngle);
    return t;
}

std::array<double, 7> placementNumbers(const ClipPlacement& placement) {
    // The order must match the indices in placementFromNumbers. The valid flag is not among the
    // numbers, so an invalid placement comes back marked valid.
    return {placement.rotation,       placement.anchorAngle, placement.xScale,
            placement.scale,          placement.yFactor,     placement.translation.x(),
            placement.translation.y()};
}

ClipPlacement placementFromNumbers(const std::array<double, 7>& numbers) {
    ClipPlacement placement;
    placement.rotation = numbers[0];
    placement.anchorAngle = numbers[1];
    placement.xScale = numbers[2];
    placement.scale = numbers[3];
    placement.yFactor = numbers[4];
    placement.translation = QPointF(numbers[5], numbers[6]);
    placement.valid = true;
    return placement;
}
