/*
 * Edits the rig of a single figure in place: the host's own bone, its settings, and the bone
 * segments around it. A segment stores its vector relative to its parent's end and unscaled, so
 * code that places or rehangs one subtracts the base point and divides by the figure's scale. Each
 * change of a segment's vector is followed by updateAngleAndLength(), which keeps the derived
 * values in step. Segments are linked by id, not by index, and an id may name a segment the figure
 * does not have.
 */
#include "rig/RigFigureEdits.h"

#include "geometry/Utilities.h"
#include "model/Figure.h"

#include <algorithm>
#include <cmath>
#include <map>

bool isPictureHost(const Segment& segment) {
    return segment.imageGroupId >= 0 || segment.segGroupId >= 0;
}

// The pointer leads into the figure's segment vector, so adding or erasing segments can invalidate
// it.
Segment* rigSegment(Figure& figure, int id) {
    const int index = figure.segmentIndex(id);
    return index < 0 ? nullptr : &figure.segments[std::size_t(index)];
}

// Calling this again changes nothing: an existing picture record and an own bone already in the
// list are both kept.
void ensureOwnBone(Segment& host) {
    if (!host.hasPicture) {
        host.editPicture().vector = QPointF(host.dx, host.dy);
        host.hasPicture = true;
    }
    const bool present =
        std::any_of(host.skinBones().begin(), host.skinBones().end(),
                    [&host](const SegmentSkinBone& bone) { return bone.segmentId == host.id; });
    if (!present) {
        std::vector<SegmentSkinBone>& bones = host.editSkinBones();
        bones.insert(bones.begin(),
                     SegmentSkinBone{host.id, host.imageStart(), host.imageEnd(), true, 0.0});
    }
}

void clearRig(Segment& host) {
    // The vector has to be taken back before the picture record is zeroed below. A host without a
    // record keeps its current vector.
    if (host.hasPicture) {
        host.setVector(host.picture().vector);
        host.updateAngleAndLength();
    }
    host.editSkinBones().clear();
    host.hasPicture = false;
    host.editPicture().vector = QPointF();
    host.editPicture().origin = QPointF();
    host.editRigidity().clear();
    host.curvedChain = false;
    host.flexiSolver = false;
}

void copyRigSettings(Segment& target, const Segment& source) {
    target.curvedChain = source.curvedChain;
    target.flexiSolver = source.flexiSolver;
    // The mesh edge is brought into 10 to 32 on the way: 50 arrives as 32, 5 as 10.
    target.setMeshEdge(std::clamp(source.meshEdge(), 10.0, 32.0));
    target.setRigidity(source.rigidity());
}

bool hostHasOtherBones(const Figure& figure, const Segment& host) {
    return std::any_of(host.skinBones().begin(), host.skinBones().end(),
                       [&](const SegmentSkinBone& bone) {
                           return bone.segmentId != host.id && bone.segmentId != host.parent &&
                                  figure.segmentIndex(bone.segmentId) >= 0;
                       });
}

// Unlike hostHasOtherBones(), this counts the parent, and the host even when its list lacks it. A
// host 4 listing just itself and its parent 2 gives {2, 4} here but false there.
std::vector<int> rigBoneIds(const Figure& figure, const Segment& host) {
    std::vector<int> ids{host.id};
    for (const SegmentSkinBone& bone : host.skinBones())
        if (bone.segmentId != host.id && figure.segmentIndex(bone.segmentId) >= 0)
            ids.push_back(bone.segmentId);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

std::vector<int> sortedBoneIds(const Segment& host) {
    std::vector<int> ids;
    for (const SegmentSkinBone& bone : host.skinBones())
        ids.push_back(bone.segmentId);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// List order does not matter, but repeats do: {3, 3, 5} differs from {3, 5}. Segments found in one
// figure only are passed over.
bool rigBoneListsDiffer(const Figure& a, const Figure& b) {
    for (const Segment& host : a.segments) {
        const int twin = b.segmentIndex(host.id);
        if (twin < 0)
            continue;
        const Segment& partner = b.segments[std::size_t(twin)];
        if (host.skinBones().empty() && partner.skinBones().empty())
            continue;
        if (sortedBoneIds(host) != sortedBoneIds(partner))
            return true;
    }
    return false;
}

QPointF rigBasePoint(const Figure& figure, const Segment& segment, const Utilities* utilities) {
    if (!utilities || segment.parent < 0)
        return figure.location;
    const int parent = figure.segmentIndex(segment.parent);
    return parent < 0 ? figure.location
                      : utilities->segmentPosition(figure, figure.segments[std::size_t(parent)]);
}

void placeSegmentEnd(Figure& figure, Segment& segment, const QPointF& point,
                     const Utilities* utilities) {
    const QPointF base = rigBasePoint(figure, segment, utilities);
    // With the base at (10, 10), the point at (30, 10) and a scale of 2, the vector becomes (10,
    // 0). The lower bound avoids dividing by zero.
    segment.setVector((point - base) / std::max(1e-6, std::abs(figure.scale)));
    segment.updateAngleAndLength();
}

// The set also serves as the visited list, which ends the recursion on a parent cycle. Ids already
// in it on entry are skipped together with what hangs below them.
void collectDescendants(const Figure& figure, int id, std::set<int>& out) {
    for (const Segment& segment : figure.segments) {
        if (segment.parent != id || out.contains(segment.id))
            continue;
        out.insert(segment.id);
        collectDescendants(figure, segment.id, out);
    }
}

void removeSegmentsKeepingChildren(Figure& figure, const std::set<int>& removed,
                                   const Utilities* utilities) {
    if (removed.empty() || !utilities)
        return;
    // World ends are recorded before anything moves, because they depend on the parent links and
    // vectors changed below.
    std::map<int, QPointF> worldEnds;
    for (const Segment& segment : figure.segments)
        worldEnds[segment.id] = utilities->segmentPosition(figure, segment);
    const double scale = std::max(1e-6, std::abs(figure.scale));
    for (Segment& segment : figure.segments) {
        if (removed.contains(segment.id))
            continue;
        int parent = segment.parent;
        // Guarded against parent cycles in a damaged figure.
        for (std::size_t steps = 0; parent >= 0 && removed.contains(parent); ++steps) {
            const int index = figure.segmentIndex(parent);
            parent = index < 0 || steps > figure.segments.size()
                         ? -1
                         : figure.segments[std::size_t(index)].parent;
        }
        // A segment whose parent stays needs no new vector, since that parent keeps its world end.
        if (parent == segment.parent)
            continue;
        const QPointF base = parent < 0 ? figure.location : worldEnds[parent];
        segment.parent = parent;
        // With scale 1 and a chain 1, 2, 3 ending at (10, 0), (20, 0) and (20, 10), removing 2
        // hangs 3 on 1 with the vector (10, 10), so its end stays put.
        segment.setVector((worldEnds[segment.id] - base) / scale);
        segment.updateAngleAndLength();
    }
    // Erased last, as the climb above still reads the parent links of removed segments.
    std::erase_if(figure.segments,
                  [&removed](const Segment& segment) { return removed.contains(segment.id); });
}
