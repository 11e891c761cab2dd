// Applying a rig to other keys: copying bones and their segments.
#include "core/Hub.h"
#include "core/SceneNotices.h"
#include "core/ToolService.h"
#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "rig/RigFigureEdits.h"
#include "rig/RigService.h"

#include <algorithm>

namespace {

// A bone counts as listed by its segment id alone, so one whose included flag is off is still
// found.
bool listsBone(const Segment& host, int id) {
    return std::any_of(host.skinBones().begin(), host.skinBones().end(),
                       [id](const SegmentSkinBone& bone) { return bone.segmentId == id; });
}

// A segment that only stands for a bone: no limb, strokes, picture or clip of its own.
bool isPureBoneSegment(const Segment& segment) {
    // The exact comparison with 0.0 works because addBone writes that literal thickness; a
    // negative group id stands for no picture or clip.
    return segment.thickness == 0.0 && segment.drawingStrokes.empty() && segment.imageGroupId < 0 &&
           segment.segGroupId < 0;
}

// The host whose rig the apply commands copy, from the selection.
int selectedHost(const Figure& figure, int selectedSegment) {
    // The selected segment itself wins if it is a picture host, then the first host that lists it
    // as a bone. With -1, nothing selected, the first host that has bones is taken.
    const int index = figure.segmentIndex(selectedSegment);
    if (index >= 0 && isPictureHost(figure.segments[std::size_t(index)]))
        return selectedSegment;
    for (const Segment& segment : figure.segments)
        if (isPictureHost(segment) && listsBone(segment, selectedSegment))
            return segment.id;
    if (selectedSegment == -1)
        for (const Segment& segment : figure.segments)
            if (isPictureHost(segment) && !segment.skinBones().empty())
                return segment.id;
    // A selected segment that is neither a host nor a bone ends here even if the figure has a rig,
    // and applyRig then asks for a selection.
    return -1;
}

} // namespace

// Copies one host's rig from the current key to the same figure on other keys of the layer and
// records all of them as one undo step.
void RigService::applyRig(int type) {
    Frame* current = currentKeyFrame();
    // An open pending edit blocks the command, so the frames recorded here cannot overlap with
    // that edit.
    if (!m_hub.isValidLayer(m_hub.currentLayer) || !m_hub.utilities || pending.open || !current)
        return;
    int figureId = -1;
    int hostId = -1;
    // With the bone tool active its target takes precedence over the selection; otherwise the
    // first selected figure is used.
    if (m_hub.tools().activeTool == ToolId::Bind && rigTargetFigureId >= 0 &&
        rigTargetSegmentId >= 0) {
        figureId = rigTargetFigureId;
        hostId = rigTargetSegmentId;
    } else if (!m_hub.selection().selectedFigureIds.empty()) {
        figureId = m_hub.selection().selectedFigureIds.front();
        if (const Figure* figure = current->findFigure(figureId))
            hostId = selectedHost(*figure, m_hub.selection().selectedSegment);
    }
    const Figure* found = current->findFigure(figureId);
    if (!found || hostId < 0 || found->segmentIndex(hostId) < 0) {
        m_hub.showTransientStatus(tr("Select an image or clip to apply its rig."), 4000);
        return;
    }
    // Copied by value, so the rig being applied stays fixed while frames of the layer change
    // below.
    const Figure source = *found;
    const int currentKey = m_hub.playback().currentKey;
    const std::vector<int>& selected = m_hub.selection().selectedFrames;
    std::vector<int> keys;
    Layer& layer = m_hub.layers[std::size_t(m_hub.currentLayer)];
    for (const auto& [key, frame] : layer.frames) {
        if (key == currentKey || !frame.findFigure(figureId))
            continue;
        // With current key 5, figure keys 1, 5, 9 and 12 and frames 1 and 5 selected, type 0 gives
        // key 1, type 1 gives 1, 9 and 12, and type 2 gives 9 and 12.
        if ((type == 0 && std::find(selected.begin(), selected.end(), key) != selected.end()) ||
            type == 1 || (type == 2 && key > currentKey))
            keys.push_back(key);
    }
    if (keys.empty()) {
        m_hub.showTransientStatus(type == 0 ? tr("Select other frames to apply the rig to.")
                                            : tr("No other frames have this image or clip."),
                                  4000);
        return;
    }
    std::vector<Frame> before, after;
    // The three lists run in parallel: entry i of before and after belongs to keys[i]. The after
    // copy is taken once the figure is rebuilt, so redo needs no rebuilt geometry from elsewhere.
    for (int key : keys) {
        Frame& frame = layer.frames.at(key);
        before.push_back(frame);
        copyRig(*frame.findFigure(figureId), source, hostId);
        m_hub.buildFigure(frame, m_hub.currentLayer, figureId, false);
        after.push_back(frame);
        m_hub.updateThumbnail(key);
    }
    // Read now because keys is moved into the undo step on the next statement.
    const int count = int(keys.size());
    Undo::instance()->addFramesWithState(std::move(keys), std::move(before), std::move(after),
                                         m_hub.currentLayer, -1, QPointF(), QPointF());
    m_hub.showTransientStatus(tr("Applied the rig to %n frame(s).", nullptr, count), 4000);
    m_hub.markModified(layerFramesChange(m_hub.currentLayer));
    m_hub.redrawCanvasAndTimeline();
}

// Makes the target host's rig match the source's: shared bones take the source's entries, bones
// the source lacks go, missing ones are added and the settings are copied last. For source bones
// 1, 4, 5 and target bones 1, 4, 7, kept is 1, 4; bone 7 leaves the list and bone 5 is added by
// copyMissingBoneSegments.
void RigService::copyRig(Figure& target, const Figure& source, int hostId) const {
    const int sourceIndex = source.segmentIndex(hostId);
    const int targetIndex = target.segmentIndex(hostId);
    if (sourceIndex < 0 || targetIndex < 0)
        return;
    const Segment& from = source.segments[std::size_t(sourceIndex)];
    Segment& to = target.segments[std::size_t(targetIndex)];
    std::vector<SegmentSkinBone> kept;
    for (const SegmentSkinBone& bone : from.skinBones())
        if (listsBone(to, bone.segmentId))
            kept.push_back(bone);
    // Only pure bone segments go: a drawn limb bound as a bone keeps its drawing.
    std::set<int> removed;
    // A segment is removed only if it is not the host, the source neither lists it as a bone nor
    // has it as a segment, and it carries nothing of its own. Otherwise it merely stops being a
    // bone.
    for (const SegmentSkinBone& bone : to.skinBones()) {
        const int index = target.segmentIndex(bone.segmentId);
        if (bone.segmentId != hostId && !listsBone(from, bone.segmentId) &&
            source.segmentIndex(bone.segmentId) < 0 && index >= 0 &&
            isPureBoneSegment(target.segments[std::size_t(index)]))
            removed.insert(bone.segmentId);
    }
    // The bones are set before the removal because the reference to the host points into
    // target.segments, which the removal changes; the host is then looked up again by id.
    to.setSkinBones(kept);
    removeSegmentsKeepingChildren(target, removed, m_hub.utilities);
    Segment& host = target.segments[std::size_t(target.segmentIndex(hostId))];
    // Applying a source without bones means removing the target's rig.
    if (from.skinBones().empty()) {
        clearRig(host);
        return;
    }
    // No bone was shared, so the rest of the old rig goes too, and copyMissingBoneSegments treats
    // the host as newly rigged.
    if (host.skinBones().empty())
        clearRig(host);
    copyMissingBoneSegments(target, source, hostId);
    // Looked up again since added segments can reallocate the vector. The settings are copied here
    // because copyMissingBoneSegments does so only for a host that started without bones.
    const int index = target.segmentIndex(hostId);
    if (index >= 0)
        copyRigSettings(target.segments[std::size_t(index)], from);
}

// Adds the bones that the target's matching hosts lack, without changing entries already there. A
// hostId of -1 handles all rigged hosts of the source; the result is true when at least one bone
// was added.
bool RigService::copyMissingBoneSegments(Figure& target, const Figure& source, int hostId) const {
    bool result = false;
    for (const Segment& from : source.segments) {
        if (!isPictureHost(from) || from.skinBones().empty() || (hostId != -1 && from.id != hostId))
            continue;
        const int twin = target.segmentIndex(from.id);
        if (twin < 0)
            continue;
        // Worked on as a copy, since appending segments to the target can invalidate references
        // into it; it is written back once the list is complete.
        std::vector<SegmentSkinBone> bones = target.segments[std::size_t(twin)].skinBones();
        const bool wasEmpty = bones.empty();
        std::set<int> visited, created;
        bool addedAny = false;
        // Passes repeat so that a parent listed after its child still arrives first. If 5 hangs
        // from 4 but is listed before it, the first pass skips 5 and copies 4, the second copies
        // 5, and the third adds nothing and ends the loop.
        for (bool progress = true; progress;) {
            progress = false;
            for (const SegmentSkinBone& bone : from.skinBones()) {
                const bool listed =
                    std::any_of(bones.begin(), bones.end(), [&bone](const SegmentSkinBone& b) {
                        return b.segmentId == bone.segmentId;
                    });
                if (visited.contains(bone.segmentId) || listed)
                    continue;
                // A segment the target already has gets only a bone entry and stays out of
                // created, so its pose is left alone.
                if (target.segmentIndex(bone.segmentId) < 0) {
                    const int copied = source.segmentIndex(bone.segmentId);
                    if (copied < 0) {
                        visited.insert(bone.segmentId);
                        continue;
                    }
                    const Segment& segment = source.segments[std::size_t(copied)];
                    // Not marked as visited, so a later pass tries again once the parent exists.
                    // If the parent never appears, the bone is left out.
                    if (segment.parent >= 0 && target.segmentIndex(segment.parent) < 0)
                        continue;
                    target.segments.push_back(segment);
                    created.insert(bone.segmentId);
                }
                bones.push_back(bone);
                visited.insert(bone.segmentId);
                addedAny = progress = true;
            }
        }
        if (!addedAny)
            continue;
        Segment& host = target.segments[std::size_t(target.segmentIndex(from.id))];
        if (wasEmpty) {
            // A newly rigged host without a recorded picture takes its present vector as the
            // picture's, with a zero origin.
            if (!host.hasPicture) {
                host.editPicture().vector = QPointF(host.dx, host.dy);
                host.editPicture().origin = QPointF();
                host.hasPicture = true;
            }
            copyRigSettings(host, from);
            // The host is not a new segment, but listing it here lets placeCopiedBoneSegments move
            // its end to its own bone.
            created.insert(host.id);
        }
        // Must precede the placement, which reads the bones from the host.
        host.setSkinBones(bones);
        placeCopiedBoneSegments(target, from.id, created);
        result = true;
    }
    return result;
}

// Poses the segments in created to fit the host on this key: bone ends go from picture to world
// space, then follow the parent bone's present turn and scale. If the host's similarity is
// invalid, the copied vectors stay as they are.
void RigService::placeCopiedBoneSegments(Figure& figure, int hostId,
                                         const std::set<int>& created) const {
    const Utilities* utilities = m_hub.utilities;
    const int hostIndex = figure.segmentIndex(hostId);
    if (!utilities || created.empty() || hostIndex < 0)
        return;
    // The bones, space and similarity are taken once, before any segment moves, so all ends are
    // mapped from the same host pose.
    const std::vector<SegmentSkinBone> bones = figure.segments[std::size_t(hostIndex)].skinBones();
    const SkinPictureSpace space = pictureSpaceOf(figure.segments[std::size_t(hostIndex)]);
    const SkinSimilarity similarity =
        hostSimilarity(figure, figure.segments[std::size_t(hostIndex)], space);
    if (!similarity.valid)
        return;
    const auto world = [&](const QPointF& p) {
        return similarity.restToPosed(skinPictureToLocal(p, space));
    };
    const auto segment = [&figure](int id) -> Segment* {
        const int index = figure.segmentIndex(id);
        return index < 0 ? nullptr : &figure.segments[std::size_t(index)];
    };
    const auto boneIndex = [&bones](int id) {
        for (std::size_t i = 0; i < bones.size(); ++i)
            if (bones[i].segmentId == id)
                return int(i);
        return -1;
    };
    // The host goes first because its placed pose is read when its child bones are placed.
    if (created.contains(hostId))
        if (const int own = boneIndex(hostId); own >= 0)
            placeSegmentEnd(figure, *segment(hostId), world(bones[std::size_t(own)].end),
                            utilities);
    std::set<int> placed;
    for (bool progress = true; progress;) {
        progress = false;
        for (const SegmentSkinBone& bone : bones) {
            Segment* moved = segment(bone.segmentId);
            if (bone.segmentId == hostId || !created.contains(bone.segmentId) ||
                placed.contains(bone.segmentId) || !moved)
                continue;
            const int parent = moved->parent;
            const int parentBone = boneIndex(parent);
            // Waits for a later pass while the parent is itself a created bone not yet placed; the
            // host is exempt, having been handled above.
            if (parent != hostId && created.contains(parent) && !placed.contains(parent) &&
                parentBone >= 0)
                continue;
            QPointF end = world(bone.end);
            if (const Segment* up = segment(parent); parentBone >= 0 && up) {
                // Rotated and scaled as the parent's picture bone maps onto the parent segment.
                const QPointF a = rigBasePoint(figure, *up, utilities);
                const QPointF w = utilities->segmentPosition(figure, *up);
                const QPointF ps = world(bones[std::size_t(parentBone)].start);
                const QPointF d = world(bones[std::size_t(parentBone)].end) - ps;
                const double dd = d.x() * d.x() + d.y() * d.y();
                const QPointF e = end - ps;
                // A parent bone of almost no length gives no direction or scale, so the end is
                // only shifted with the parent's base.
                if (dd < 1e-12) {
                    end += a - ps;
                } else {
                    const QPointF v = w - a;
                    // c and s are the turn and scale that take d to v. For d = (10, 0) and v = (0,
                    // 20), c is 0 and s is 2, so an offset e of (5, 0) becomes (0, 10): a quarter
                    // turn at double length.
                    const double c = (v.x() * d.x() + v.y() * d.y()) / dd;
                    const double s = (d.x() * v.y() - d.y() * v.x()) / dd;
                    end = a + QPointF(c * e.x() - s * e.y(), s * e.x() + c * e.y());
                }
            }
            placeSegmentEnd(figure, *moved, end, utilities);
            placed.insert(bone.segmentId);
            progress = true;
        }
    }
}

bool RigService::skinBonesDiffer(const Figure& a, const Figure& b) const {
    // The leading :: selects the free function; without it the member would call itself without
    // end.
    return ::skinBonesDiffer(a, b);
}

std::map<int, std::pair<QPointF, QPointF>> RigService::skinBoneHandles(const Figure& figure) const {
    return ::skinBoneHandles(figure);
}

bool RigService::reconcileBoneSegments(Figure& target, const Figure& source) const {
    // The -1 covers all rigged hosts, not just one.
    return copyMissingBoneSegments(target, source, -1);
}
