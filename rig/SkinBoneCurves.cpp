// Bones bent into cubic guides so that a picture bends smoothly through joints.
#include "rig/SkinBones.h"

#include "geometry/SegmentGeometry.h"
#include "rig/SkinMath.h"

#include <algorithm>
#include <cmath>

using namespace SkinMath;

// Each input is reduced to unit length before summing, so a long vector pulls the mean no harder
// than a short one: (3, 0) and (0, 1) give the diagonal. Opposite directions cancel, and fallback
// is then the result.
QPointF meanDirection(const QPointF& a, const QPointF& b, const QPointF& fallback) {
    return unitOr(unitOr(a, fallback) + unitOr(b, fallback), fallback);
}

namespace {

// 0.2% of the posed length, so a bone 100 long allows a sideways offset of 0.2. The floor keeps
// the tolerance above zero for a collapsed bone.
double handleTolerance(const SkinBone& bone) {
    return std::max(1e-6, bone.posedLength) * 0.002;
}

// The offset test alone would pass a very short handle pointing anywhere, so the direction must
// also lie within about 2.6 degrees of the bone. A zero-length handle has no direction and counts
// as not straight.
bool startHandleStraight(const SkinBone& bone) {
    const QPointF handle = bone.control1 - bone.posedStart;
    return std::abs(dot(handle, bone.posedNormal)) <= handleTolerance(bone) &&
           dot(unitOr(handle, {0.0, 0.0}), bone.posedDirection) > 0.999;
}

// The sideways offset may be taken from posedStart although this handle belongs to the other end,
// because the chord itself has no component along posedNormal.
bool endHandleStraight(const SkinBone& bone) {
    const QPointF off = bone.control2 - bone.posedStart;
    const QPointF handle = bone.posedEnd - bone.control2;
    return std::abs(dot(off, bone.posedNormal)) <= handleTolerance(bone) &&
           dot(unitOr(handle, {0.0, 0.0}), bone.posedDirection) > 0.999;
}

// Only bones that pass this add a rest tangent in smoothJoint or have a handle turned there.
bool locked(const SkinBone& bone) {
    return bone.curvedChain && bone.customCurve && bone.customHandles;
}

// The segment's own vector, not restEnd - restStart: the stored bezier handles are mapped from it
// onto the rest chord or the posed chord.
QPointF restVectorOf(const SkinBone& bone) {
    return {bone.dx, bone.dy};
}

// The joint between b and its child c: both handles turn to one tangent, the
// posed mean turned as the rest handles are turned from the rest mean.
void smoothJoint(SkinBone& b, SkinBone& c) {
    const QPointF m = meanDirection(b.restDirection, c.restDirection, c.restDirection);
    QPointF tangent(0.0, 0.0);
    if (locked(b)) {
        const QPointF cp2 =
            mapSegmentControlPoint(b.restStart, b.restEnd, restVectorOf(b), b.bezierCp2);
        tangent += unitOr(b.restEnd - cp2, m);
    }
    if (locked(c)) {
        const QPointF cp1 =
            mapSegmentControlPoint(c.restStart, c.restEnd, restVectorOf(c), c.bezierCp1);
        tangent += unitOr(cp1 - c.restStart, m);
    }
    // Two rest tangents that cancel each other leave m, hence an angle of zero and the plain posed
    // mean.
    tangent = unitOr(tangent, m);
    // Signed angle from the rest mean to the rest tangent. If the tangent stands 10 degrees to one
    // side at rest, it stands 10 degrees to the same side of the posed mean.
    const double angle = std::atan2(cross(m, tangent), dot(m, tangent));
    const QPointF mean = meanDirection(b.posedDirection, c.posedDirection, c.posedDirection);
    const double cs = std::cos(angle), sn = std::sin(angle);
    const QPointF t =
        unitOr(QPointF(mean.x() * cs - mean.y() * sn, mean.x() * sn + mean.y() * cs), mean);
    // Only the direction changes; each handle keeps its length. control2 lies behind the joint and
    // control1 ahead of it, hence the opposite signs along t.
    if (locked(b))
        b.control2 = b.posedEnd - t * length(b.posedEnd - b.control2);
    if (locked(c))
        c.control1 = c.posedStart + t * length(c.control1 - c.posedStart);
}

} // namespace

// Needs current frames, so updateFrames must have run on the bones. Links come first, then stored
// handles, joint smoothing and finally the remaining handles with their samples; host bones are
// passed over throughout.
void curveBoneChains(std::vector<SkinBone>& bones) {
    const int n = int(bones.size());
    std::vector<int> parent(std::size_t(n), -1), child(std::size_t(n), -1);
    std::vector<int> children(std::size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        const SkinBone& bone = bones[std::size_t(i)];
        if (bone.host || bone.parentSegmentId < 0)
            continue;
        for (int j = 0; j < n; ++j) {
            if (!bones[std::size_t(j)].host &&
                bones[std::size_t(j)].segmentId == bone.parentSegmentId) {
                parent[std::size_t(i)] = j;
                break;
            }
        }
        const int p = parent[std::size_t(i)];
        if (p < 0)
            continue;
        // A joint is smoothed on the parent's side only when it has a single child. With three
        // children the entry goes i, -1, -1, so the parent ends along its own direction, while
        // each child still knows its parent.
        if (++children[std::size_t(p)] == 1)
            child[std::size_t(p)] = i;
        else
            child[std::size_t(p)] = -1;
    }
    // Stored handles must be on the posed chord before the joints are smoothed, since smoothJoint
    // reads their lengths.
    for (SkinBone& bone : bones) {
        if (bone.host || !bone.curvedChain || !bone.customCurve)
            continue;
        bone.control1 = mapSegmentControlPoint(bone.posedStart, bone.posedEnd, restVectorOf(bone),
                                               bone.bezierCp1);
        bone.control2 = mapSegmentControlPoint(bone.posedStart, bone.posedEnd, restVectorOf(bone),
                                               bone.bezierCp2);
    }
    // A joint writes at most the parent's control2 and the child's control1, so the order in which
    // joints are visited does not matter.
    for (int i = 0; i < n; ++i) {
        const int c = child[std::size_t(i)];
        if (bones[std::size_t(i)].host || c < 0)
            continue;
        SkinBone& b = bones[std::size_t(i)];
        SkinBone& cb = bones[std::size_t(c)];
        if ((b.curvedChain || cb.curvedChain) && (locked(b) || locked(cb)))
            smoothJoint(b, cb);
    }
    // Tangents read the neighbours' handles as they stand before this pass.
    const std::vector<SkinBone> before = bones;
    for (int i = 0; i < n; ++i) {
        SkinBone& bone = bones[std::size_t(i)];
        if (bone.host)
            continue;
        const double third = bone.posedLength / 3.0;
        // Handles at the thirds make the cubic equal to the chord: a bone 90 long has them at 30
        // and 60.
        if (!bone.curvedChain) {
            bone.control1 = bone.posedStart + bone.posedDirection * third;
            bone.control2 = bone.posedEnd - bone.posedDirection * third;
            bone.curved = false;
            bone.arcLength = 0.0;
            continue;
        }
        if (!bone.customCurve) {
            // A bent custom parent dictates the tangent at the joint; otherwise the mean of both
            // directions is used. The parent's end computes the same mean below, so two automatic
            // bones meet without a kink.
            QPointF s = bone.posedDirection;
            if (const int p = parent[std::size_t(i)]; p >= 0) {
                const SkinBone& pb = before[std::size_t(p)];
                if (pb.customCurve && !endHandleStraight(pb))
                    s = unitOr(pb.posedEnd - pb.control2, bone.posedDirection);
                else
                    s = meanDirection(pb.posedDirection, bone.posedDirection, bone.posedDirection);
            }
            QPointF e = bone.posedDirection;
            if (const int c = child[std::size_t(i)]; c >= 0) {
                const SkinBone& cb = before[std::size_t(c)];
                if (cb.customCurve && !startHandleStraight(cb))
                    e = unitOr(cb.control1 - cb.posedStart, bone.posedDirection);
                else
                    e = meanDirection(bone.posedDirection, cb.posedDirection, bone.posedDirection);
            }
            bone.control1 = bone.posedStart + s * third;
            bone.control2 = bone.posedEnd - e * third;
        }
        bone.buildCurve();
    }
}

// A straight bone returns early and leaves its samples untouched, so they may be read only while
// curved is set, as evaluate does.
void SkinBone::buildCurve() {
    if (startHandleStraight(*this) && endHandleStraight(*this)) {
        curved = false;
        return;
    }
    curved = true;
    samples[0] = posedStart;
    lengths[0] = 0.0;
    for (int i = 1; i < CurveSamples; ++i) {
        // Steps of 1/16 reach posedEnd exactly when CurveSamples is 17; evaluate takes the last
        // sample for the end of the bone.
        const double t = i * 0.0625, u = 1.0 - t;
        samples[std::size_t(i)] = u * u * u * posedStart + 3.0 * u * u * t * control1 +
                                  3.0 * u * t * t * control2 + t * t * t * posedEnd;
        // Running sum of chord lengths. It never decreases, which the binary search in evaluate
        // relies on.
        lengths[std::size_t(i)] = lengths[std::size_t(i - 1)] +
                                  length(samples[std::size_t(i)] - samples[std::size_t(i - 1)]);
    }
    arcLength = std::max(1e-6, lengths[CurveSamples - 1]);
    startTangent = unitOr(control1 - posedStart, posedDirection);
    endTangent = unitOr(posedEnd - control2, posedDirection);
    normals[0] = turned(startTangent);
    normals[CurveSamples - 1] = turned(endTangent);
    for (int i = 1; i < CurveSamples - 1; ++i)
        normals[std::size_t(i)] = turned(
            unitOr(samples[std::size_t(i + 1)] - samples[std::size_t(i - 1)], posedDirection));
}

// t is a fraction of the length along the bone, not the cubic's parameter, so equal steps of t
// cover equal distances. offset is a rest distance across the bone.
QPointF SkinBone::evaluate(double t, double offset) const {
    const double c = ratio > 1e-8 ? ratio : posedLength / std::max(1e-6, restLength);
    QPointF base, normal;
    if (curved && arcLength > 1e-6) {
        const double s = arcLength * t;
        // Beyond either end the curve goes on as a straight line along the end tangent: with
        // arcLength 200, t = -0.1 lies 20 before the start.
        if (t <= 0.0) {
            base = samples[0] + startTangent * s;
            normal = normals[0];
        } else if (t >= 1.0) {
            base = samples[CurveSamples - 1] + endTangent * (arcLength * (t - 1.0));
            normal = normals[CurveSamples - 1];
        } else {
            // Keeps lengths[lo] <= s < lengths[hi] until the two are neighbours. With lengths 0,
            // 10, 20 and s = 15 it stops at 10 and 20, giving u = 0.5.
            int lo = 0, hi = CurveSamples - 1;
            while (hi - lo > 1) {
                const int mid = (lo + hi) / 2;
                (lengths[std::size_t(mid)] <= s ? lo : hi) = mid;
            }
            const double span = lengths[std::size_t(hi)] - lengths[std::size_t(lo)];
            const double u = span <= 1e-8 ? 0.0 : (s - lengths[std::size_t(lo)]) / span;
            base = samples[std::size_t(lo)] * (1.0 - u) + samples[std::size_t(hi)] * u;
            // A blend of two unit normals is shorter than one, so it is normalised again;
            // otherwise the offset would shrink between samples.
            normal = unitOr(normals[std::size_t(lo)] * (1.0 - u) + normals[std::size_t(hi)] * u,
                            posedNormal);
        }
    } else {
        base = posedStart + posedDirection * (t * posedLength);
        normal = posedNormal;
    }
    return base + normal * (offset * c);
}

// Works on a copy. posedToRest already takes out the host's scale, so ratio becomes 1, and the
// curves are rebuilt because the copied handles and samples still lie in posed space.
std::vector<SkinBone> bonesInHostRestFrame(const std::vector<SkinBone>& bones,
                                           const SkinSimilarity& host) {
    std::vector<SkinBone> local = bones;
    for (SkinBone& bone : local) {
        if (bone.host)
            continue;
        bone.posedStart = host.posedToRest(bone.posedStart);
        bone.posedEnd = host.posedToRest(bone.posedEnd);
        bone.ratio = 1.0;
        bone.updateFrames();
    }
    curveBoneChains(local);
    return local;
}
