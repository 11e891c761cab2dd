/*
 * Carries points and brush dabs from a clip's own space onto a bent spine. A point is split into a
 * distance along the source axis, which becomes a spine fraction u, and a height across it, which
 * is scaled by the taper and laid along the spine's normal at u. The nested functions repeat this
 * through the parent warps, innermost first, and a dab combines the mapped position with the scale
 * gathered on the same path.
 */
#include "canvas/GroupWarp.h"

#include "brushes/StampDabs.h"

#include <algorithm>
#include <cmath>

namespace {

double dot(const QPointF& a, const QPointF& b) {
    return a.x() * b.x() + a.y() * b.y();
}

QPointF normalizedOrZero(const QPointF& v) {
    const double length = std::hypot(v.x(), v.y());
    return length <= 1e-6 ? QPointF() : v / length;
}

struct SpinePoint {
    QPointF point;
    QPointF tangent;
    QPointF normal;
};

SpinePoint evaluateSpine(const GroupWarpData& warp, double u) {
    const auto& points = warp.points();
    const auto& tangents = warp.tangents();
    const auto& normals = warp.normals();
    const auto& params = warp.params();
    const std::size_t n = std::min({points.size(), tangents.size(), normals.size(), params.size()});
    // Outside 0 to 1 the spine runs on straight along its end tangent: with a spineLength of 200,
    // u = 1.1 lands 20 units past the last sample.
    if (u <= 0.0)
        return {points[0] + tangents[0] * (u * warp.spineLength), tangents[0], normals[0]};
    if (u >= 1.0)
        return {points[n - 1] + tangents[n - 1] * ((u - 1.0) * warp.spineLength), tangents[n - 1],
                normals[n - 1]};
    const auto end = params.begin() + std::ptrdiff_t(n);
    std::size_t k = std::size_t(std::lower_bound(params.begin(), end, u) - params.begin());
    // k is the sample at or after u, held to at least 1 so that k - 1 exists. Between fractions
    // 0.25 and 0.5, u = 0.3 gives e = 0.2.
    k = std::clamp<std::size_t>(k, 1, n - 1);
    const double span = params[k] - params[k - 1];
    const double e = span <= 1e-6 ? 1.0 : (u - params[k - 1]) / span;
    const auto blend = [e, k](const std::vector<QPointF>& list) {
        const QPointF v = normalizedOrZero(list[k - 1] + (list[k] - list[k - 1]) * e);
        // Opposed directions can cancel out when blended; the later sample's direction is used
        // then, so the normal does not vanish.
        return v.isNull() ? list[k] : v;
    };
    return {points[k - 1] + (points[k] - points[k - 1]) * e, blend(tangents), blend(normals)};
}

} // namespace

double groupWarpTaper(double start, double middle, double end, double t) {
    if (start == 1.0 && middle == 1.0 && end == 1.0)
        return 1.0;
    const double u = std::clamp(t, 0.0, 1.0);
    // The coefficients also make the slope zero at t = 1. For 1, 2, 1 they are c = 16, b = -32 and
    // a = 16, and t = 0.5 gives 1 - 4 + 4 + 1 = 2.
    const double c = 16.0 * middle - 11.0 * start - 5.0 * end;
    const double b = 14.0 * end + 18.0 * start - 32.0 * middle;
    const double a = (end - start) - b - c;
    return ((a * u + b) * u + c) * u * u + start;
}

QPointF mapGroupWarpPoint(const GroupWarpData& warp, const QPointF& point) {
    const QPointF p = warp.hasPreTransform ? warp.preTransform.map(point) : point;
    // Maps the original point, not p, so that the transform is not applied twice when
    // hasPreTransform is set too.
    if (warp.transformOnly)
        return warp.preTransform.map(point);
    // Skin warps map through the clip's skin mesh, which the rig code supplies.
    if (warp.skinned || !warp.active || warp.sourceLength <= 1e-6)
        return p;
    const std::size_t n = std::min({warp.points().size(), warp.tangents().size(),
                                    warp.normals().size(), warp.params().size()});
    if (n < 2)
        return p;
    const QPointF d = p - warp.sourceOrigin;
    double s = dot(d, warp.sourceAxis);
    if (warp.reverseAlong)
        s = warp.sourceLength - s;
    // startOffset squeezes the source into the rest of the spine: with 0.2, a point a quarter of
    // the way along gets 0.25 x 0.8 + 0.2 = 0.4.
    const double u = s / warp.sourceLength * (1.0 - warp.startOffset) + warp.startOffset;
    const SpinePoint spine = evaluateSpine(warp, u);
    double h = dot(d, warp.sourceNormal);
    if (warp.flipAcross)
        h = -h;
    const double taper = groupWarpTaper(warp.taperStart, warp.taperMiddle, warp.taperEnd, u);
    return spine.point + spine.normal * (h * warp.acrossScale * taper);
}

QPointF mapGroupWarpPointNested(const GroupWarpData& warp, const QPointF& point) {
    QPointF p = mapGroupWarpPoint(warp, point);
    for (const GroupWarpData* level = warp.parent.get(); level; level = level->parent.get())
        p = mapGroupWarpPoint(*level, p);
    return p;
}

namespace {

double levelStampScale(const GroupWarpData& warp, const QPointF& point) {
    if (warp.transformOnly)
        return std::sqrt(std::abs(warp.preTransform.determinant()));
    if (warp.skinned || !warp.active || warp.sourceLength <= 1e-6)
        return 1.0;
    const QPointF p = warp.hasPreTransform ? warp.preTransform.map(point) : point;
    double s = dot(p - warp.sourceOrigin, warp.sourceAxis);
    if (warp.reverseAlong)
        s = warp.sourceLength - s;
    const double u = s / warp.sourceLength * (1.0 - warp.startOffset) + warp.startOffset;
    return groupWarpTaper(warp.taperStart, warp.taperMiddle, warp.taperEnd, u) * warp.uniformScale;
}

} // namespace

double groupWarpStampScale(const GroupWarpData& warp, const QPointF& point) {
    double scale = 1.0;
    QPointF p = point;
    for (const GroupWarpData* level = &warp; level; level = level->parent.get()) {
        // The scale is read before p moves on, since a level's taper depends on the point as it
        // enters that level.
        scale *= levelStampScale(*level, p);
        p = mapGroupWarpPoint(*level, p);
    }
    return scale;
}

StampInstance mapStampDabThroughWarp(const GroupWarpData& warp, const StampInstance& dab) {
    if (!warp.active)
        return dab;
    const QPointF centre(dab.x, dab.y);
    const double arm = std::max(4.0, dab.size * 0.05);
    const double radians = dab.rotation * M_PI / 180.0;
    // Y grows downwards while the dab's angle turns counter-clockwise, hence the minus here and
    // again in atan2; both are needed for an unchanged direction to give back the same angle.
    const QPointF ahead = centre + QPointF(std::cos(radians), -std::sin(radians)) * arm;
    const QPointF mapped = mapGroupWarpPointNested(warp, centre);
    const QPointF d = mapGroupWarpPointNested(warp, ahead) - mapped;
    StampInstance out = dab;
    out.x = mapped.x();
    out.y = mapped.y();
    out.rotation = float(std::atan2(-d.y(), d.x()) * 180.0 / M_PI);
    out.size = float(dab.size * groupWarpStampScale(warp, centre));
    return out;
}
