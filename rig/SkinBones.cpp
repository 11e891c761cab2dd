/*
 * Builds the bones that bend a picture, pairing for each included skin entry a rest line in the
 * picture's local space with a posed line from the figure. computeSkinBonePoses drives this: it
 * sets the frames, then the radii, then the curves, and appends the host's own line last. That
 * host line yields the similarity that carries points between rest and pose, and when it is
 * unusable the mesh stays at rest. The remaining functions decide whether bending is needed,
 * compare skins and return handles in segment terms.
 */
#include "rig/SkinBones.h"

#include "geometry/SegmentGeometry.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"
#include "rig/CachedMesh.h"
#include "rig/SkinMath.h"

#include <algorithm>
#include <cmath>

using namespace SkinMath;

// Centred space puts the origin at the picture's middle and uses one size for both axes: with size
// 200, (0.75, 0.5) becomes (50, 0). Otherwise the origin is the picture's zero corner and each
// axis has its own extent.
QPointF skinPictureToLocal(const QPointF& p, const SkinPictureSpace& space) {
    if (space.centred) {
        const double s = std::max(1e-6, space.size);
        return {(p.x() - 0.5) * s, (p.y() - 0.5) * s};
    }
    return {p.x() * space.width, p.y() * space.height};
}

// Inverse of skinPictureToLocal as long as the extents exceed 1e-6; the floors prevent division by
// zero.
QPointF skinLocalToPicture(const QPointF& p, const SkinPictureSpace& space) {
    if (space.centred) {
        const double s = std::max(1e-6, space.size);
        return {p.x() / s + 0.5, p.y() / s + 0.5};
    }
    return {p.x() / std::max(1e-6, space.width), p.y() / std::max(1e-6, space.height)};
}

// Must run after any change of an end point. Rest comes first because a collapsed posed line
// borrows the rest direction, and a collapsed rest line takes the x axis, so there is always a
// usable frame.
void SkinBone::updateFrames() {
    const QPointF rest = restEnd - restStart;
    restLength = length(rest);
    restDirection = unitOr(rest, {1.0, 0.0});
    restNormal = turned(restDirection);
    const QPointF posed = posedEnd - posedStart;
    posedLength = length(posed);
    posedDirection = unitOr(posed, restDirection);
    posedNormal = turned(posedDirection);
}

// A host too short at rest or in pose makes the similarity invalid. The lengths are still floored,
// which keeps scale finite and above zero.
SkinSimilarity::SkinSimilarity(const SkinBone& host) {
    valid = host.restLength > 1e-4 && host.posedLength > 1e-4;
    restStart = host.restStart;
    restDirection = host.restDirection;
    restNormal = host.restNormal;
    posedStart = host.posedStart;
    posedDirection = host.posedDirection;
    posedNormal = host.posedNormal;
    restLength = std::max(1e-6, host.restLength);
    posedLength = std::max(1e-6, host.posedLength);
    scale = posedLength / restLength;
}

// Splits the point into parts along and across the posed host, then lays them out on the rest
// host. At scale 2, a point 10 along the posed line lands 5 along the rest line.
QPointF SkinSimilarity::posedToRest(const QPointF& p) const {
    if (!valid)
        return p;
    const QPointF d = p - posedStart;
    return restStart + restDirection * (dot(d, posedDirection) / scale) +
           restNormal * (dot(d, posedNormal) / scale);
}

// Inverse of posedToRest. An invalid similarity returns the point unchanged in both directions, so
// the pair stays consistent.
QPointF SkinSimilarity::restToPosed(const QPointF& p) const {
    if (!valid)
        return p;
    const QPointF d = p - restStart;
    return posedStart + posedDirection * (dot(d, restDirection) * scale) +
           posedNormal * (dot(d, restNormal) * scale);
}

// Searches from the back, where computeSkinBonePoses puts the host. The pointer refers into the
// vector and lasts only until that is resized or destroyed.
const SkinBone* findHostBone(const std::vector<SkinBone>& bones) {
    for (auto it = bones.rbegin(); it != bones.rend(); ++it) {
        if (it->host)
            return &*it;
    }
    return nullptr;
}

// With an invalid similarity, output already holds the finished rest points, mirrored if hostFrame
// is given. With a valid one it is merely resized, and the caller has to fill it.
SkinSimilarity hostSimilarityOrRest(const std::vector<SkinBone>& bones, const CachedMesh& mesh,
                                    const SkinBone* hostFrame, bool flipH, bool flipV,
                                    std::vector<QPointF>& output) {
    output.resize(mesh.points.size());
    if (output.empty())
        return SkinSimilarity();
    const SkinBone* host = findHostBone(bones);
    const SkinSimilarity similarity = host ? SkinSimilarity(*host) : SkinSimilarity();
    if (!similarity.valid) {
        for (std::size_t i = 0; i < output.size(); ++i)
            output[i] = hostFrame ? mirrorInBoneFrame(mesh.points[i], *hostFrame, flipH, flipV)
                                  : mesh.points[i];
    }
    return similarity;
}

namespace {

// Sum of the x and y differences in picture coordinates, so 0.001 is a thousandth of the picture's
// extent.
bool movedOff(const QPointF& a, const QPointF& b) {
    return std::abs(a.x() - b.x()) + std::abs(a.y() - b.y()) > 0.001;
}

QPointF basePoint(const Figure& figure, const Segment& segment, const Utilities& utilities) {
    return segmentBasePoint(figure, segment, &utilities);
}

} // namespace

// A bone of another segment is reason enough to deform. The segment's own bone counts only once it
// has left the picture's line, since until then it would bend nothing.
bool needsSkinDeform(const Segment& segment) {
    int counted = 0;
    bool other = false;
    bool ownMoved = false;
    for (const SegmentSkinBone& bone : segment.skinBones()) {
        if (!bone.included || bone.segmentId < 0)
            continue;
        ++counted;
        if (bone.segmentId != segment.id)
            other = true;
        else
            ownMoved = movedOff(bone.start, segment.imageStart()) ||
                       movedOff(bone.end, segment.imageEnd());
    }
    return counted >= 1 && (other || ownMoved);
}

// Compares ids in order, so the same bones listed differently count as a difference, while moved
// ends or changed strengths do not. Segments in neither kind of group, or without a twin in b, are
// passed over.
bool skinBonesDiffer(const Figure& a, const Figure& b) {
    const auto ids = [](const Segment& segment) {
        std::vector<int> out;
        for (const SegmentSkinBone& bone : segment.skinBones())
            out.push_back(bone.segmentId);
        return out;
    };
    for (const Segment& segment : a.segments) {
        if (segment.imageGroupId == -1 && segment.segGroupId == -1)
            continue;
        const int twin = b.segmentIndex(segment.id);
        if (twin < 0)
            continue;
        const Segment& other = b.segments[std::size_t(twin)];
        if (segment.skinBones().empty() && other.skinBones().empty())
            continue;
        if (ids(segment) != ids(other))
            return true;
    }
    return false;
}

// out is cleared first, so false always leaves it empty. True means at least one bone besides the
// host; the host itself may be absent.
bool computeSkinBonePoses(const Figure& figure, const Segment& host, const SkinPictureSpace& space,
                          const Utilities* utilities, std::vector<SkinBone>& out) {
    out.clear();
    if (!utilities || host.skinBones().empty() || !needsSkinDeform(host))
        return false;
    SkinBone hostBone;
    hostBone.segmentId = host.id;
    hostBone.host = true;
    hostBone.restStart = skinPictureToLocal(host.imageStart(), space);
    hostBone.restEnd = skinPictureToLocal(host.imageEnd(), space);
    const QPointF base = basePoint(figure, host, *utilities);
    if (host.hasPicture) {
        const double s = figure.scale;
        hostBone.posedStart = base + s * host.picture().origin;
        hostBone.posedEnd = hostBone.posedStart + s * host.picture().vector;
    } else {
        hostBone.posedStart = base;
        hostBone.posedEnd = utilities->segmentPosition(figure, host);
    }
    hostBone.updateFrames();
    const bool hostSized = hostBone.restLength > 1e-4 && hostBone.posedLength > 1e-4;
    // Size of the posed picture relative to rest: a host 200 long at rest and 100 posed gives 0.5.
    // Without a usable host length it is 1.
    const double ratio =
        hostSized ? std::max(1e-6, hostBone.posedLength) / std::max(1e-6, hostBone.restLength)
                  : 1.0;
    for (const SegmentSkinBone& def : host.skinBones()) {
        if (!def.included || def.segmentId < 0)
            continue;
        const int index = figure.segmentIndex(def.segmentId);
        if (index < 0)
            continue;
        const Segment& segment = figure.segments[std::size_t(index)];
        SkinBone bone;
        bone.segmentId = def.segmentId;
        bone.restStart = skinPictureToLocal(def.start, space);
        bone.restEnd = skinPictureToLocal(def.end, space);
        bone.posedStart = basePoint(figure, segment, *utilities);
        bone.posedEnd = utilities->segmentPosition(figure, segment);
        bone.updateFrames();
        // Bones without real length have no direction of their own, and dividing by their length
        // would blow up.
        if (bone.restLength <= 1e-4 || bone.posedLength <= 1e-4)
            continue;
        // Zero or less asks for an automatic radius, which assignAutoBoneRadii fills in below.
        bone.radius = def.strength;
        // Divided by ratio to bring the posed thickness back into rest units, where radii are
        // measured: thickness 10 at figure scale 1 and ratio 0.5 becomes 20.
        bone.thickness =
            std::abs(figure.scale) * std::max(1.0, segment.thickness) / std::max(1e-6, ratio);
        bone.parentSegmentId = segment.parent;
        bone.segmentIndex = index;
        bone.curvedChain = host.curvedChain;
        bone.flexiSolver = host.flexiSolver;
        bone.customCurve = segment.curveGeometry == 2;
        bone.customHandles = segment.bezierHandleMode == 2;
        bone.bezierCp1 = segment.bezierHandles().cp1;
        bone.bezierCp2 = segment.bezierHandles().cp2;
        bone.dx = segment.dx;
        bone.dy = segment.dy;
        out.push_back(bone);
    }
    if (out.empty())
        return false;
    // All bones share the host's ratio, so a bone that stretches in the pose does not widen the
    // picture around it.
    for (SkinBone& bone : out)
        bone.ratio = ratio;
    assignAutoBoneRadii(out);
    curveBoneChains(out);
    hostBone.flexiSolver = host.flexiSolver;
    hostBone.ratio = ratio;
    // A host without usable length is left out, so findHostBone returns null for this list.
    if (hostSized)
        out.push_back(hostBone);
    return true;
}

// The clamp holds the nearest point between the ends: for (13, 4) and a segment from (0, 0) to
// (10, 0), t is 1 and the distance 5. A segment of no length is treated as the point a.
double pointSegmentDistance(const QPointF& p, const QPointF& a, const QPointF& b) {
    const QPointF d = b - a;
    const double c = dot(d, d);
    const double t = c > 1e-12 ? std::clamp(dot(p - a, d) / c, 0.0, 1.0) : 0.0;
    return length(p - (a + t * d));
}

namespace {

// For lines that do not cross, the shortest distance always touches an end of one of them, so four
// end tests are enough.
double boneDistance(const SkinBone& a, const SkinBone& b) {
    return std::min({pointSegmentDistance(a.restStart, b.restStart, b.restEnd),
                     pointSegmentDistance(a.restEnd, b.restStart, b.restEnd),
                     pointSegmentDistance(b.restStart, a.restStart, a.restEnd),
                     pointSegmentDistance(b.restEnd, a.restStart, a.restEnd)});
}

// Ends up to 1.5 local units apart count as one joint. Such neighbours must not limit the radius,
// as their gap near zero would force it down to the minimum.
bool shareJoint(const SkinBone& a, const SkinBone& b) {
    for (const QPointF& p : {a.restStart, a.restEnd})
        for (const QPointF& q : {b.restStart, b.restEnd})
            if (length(p - q) <= 1.5)
                return true;
    return false;
}

// point in the frame of the chord start -> end, scaled to the segment's length.
QPointF chordLocalPoint(const QPointF& start, const QPointF& end, const QPointF& segmentVector,
                        const QPointF& point) {
    // With a segment vector 100 long and a chord of 200, scale is 2, and a point 50 along and 20
    // across the chord becomes (25, 10). If either length is near zero, the result is a third of
    // the way along the segment.
    const double a = std::hypot(segmentVector.x(), segmentVector.y());
    const QPointF chord = end - start;
    const double d = std::hypot(chord.x(), chord.y());
    if (a <= 1e-8 || d <= 1e-8)
        return {a / 3.0, 0.0};
    const QPointF u = chord / d;
    const QPointF q = point - start;
    const double scale = d / a;
    return {(q.x() * u.x() + q.y() * u.y()) / scale, (-q.x() * u.y() + q.y() * u.x()) / scale};
}

} // namespace

// Radii already set are kept. The others depend only on rest lines and thickness, never on other
// radii, so the order of bones does not matter.
void assignAutoBoneRadii(std::vector<SkinBone>& bones) {
    for (SkinBone& bone : bones) {
        if (bone.host || bone.radius > 0.0)
            continue;
        // Negative means no separate neighbour was found, which leaves the radius uncapped; zero
        // is a genuine distance.
        double gap = -1.0;
        for (const SkinBone& other : bones) {
            if (&other == &bone || other.host || other.segmentId == bone.segmentId ||
                shareJoint(bone, other))
                continue;
            const double d = boneDistance(bone, other);
            if (gap < 0.0 || d < gap)
                gap = d;
        }
        const double base = std::max(12.0, 0.18 * bone.restLength);
        double candidate = std::max(base, 2.5 * bone.thickness);
        // Stops short of the nearest separate bone. Length 100 and thickness 10 give 25; a gap of
        // 20 cuts that to 17, and a gap of 10 to the minimum of 12.
        if (gap >= 0.0)
            candidate = std::min(candidate, std::max(12.0, 0.85 * gap));
        bone.radius = std::max(12.0, candidate);
    }
}

// flipV mirrors along the bone and swaps its ends, so on a bone 100 long u = 30 becomes 70. flipH
// mirrors across the bone's line.
QPointF mirrorInBoneFrame(const QPointF& p, const SkinBone& bone, bool flipH, bool flipV) {
    if (!flipH && !flipV)
        return p;
    const QPointF d = p - bone.restStart;
    double u = dot(d, bone.restDirection);
    double v = dot(d, bone.restNormal);
    if (flipV)
        u = bone.restLength - u;
    if (flipH)
        v = -v;
    return bone.restStart + u * bone.restDirection + v * bone.restNormal;
}

// Keyed by segment id. A segment that serves several skins keeps the handles from the last skinned
// segment in figure order.
std::map<int, std::pair<QPointF, QPointF>> skinBoneHandles(const Figure& figure) {
    std::map<int, std::pair<QPointF, QPointF>> handles;
    for (const Segment& skinned : figure.segments) {
        if (skinned.skinBones().empty() || !needsSkinDeform(skinned))
            continue;
        std::vector<SkinBone> poses;
        if (!computeSkinBonePoses(figure, skinned, SkinPictureSpace{false, 1024.0, 1024.0, 1.0},
                                  &Utilities::instance(), poses))
            continue;
        for (const SkinBone& pose : poses) {
            // The host's entry is the picture's line, not a bone, and would otherwise overwrite
            // the handles stored for that same segment id.
            const int index =
                pose.host || pose.segmentId < 0 ? -1 : figure.segmentIndex(pose.segmentId);
            if (index < 0)
                continue;
            const Segment* bone = &figure.segments[std::size_t(index)];
            const QPointF vector(bone->dx, bone->dy);
            // Custom curves return their stored handles unchanged. Computed ones are taken from
            // the posed chord back to the segment's own vector, so both kinds are in the same
            // frame.
            handles[pose.segmentId] =
                bone->curveGeometry == 2
                    ? std::pair(bone->bezierHandles().cp1, bone->bezierHandles().cp2)
                    : std::pair(
                          chordLocalPoint(pose.posedStart, pose.posedEnd, vector, pose.control1),
                          chordLocalPoint(pose.posedStart, pose.posedEnd, vector, pose.control2));
        }
    }
    return handles;
}
