/*
 * Carries points, directions, stamp dabs and stroke scales from a clip's own space onto the
 * figure, and builds the spine warps that do so. A set-up function fills a GroupWarpData, and the
 * mapping functions then only read it. For a spine warp a point is split into distances along and
 * across the source axis and rebuilt at the matching fraction of the spine; skin meshes and plain
 * transforms take branches of their own. The nested variants pass the result on through the parent
 * chain, innermost warp first. Set-up resets the whole warp, so a parent or pre-transform has to
 * be attached after it.
 */
#include "render/GroupWarp.h"

#include "brushes/StampDabs.h"
#include "geometry/InkPlacement.h"
#include "geometry/Utilities.h"
#include "model/Group.h"
#include "model/Segment.h"
#include "rig/SkinMeshMapping.h"

#include <algorithm>
#include <cmath>

namespace {

double dot(const QPointF& a, const QPointF& b) {
    return a.x() * b.x() + a.y() * b.y();
}

// One place on the spine: where it lies, and the directions in which along and across distances
// are laid off there.
struct SpinePoint {
    QPointF point;
    QPointF tangent;
    QPointF normal;
};

// Needs at least two samples: with fewer, the clamp of k below would have its bounds crossed.
// groupWarpLocalFrame checks this before calling. The smallest of the four list sizes limits the
// index, so lists of unequal length are not overrun.
SpinePoint evaluateSpine(const GroupWarpData& warp, double u) {
    const auto& points = warp.points();
    const auto& tangents = warp.tangents();
    const auto& normals = warp.normals();
    const auto& params = warp.params();
    const std::size_t n = std::min({points.size(), tangents.size(), normals.size(), params.size()});
    // Beyond either end the spine goes on as a straight line along its end tangent, so artwork
    // that overhangs the axis is neither squashed nor cut. With a spine length of 200, u = -0.1
    // lands 20 units before the first sample.
    if (u <= 0.0)
        return {points[0] + tangents[0] * (u * warp.spineLength), tangents[0], normals[0]};
    if (u >= 1.0)
        return {points[n - 1] + tangents[n - 1] * ((u - 1.0) * warp.spineLength), tangents[n - 1],
                normals[n - 1]};
    const auto end = params.begin() + std::ptrdiff_t(n);
    // Picks the first sample whose parameter is not below u, then interpolates from the one before
    // it. With params 0, 0.25, 1 and u = 0.4, k is 2 and e is 0.15 / 0.75 = 0.2. The params must
    // ascend for the binary search to work.
    std::size_t k = std::size_t(std::lower_bound(params.begin(), end, u) - params.begin());
    k = std::clamp<std::size_t>(k, 1, n - 1);
    const double span = params[k] - params[k - 1];
    // Samples that share a parameter would divide by zero; the later one is taken whole instead.
    const double e = span <= 1e-6 ? 1.0 : (u - params[k - 1]) / span;
    const auto blend = [e, k](const std::vector<QPointF>& list) {
        // A straight blend of two unit vectors is shorter than one, so it is normalised again.
        // Opposite vectors can cancel out halfway, and then the later sample's direction stands
        // in.
        const QPointF v = normalizedOrZero(list[k - 1] + (list[k] - list[k - 1]) * e);
        return v.isNull() ? list[k] : v;
    };
    return {points[k - 1] + (points[k] - points[k - 1]) * e, blend(tangents), blend(normals)};
}

} // namespace

double groupWarpTaper(double start, double middle, double end, double t) {
    // Skips the polynomial for the common untapered case and returns exactly 1, free of rounding.
    if (start == 1.0 && middle == 1.0 && end == 1.0)
        return 1.0;
    const double u = std::clamp(t, 0.0, 1.0);
    // The coefficients solve for the three given values with no linear term, which makes the start
    // flat. For 1, 2, 1 they are c = 16, b = -32 and a = 16, and u = 0.5 gives 4 * 0.25 + 1 = 2.
    const double c = 16.0 * middle - 11.0 * start - 5.0 * end;
    const double b = 14.0 * end + 18.0 * start - 32.0 * middle;
    const double a = (end - start) - b - c;
    return ((a * u + b) * u + c) * u * u + start;
}

namespace {

// Expects a point that has already been through the pre-transform; both callers apply it first.
QPointF skinMapped(const GroupWarpData& warp, const QPointF& point) {
    return mapPointThroughSkin(point, warp.bonePoses, warp.flipAcross, warp.reverseAlong,
                               &warp.rigidity, &warp.anchorFrame, warp.coarse,
                               std::uint64_t(warp.meshKey), warp.skinMesh,
                               std::uint64_t(warp.poseSerial));
}

} // namespace

GroupWarpFrame groupWarpLocalFrame(const GroupWarpData& warp, const QPointF& point) {
    const QPointF p = warp.hasPreTransform ? warp.preTransform.map(point) : point;
    GroupWarpFrame frame{p, warp.sourceAxis, warp.sourceNormal, 1.0};
    // A pure transform ignores the spine and skin fields. Subtracting the mapped origin removes
    // the translation, leaving the images of the unit steps. The scale is the square root of the
    // area change: stretching by 2 one way and 8 the other gives 4.
    if (warp.transformOnly) {
        const QTransform& t = warp.preTransform;
        const QPointF origin = t.map(QPointF(0, 0));
        return {t.map(point), t.map(QPointF(1, 0)) - origin, t.map(QPointF(0, 1)) - origin,
                std::sqrt(std::abs(t.determinant()))};
    }
    if (warp.skinned && !warp.bonePoses.empty()) {
        // A mesh has no formula for its derivative, so the columns are differences over one unit.
        // This costs three mesh lookups for each frame, and the scale is the mean length of the
        // two columns.
        frame.point = skinMapped(warp, p);
        frame.axisColumn = skinMapped(warp, p + QPointF(1, 0)) - frame.point;
        frame.acrossColumn = skinMapped(warp, p + QPointF(0, 1)) - frame.point;
        frame.scale = (std::hypot(frame.axisColumn.x(), frame.axisColumn.y()) +
                       std::hypot(frame.acrossColumn.x(), frame.acrossColumn.y())) /
                      2.0;
        return frame;
    }
    // A skin warp without bone poses ends here too, so its point stays where the pre-transform put
    // it. The length test also guards the divisions by sourceLength below.
    if (warp.skinned || !warp.active || warp.sourceLength <= 1e-6)
        return frame;
    const std::size_t n = std::min({warp.points().size(), warp.tangents().size(),
                                    warp.normals().size(), warp.params().size()});
    if (n < 2)
        return frame;
    const QPointF d = p - warp.sourceOrigin;
    // The distance along the axis is not clamped: values below 0 or above sourceLength are handled
    // by the straight ends of evaluateSpine.
    double s = dot(d, warp.sourceAxis);
    if (warp.reverseAlong)
        s = warp.sourceLength - s;
    // Squeezes the axis into the part of the spine after startOffset. With an offset of 0.2 the
    // axis start lands at 0.2, its middle at 0.5 * 0.8 + 0.2 = 0.6 and its end still at 1.
    const double u = s / warp.sourceLength * (1.0 - warp.startOffset) + warp.startOffset;
    const SpinePoint spine = evaluateSpine(warp, u);
    double h = dot(d, warp.sourceNormal);
    if (warp.flipAcross)
        h = -h;
    const double taper = groupWarpTaper(warp.taperStart, warp.taperMiddle, warp.taperEnd, u);
    // The taper is read at the spine fraction u, not at the source fraction, so a start offset
    // also skips the first part of the taper.
    frame.point = spine.point + spine.normal * (h * warp.acrossScale * taper);
    // The images of unit steps along and across the source axis: a step
    // along moves spineLength / sourceLength along the spine, a step across
    // turns with the spine's normal.
    const double along = warp.spineLength / warp.sourceLength * (1.0 - warp.startOffset);
    // A reversed axis moves backwards on the spine as the source distance grows, hence the sign.
    // For a spine of 200 over an axis of 100 with an offset of 0.2, one unit step covers 1.6.
    frame.axisColumn = spine.tangent * (warp.reverseAlong ? -along : along);
    frame.acrossColumn = warp.flipAcross ? -spine.normal : spine.normal;
    // Leaves the across scale out; groupWarpLocalScale multiplies it in through uniformScale.
    frame.scale = taper;
    return frame;
}

// Skin warps take a shortcut here, because the full frame would look up the mesh two more times
// for columns that are not needed.
QPointF mapGroupWarpPoint(const GroupWarpData& warp, const QPointF& point) {
    if (warp.skinned && !warp.bonePoses.empty())
        return skinMapped(warp, warp.hasPreTransform ? warp.preTransform.map(point) : point);
    return groupWarpLocalFrame(warp, point).point;
}

// Each parent works in the space its child maps into, so the order from the innermost warp
// outwards matters.
QPointF mapGroupWarpPointNested(const GroupWarpData& warp, const QPointF& point) {
    QPointF p = mapGroupWarpPoint(warp, point);
    for (const GroupWarpData* level = warp.parent.get(); level; level = level->parent.get())
        p = mapGroupWarpPoint(*level, p);
    return p;
}

StampInstance mapStampDabThroughWarp(const GroupWarpData& warp, const StampInstance& dab) {
    if (!warp.active)
        return dab;
    const QPointF centre(dab.x, dab.y);
    // The second point lies far enough ahead for a small dab to give a steady angle, and further
    // for a large one: size 40 uses 4 units, size 200 uses 10.
    const double arm = std::max(4.0, dab.size * 0.05);
    const double radians = dab.rotation * M_PI / 180.0;
    // Angles run counterclockwise while y grows downwards, so the sine is negated here and d.y()
    // again when the angle is read back. A rotation of 90 points to (0, -1).
    const QPointF ahead = centre + QPointF(std::cos(radians), -std::sin(radians)) * arm;
    const QPointF mapped = mapGroupWarpPointNested(warp, centre);
    const QPointF d = mapGroupWarpPointNested(warp, ahead) - mapped;
    StampInstance out = dab;
    out.x = mapped.x();
    out.y = mapped.y();
    // atan2 gives -180 to 180; negative angles are moved up by a full turn, so -90 becomes 270.
    const double degrees = std::atan2(-d.y(), d.x()) * 180.0 / M_PI;
    out.rotation = float(degrees < 0.0 ? degrees + 360.0 : degrees);
    // Takes the unmapped centre, since groupWarpLocalScale walks the parent chain itself.
    out.size = float(dab.size * groupWarpLocalScale(warp, centre, dab.size));
    return out;
}

GroupWarpFrame groupWarpLocalFrameNested(const GroupWarpData& warp, const QPointF& point) {
    GroupWarpFrame frame = groupWarpLocalFrame(warp, point);
    if (!warp.parent)
        return frame;
    const GroupWarpData& parent = *warp.parent;
    // Maps through all ancestors at once, so a single set of differences gives their combined
    // Jacobian at the point this warp produced.
    const QPointF a = mapGroupWarpPointNested(parent, frame.point);
    const QPointF b = mapGroupWarpPointNested(parent, frame.point + QPointF(1, 0)) - a;
    const QPointF c = mapGroupWarpPointNested(parent, frame.point + QPointF(0, 1)) - a;
    // Chain rule: a direction from the child is rebuilt from the parents' images of the x and y
    // unit steps.
    const auto jacobian = [&b, &c](const QPointF& v) { return b * v.x() + c * v.y(); };
    frame.point = a;
    frame.axisColumn = jacobian(frame.axisColumn);
    frame.acrossColumn = jacobian(frame.acrossColumn);
    frame.scale *= std::sqrt(std::abs(b.x() * c.y() - b.y() * c.x()));
    return frame;
}

// Multiplies the scale of each level, measuring every parent at the point its child maps to.
double groupWarpLocalScale(const GroupWarpData& warp, const QPointF& point, double size) {
    double scale = 1.0;
    if (warp.skinned) {
        // Differences span a quarter of the feature's size to each side, at least 1 unit, so the
        // result averages the mesh under the feature instead of following one small triangle. Size
        // 40 samples 10 units either way and divides by 20.
        const double hs = std::max(0.25 * size, 1.0);
        const QPointF dx = (mapGroupWarpPoint(warp, point + QPointF(hs, 0)) -
                            mapGroupWarpPoint(warp, point - QPointF(hs, 0))) /
                           (2.0 * hs);
        const QPointF dy = (mapGroupWarpPoint(warp, point + QPointF(0, hs)) -
                            mapGroupWarpPoint(warp, point - QPointF(0, hs))) /
                           (2.0 * hs);
        scale = std::sqrt(std::abs(dx.x() * dy.y() - dx.y() * dy.x()));
    } else if (warp.transformOnly) {
        scale = std::sqrt(std::abs(warp.preTransform.determinant()));
    } else {
        scale = groupWarpLocalFrame(warp, point).scale * warp.uniformScale;
    }
    if (warp.parent)
        scale *= groupWarpLocalScale(*warp.parent, mapGroupWarpPoint(warp, point), size);
    return scale;
}

namespace {

// A curve in a QPainterPath opens with a curve-to element followed by its data elements, so
// finding no curve-to proves that the path has only moves and lines.
bool onlyStraightElements(const QPainterPath& path) {
    for (int i = 0; i < path.elementCount(); ++i) {
        if (path.elementAt(i).isCurveTo())
            return false;
    }
    return true;
}

} // namespace

SpineSamples sampleWarpSpine(const QPainterPath& path, double& totalLength) {
    SpineSamples samples;
    totalLength = 0.0;
    if (path.isEmpty())
        return samples;
    std::vector<QPointF>& points = samples.points;
    if (onlyStraightElements(path)) {
        for (int i = 0; i < path.elementCount(); ++i)
            points.emplace_back(path.elementAt(i).x, path.elementAt(i).y);
    } else {
        // Paths shorter than 102 units get 24 steps, one of 600 gets 108, and from 1392 on the
        // count stays at 240.
        const int n = std::clamp(8 + int(std::floor(path.length() / 6.0)), 24, 240);
        for (int i = 0; i <= n; ++i)
            points.push_back(path.pointAtPercent(double(i) / n));
    }
    if (points.size() < 2) {
        points.clear();
        return samples;
    }
    // Parameters come from the chords between samples, not from the sample index, because equal
    // steps of the path's percentage need not be equally long.
    std::vector<double> cumulative(points.size(), 0.0);
    for (std::size_t i = 1; i < points.size(); ++i)
        cumulative[i] = cumulative[i - 1] + std::hypot(points[i].x() - points[i - 1].x(),
                                                       points[i].y() - points[i - 1].y());
    totalLength = cumulative.back();
    const std::size_t last = points.size() - 1;
    for (std::size_t i = 0; i <= last; ++i) {
        // The ends use their only neighbour, inner samples the chord between both neighbours. A
        // corner (0,0), (10,0), (10,10) therefore gets a diagonal tangent, which rounds the warp
        // over the bend.
        const QPointF d = i == 0      ? points[1] - points[0]
                          : i == last ? points[last] - points[last - 1]
                                      : points[i + 1] - points[i - 1];
        QPointF t = normalizedOrZero(d);
        // Coinciding neighbours give no direction; a fixed one keeps the tangents and normals at
        // unit length.
        if (std::abs(t.x()) <= 1e-12 && std::abs(t.y()) <= 1e-12)
            t = QPointF(0, 1);
        samples.tangents.push_back(t);
        // The same quarter turn as for sourceNormal in setUpSpineWarp. Both must agree, or the
        // drawing would come out mirrored across the spine.
        samples.normals.emplace_back(-t.y(), t.x());
        samples.parameters.push_back(totalLength <= 1e-6 ? cumulative[i]
                                                         : cumulative[i] / totalLength);
    }
    return samples;
}

namespace {

// Vectors too short to normalise come back as they are, so a null direction stays null, unlike in
// unitOrDefault.
QPointF unitOrKept(const QPointF& v, double limit) {
    const double length = std::hypot(v.x(), v.y());
    return length <= limit ? v : v / length;
}

QPointF unitOrDefault(const QPointF& v) {
    const double length = std::hypot(v.x(), v.y());
    return length <= 1e-9 ? QPointF(1, 0) : v / length;
}

// Rounding can push the percentage slightly out of range, and pointAtPercent accepts only 0 to 1.
QPointF pointAtLength(const QPainterPath& path, double length) {
    return path.pointAtPercent(std::clamp(path.percentAtLength(length), 0.0, 1.0));
}

} // namespace

void resamplePathEvenly(ResampledSpine& target, const QPainterPath& path, double length,
                        int count) {
    target = ResampledSpine();
    target.length = length;
    if (length <= 1e-9) {
        target.points.push_back(path.pointAtPercent(0.0));
        return;
    }
    count = std::max(count, 2);
    for (int i = 0; i <= count; ++i)
        target.points.push_back(pointAtLength(path, i * length / count));
    // End directions are chords over a short stretch: 0.2% of the length, at least 0.25 units, but
    // never more than 5%. Length 1000 uses 2, length 100 uses 0.25 and length 2 uses 0.1.
    const double b = std::min(std::max(0.002 * length, 0.25), 0.05 * length);
    target.startDirection = unitOrKept(pointAtLength(path, b) - pointAtLength(path, 0.0), 1e-9);
    target.endDirection = unitOrKept(
        pointAtLength(path, length) - pointAtLength(path, std::max(length - b, 0.0)), 1e-9);
}

void resamplePolylineAtParams(ResampledSpine& target, const std::vector<QPointF>& points,
                              const std::vector<double>& params, double length, int count) {
    target = ResampledSpine();
    target.length = length;
    const std::size_t n = points.size();
    if (n == 0)
        return;
    if (n == 1 || length <= 1e-9) {
        target.points.push_back(points.front());
        return;
    }
    // Points without a parameter count as evenly spaced, and the last one then gets 1.
    const auto param = [&params, n](std::size_t i) {
        if (i < params.size())
            return params[i];
        return i + 1 >= n ? 1.0 : double(i) / double(n - 1);
    };
    count = std::max(count, 2);
    std::size_t i = 0;
    for (int j = 0; j <= count; ++j) {
        const double t = double(j) / count;
        // t only grows, so i never has to go back and one pass serves all points. It stops at n -
        // 2, which keeps points[i + 1] valid.
        while (i + 1 < n - 1 && t >= param(i + 1))
            ++i;
        const double p0 = param(i);
        const double p1 = i + 1 >= n ? 1.0 : param(i + 1);
        if (std::abs(p1 - p0) < 1e-12) {
            target.points.push_back(points[i]);
            continue;
        }
        // With params 0, 0.25, 1 and t = 0.5 the second stretch is used at 0.25 / 0.75, a third of
        // the way. The clamp holds the end points when the params do not reach 0 or 1.
        const double f = std::clamp((t - p0) / (p1 - p0), 0.0, 1.0);
        target.points.push_back(points[i] + (points[i + 1] - points[i]) * f);
    }
    target.startDirection = unitOrDefault(points[1] - points[0]);
    target.endDirection = unitOrDefault(points[n - 1] - points[n - 2]);
}

bool setUpSpineWarp(GroupWarpData& warp, const QPainterPath& spine, const Segment& segment,
                    const Group& clip, double figureScale) {
    warp = GroupWarpData();
    if (spine.isEmpty())
        return false;
    double total = 0.0;
    SpineSamples samples = sampleWarpSpine(spine, total);
    if (samples.points.size() < 2 || total <= 1e-6)
        return false;
    // Both coordinates are scaled by the larger side, as if the clip sat in a centred square. In a
    // 200 by 100 clip the anchor (0.5, 0) becomes (0, -100).
    const double a = std::max(clip.width, clip.length);
    const QPointF start((segment.imageStart().x() - 0.5) * a, (segment.imageStart().y() - 0.5) * a);
    const QPointF end((segment.imageEnd().x() - 0.5) * a, (segment.imageEnd().y() - 0.5) * a);
    const QPointF d = end - start;
    const double g = std::hypot(d.x(), d.y());
    if (g <= 1e-6)
        return false;
    warp.active = true;
    warp.spinePoints = std::move(samples.points);
    warp.spineTangents = std::move(samples.tangents);
    warp.spineNormals = std::move(samples.normals);
    warp.spineParams = std::move(samples.parameters);
    warp.sourceOrigin = start;
    warp.sourceAxis = d / g;
    warp.sourceNormal = QPointF(-warp.sourceAxis.y(), warp.sourceAxis.x());
    warp.sourceLength = g;
    warp.spineLength = total;
    // Across distances grow as much as the axis is stretched: a spine of 300 on an axis of 150
    // with thickness 1.5 gives 3, and a figure scale of 2 brings that to 1.5.
    warp.acrossScale = total / g * segment.thickness;
    if (std::abs(figureScale - 1.0) > 1e-6 && figureScale != 0.0)
        warp.acrossScale /= figureScale;
    warp.uniformScale = warp.acrossScale;
    warp.flipAcross = segment.flippedH;
    warp.reverseAlong = segment.flippedV;
    warp.taperStart = segment.taperStart();
    warp.taperMiddle = segment.taperMiddle();
    warp.taperEnd = segment.taperEnd();
    return true;
}

bool setUpInkPlacementWarp(GroupWarpData& warp, const InkPlacement& placement,
                           const Segment& segment) {
    warp = GroupWarpData();
    if (!placement.usable())
        return false;
    // The samples go into a shared set, so copying the warp copies a pointer and not the lists.
    // The accessors prefer this set while it is present, and the inline lists stay empty.
    auto spine = std::make_shared<SpineSampleSet>();
    spine->points = placement.spine->points;
    spine->tangents = placement.spine->tangents;
    spine->normals = placement.spine->normals;
    spine->params = placement.spine->parameters;
    warp.active = true;
    warp.sharedSpine = std::move(spine);
    warp.sourceOrigin = placement.sourceRoot;
    warp.sourceAxis = placement.sourceTangent;
    warp.sourceNormal = placement.sourceNormal;
    warp.sourceLength = placement.sourceLength;
    warp.acrossScale = placement.thicknessFactor * placement.scale;
    warp.uniformScale = warp.acrossScale;
    warp.spineLength = placement.spineLength;
    warp.flipAcross = placement.flipAcross;
    warp.reverseAlong = placement.flipAlong;
    warp.taperStart = segment.taperStart();
    warp.taperMiddle = segment.taperMiddle();
    warp.taperEnd = segment.taperEnd();
    warp.startOffset = placement.spineStart;
    return true;
}

// Counting starts above 0, the serial of a default GroupWarpData, so a warp that never took a
// number stays distinguishable.
std::uint64_t nextGroupWarpSerial() {
    static std::uint64_t counter = 0;
    return ++counter;
}
