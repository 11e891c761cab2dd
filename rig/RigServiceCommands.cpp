// The bone commands: adding, moving, binding and deleting bones.
#include "core/Hub.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "rig/RigFigureEdits.h"
#include "rig/RigService.h"

#include <algorithm>
#include <cmath>

namespace {

// The result points into the host's own bone list, so it lasts only until that list grows, shrinks
// or is replaced. The empty check comes first so that a host without bones is not opened for
// editing.
SegmentSkinBone* boneOf(Segment& host, int id) {
    if (host.skinBones().empty())
        return nullptr;
    std::vector<SegmentSkinBone>& bones = host.editSkinBones();
    const auto it = std::find_if(bones.begin(), bones.end(), [id](const SegmentSkinBone& bone) {
        return bone.segmentId == id;
    });
    return it == bones.end() ? nullptr : &*it;
}

// Goes through all segments rather than one host, since more than one host may list the same bone.
void removeBones(Figure& figure, const std::set<int>& removed) {
    for (Segment& segment : figure.segments)
        if (!segment.skinBones().empty())
            std::erase_if(segment.editSkinBones(), [&removed](const SegmentSkinBone& bone) {
                return removed.contains(bone.segmentId);
            });
}

// Removes the segments and their bones; the host's rig goes with its last other bone.
void removeRigSegments(Figure& figure, int hostId, const std::set<int>& removed,
                       const Utilities* utilities) {
    // The host is fetched by id only after the removal, which can shift segments, and tested after
    // its bones are erased, so the test sees the final list.
    removeSegmentsKeepingChildren(figure, removed, utilities);
    removeBones(figure, removed);
    if (Segment* host = rigSegment(figure, hostId); host && !hostHasOtherBones(figure, *host))
        clearRig(*host);
}

} // namespace

// Looks at all keys because addBone puts the same id on several of them. With highest ids 4 on one
// key and 7 on another the result is 8; without a valid layer or any such figure it is 1.
int RigService::freeSegmentId(int figureId) const {
    int id = 1;
    if (!m_hub.isValidLayer(m_hub.currentLayer))
        return id;
    for (const auto& [key, frame] : m_hub.layers[std::size_t(m_hub.currentLayer)].frames)
        if (const Figure* figure = frame.findFigure(figureId))
            for (const Segment& segment : figure->segments)
                id = std::max(id, segment.id + 1);
    return id;
}

// Adds a zero-thickness segment to the rig target keys and a matching bone to the host's list,
// then selects it. Unlike bindSegmentAsBone, it opens no rig edit itself.
bool RigService::addBone(int fromSegmentId, QPointF worldPoint, bool fromStart) {
    Figure* figure = nullptr;
    Segment* host = nullptr;
    const Utilities* utilities = m_hub.utilities;
    if (!utilities || !targetOnCurrentKey(figure, host))
        return false;
    const SkinPictureSpace space = pictureSpaceOf(*host);
    const SkinSimilarity similarity = hostSimilarity(*figure, *host, space);
    const Segment* from = rigSegment(*figure, fromSegmentId);
    if (!similarity.valid || !from)
        return false;
    // Pulled from the start, the new bone becomes a sibling sharing that joint; pulled from the
    // end, it becomes a child.
    const int parent = fromStart ? from->parent : from->id;
    const int id = freeSegmentId(rigTargetFigureId);
    // Done before the list is copied, so the copy handed to propagateRig includes the host's own
    // bone.
    ensureOwnBone(*host);
    std::vector<SegmentSkinBone> bones = host->skinBones();
    // The host's picture ends serve as a fallback when the segment pulled from is not a listed
    // bone.
    QPointF pictureStart = fromStart ? host->imageStart() : host->imageEnd();
    if (const SegmentSkinBone* bone = boneOf(*host, fromSegmentId))
        pictureStart = fromStart ? bone->start : bone->end;
    const QPointF worldStart = fromStart ? rigBasePoint(*figure, *from, utilities)
                                         : utilities->segmentPosition(*figure, *from);
    Segment added;
    added.id = id;
    added.parent = parent;
    added.type = Segment::Line;
    added.thickness = 0.0;
    added.setColor(from->effectiveColor());
    // Segment vectors are in figure units, so the world distance is divided by the scale: at scale
    // 2, a pull from (10, 0) to (50, 0) gives (20, 0). The lower bound avoids dividing by zero.
    added.setVector((worldPoint - worldStart) / std::max(1e-6, std::abs(figure->scale)));
    added.updateAngleAndLength();
    const int figureId = rigTargetFigureId;
    const int hostId = rigTargetSegmentId;
    // Keys that lack the figure or the parent segment, or already use the id, are skipped, so the
    // segment is never added with a dangling parent or a duplicate id.
    for (const auto& [key, frame] : rigTargetKeyFrames()) {
        Figure* keyed = frame->findFigure(figureId);
        if (!keyed || (parent >= 0 && keyed->segmentIndex(parent) < 0) ||
            keyed->segmentIndex(id) >= 0)
            continue;
        keyed->segments.push_back(added);
        rebuild(*frame, figureId);
    }
    // Appending segments may have moved the figure's storage, so the earlier figure, host and from
    // pointers can no longer be relied on.
    if (!targetOnCurrentKey(figure, host))
        return false;
    // The end runs the mapping backwards, from the posed world through rest pose to picture space.
    bones.push_back({id, pictureStart,
                     skinLocalToPicture(similarity.posedToRest(worldPoint), space), true, 0.0});
    propagateRig(figureId, hostId, bones);
    if (targetOnCurrentKey(figure, host)) {
        placeBoneSegments(*figure, *host, space);
        rebuild(*currentKeyFrame(), figureId);
    }
    selectedBoneId = id;
    m_hub.selection().selectedSegment = id;
    rubberBand.shown = false;
    m_hub.redrawCanvasAndTimeline();
    return true;
}

// Moves either the figure's root or one bone's end, on the current key only. Asking for the root
// on a segment that has a parent moves that segment's end instead.
void RigService::moveBoneJoint(int segmentId, QPointF worldPoint, bool moveRoot) {
    Figure* figure = nullptr;
    Segment* host = nullptr;
    const Utilities* utilities = m_hub.utilities;
    if (!utilities || !targetOnCurrentKey(figure, host))
        return;
    ensureOwnBone(*host);
    const Segment* moved = rigSegment(*figure, segmentId);
    if (!moved)
        return;
    const SkinPictureSpace space = pictureSpaceOf(*host);
    if (moveRoot && moved->parent < 0) {
        // The move in figure units, taken before location is overwritten.
        const QPointF delta =
            (worldPoint - figure->location) / std::max(1e-6, std::abs(figure->scale));
        figure->location = worldPoint;
        // Parentless segments give up the distance the root gained, so their ends stay put. At
        // scale 1, moving the root from (0, 0) to (10, 0) turns a vector (100, 0) into (90, 0),
        // still ending at x = 100. Recorded picture origins take the same offset.
        for (Segment& segment : figure->segments) {
            if (segment.parent < 0 && !segment.polyfillPlaceholder) {
                segment.setVector(QPointF(segment.dx, segment.dy) - delta);
                segment.updateAngleAndLength();
            }
            if (segment.hasPicture)
                segment.editPicture().origin -= delta;
        }
        // Computed only after the location, vectors and origins have changed, so the new start is
        // mapped through the new pose.
        const SkinSimilarity similarity = hostSimilarity(*figure, *host, space);
        if (similarity.valid) {
            const QPointF start = skinLocalToPicture(similarity.posedToRest(worldPoint), space);
            // Parentless segments all begin at the root, so their bones share the new start.
            for (SegmentSkinBone& bone : host->editSkinBones())
                if (const Segment* segment = rigSegment(*figure, bone.segmentId);
                    segment && segment->parent < 0)
                    bone.start = start;
        }
    } else {
        // Taken before the segment is placed, so the point is mapped through the pose in which it
        // was dragged.
        const SkinSimilarity similarity = hostSimilarity(*figure, *host, space);
        SegmentSkinBone* bone = boneOf(*host, segmentId);
        if (!bone || !similarity.valid)
            return;
        const QPointF end = skinLocalToPicture(similarity.posedToRest(worldPoint), space);
        // Kept because the child bones below are compared with the joint's former place.
        const QPointF old = bone->end;
        bone->end = end;
        for (SegmentSkinBone& other : host->editSkinBones()) {
            const Segment* segment = rigSegment(*figure, other.segmentId);
            if (&other == bone || !segment || segment->parent != segmentId)
                continue;
            // Only children that were joined to the old end follow it. With an old end of (40,
            // 10), a child starting there moves along, while one starting at (40, 12) keeps its
            // start.
            if (std::abs(other.start.x() - old.x()) + std::abs(other.start.y() - old.y()) <= 0.001)
                other.start = end;
        }
        placeSegmentEnd(*figure, *rigSegment(*figure, segmentId), worldPoint, utilities);
        placeBoneSegments(*figure, *host, space);
    }
    // No propagateRig call is made here, so this method leaves the other rig target keys as they
    // were.
    rebuild(*currentKeyFrame(), rigTargetFigureId);
    m_hub.redrawCanvas();
}

// Has three outcomes: another picture or clip segment becomes the rig target, a bone already
// listed is selected and included again, and any other segment gets a new bone fitted to its
// present pose.
bool RigService::bindSegmentAsBone(int segmentId) {
    Figure* figure = nullptr;
    Segment* host = nullptr;
    const Utilities* utilities = m_hub.utilities;
    if (!utilities || !targetOnCurrentKey(figure, host))
        return false;
    const Segment* segment = rigSegment(*figure, segmentId);
    if (!segment)
        return false;
    if (segmentId != host->id && (segment->imageGroupId >= 0 || segment->segGroupId >= 0))
        return editBones(rigTargetFigureId, segmentId);
    selectedBoneId = segmentId;
    const SkinPictureSpace space = pictureSpaceOf(*host);
    if (SegmentSkinBone* bone = boneOf(*host, segmentId)) {
        // Only an excluded bone needs an edit; choosing one already included just selects it and
        // leaves no undo step.
        if (!bone->included) {
            beginRigEdit();
            bone->included = true;
            // A copy is passed because propagateRig may write the list of the very host it would
            // otherwise be reading from.
            propagateRig(rigTargetFigureId, rigTargetSegmentId, std::vector(host->skinBones()));
            if (targetOnCurrentKey(figure, host)) {
                placeBoneSegments(*figure, *host, space);
                rebuild(*currentKeyFrame(), rigTargetFigureId);
            }
            commitRigEdit();
        }
        m_hub.redrawCanvasAndTimeline();
        return true;
    }
    // Opened before ensureOwnBone, so a bone added there for the host belongs to the same edit.
    beginRigEdit();
    ensureOwnBone(*host);
    const SkinSimilarity similarity = hostSimilarity(*figure, *host, space);
    // These values remain if the similarity is invalid and no pose can be mapped.
    QPointF start = host->imageStart(), end = host->imageEnd();
    if (similarity.valid) {
        start = skinLocalToPicture(
            similarity.posedToRest(rigBasePoint(*figure, *segment, utilities)), space);
        end = skinLocalToPicture(
            similarity.posedToRest(utilities->segmentPosition(*figure, *segment)), space);
    }
    // Starting exactly at the parent bone's end joins the two in the picture, which is what
    // moveBoneJoint checks before moving a child's start along.
    if (const SegmentSkinBone* parentBone = boneOf(*host, segment->parent))
        start = parentBone->end;
    host->editSkinBones().push_back({segmentId, start, end, true, 0.0});
    propagateRig(rigTargetFigureId, rigTargetSegmentId, std::vector(host->skinBones()));
    if (targetOnCurrentKey(figure, host)) {
        placeBoneSegments(*figure, *host, space);
        rebuild(*currentKeyFrame(), rigTargetFigureId);
    }
    commitRigEdit();
    return true;
}

// Deletes the bone on the rig target keys, picks the next selected bone and brings an active bind
// pose snapshot into line with the smaller rig.
void RigService::deleteSelectedBone(bool withChildren) {
    Figure* figure = nullptr;
    Segment* host = nullptr;
    const Utilities* utilities = m_hub.utilities;
    if (selectedBoneId < 0 || !utilities || !targetOnCurrentKey(figure, host))
        return;
    ensureOwnBone(*host);
    const Segment* selected = rigSegment(*figure, selectedBoneId);
    if (!selected)
        return;
    std::set<int> rigIds;
    for (const SegmentSkinBone& bone : host->skinBones())
        rigIds.insert(bone.segmentId);
    const int hostId = host->id;
    std::set<int> removed;
    // The host and a parentless bone stay, but with withChildren their rig descendants can still
    // be deleted.
    if (selected->id != hostId && selected->parent >= 0)
        removed.insert(selected->id);
    if (withChildren) {
        std::set<int> below;
        collectDescendants(*figure, selected->id, below);
        // Descendants that are not bones of this rig are left out of the removal.
        for (int id : below)
            if (rigIds.contains(id) && id != hostId)
                removed.insert(id);
    }
    if (removed.empty()) {
        m_hub.showTransientStatus(tr("The image or clip host and root bone cannot be deleted."),
                                  4000);
        return;
    }
    // Found before any removal, while selected still points at a live segment. In a chain 1, 4, 5,
    // 6, deleting 5 selects 4; an ancestor that is not in the rig gives way to the host.
    int next = selected->parent;
    while (next >= 0 && removed.contains(next)) {
        const Segment* up = rigSegment(*figure, next);
        next = up ? up->parent : -1;
    }
    if (!rigIds.contains(next))
        next = hostId;
    // The figure in its real pose, when the rig is edited in bind pose on this key.
    std::optional<Figure> real;
    if (snapshot.active && snapshot.figureId == rigTargetFigureId && snapshot.hostId == hostId &&
        snapshot.key == m_hub.playback().currentKey && snapshot.layerIndex == m_hub.currentLayer) {
        // The real pose is restored on a copy of the frame, so the key itself stays in bind pose
        // while it is edited.
        Frame posed = *currentKeyFrame();
        restoreSnapshotPose(posed, snapshot);
        if (const Figure* found = posed.findFigure(rigTargetFigureId))
            real = *found;
    }
    beginRigEdit();
    for (const auto& [key, frame] : rigTargetKeyFrames()) {
        Figure* keyed = frame->findFigure(rigTargetFigureId);
        if (!keyed)
            continue;
        removeRigSegments(*keyed, hostId, removed, utilities);
        rebuild(*frame, rigTargetFigureId);
    }
    // The same removal is made on the real pose and its vectors replace the snapshot's, so a later
    // restore matches the remaining segments instead of the ones from before the deletion.
    if (real) {
        removeRigSegments(*real, hostId, removed, utilities);
        snapshot.vectors.clear();
        for (const Segment& segment : real->segments)
            snapshot.vectors.push_back({segment.id, segment.dx, segment.dy});
        const int realHost = real->segmentIndex(hostId);
        snapshot.boneIds = realHost < 0 ? std::vector<int>{}
                                        : rigBoneIds(*real, real->segments[std::size_t(realHost)]);
    }
    // The bone selection moves to the surviving ancestor, while the general segment selection
    // returns to the host.
    selectedBoneId = next;
    m_hub.selection().selectedSegment = hostId;
    commitRigEdit();
}
