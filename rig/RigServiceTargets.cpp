// The bone tool's target, its keys and bind pose, and the rig edit's undo.
#include "core/Hub.h"
#include "core/SceneNotices.h"
#include "core/ToolOptionsView.h"
#include "core/ToolService.h"
#include "core/Undo.h"
#include "core/clips/ClipFrames.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "rig/RigFigureEdits.h"
#include "rig/RigService.h"

#include <algorithm>

namespace {

// Keeps the bone tool's target, the bind pose shown while editing, and the undo record. editBones
// finds the host, saves the figure's pose in snapshot and moves the bones to their bind positions;
// releaseBindPose puts the saved pose back. Changes belong between beginRigEdit, which copies the
// target frames, and commitRigEdit, which spreads the rig over them and records both states.
// Rebuilding can leave figure and segment pointers stale, so they are looked up again by id
// afterwards.
std::vector<BindPoseSnapshot::SegmentVector> segmentVectors(const Figure& figure) {
    std::vector<BindPoseSnapshot::SegmentVector> out;
    for (const Segment& segment : figure.segments)
        out.push_back({segment.id, segment.dx, segment.dy});
    return out;
}

} // namespace

Frame* RigService::currentKeyFrame() const {
    return keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
}

// If the current key is among the selected frames, the edit covers the selected keys, otherwise
// the current key alone. With keys 1, 5 and 9 and a selection of 9, 5, 7, current key 5 gives 5, 9
// and current key 1 gives just 1. An invalid layer gives an empty list.
std::vector<int> RigService::rigTargetFrames() const {
    if (!m_hub.isValidLayer(m_hub.currentLayer))
        return {};
    const Layer& layer = m_hub.layers[std::size_t(m_hub.currentLayer)];
    const int current = m_hub.playback().currentKey;
    const std::vector<int>& selected = m_hub.selection().selectedFrames;
    std::vector<int> keys;
    if (std::find(selected.begin(), selected.end(), current) != selected.end()) {
        for (int frame : selected)
            if (layer.hasFrame(frame))
                keys.push_back(frame);
    } else if (layer.hasFrame(current)) {
        keys.push_back(current);
    }
    std::sort(keys.begin(), keys.end());
    // Only neighbouring duplicates are removed, so the sort has to come first.
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

// The frame pointers are borrowed from the layer and must not be kept beyond a change to its
// frames.
std::vector<std::pair<int, Frame*>> RigService::rigTargetKeyFrames() const {
    std::vector<std::pair<int, Frame*>> out;
    for (int key : rigTargetFrames())
        if (Frame* frame = keyAt(m_hub.layers, m_hub.currentLayer, key))
            out.emplace_back(key, frame);
    return out;
}

// A clip id takes precedence over an image. Clips give a centred space sized by their longer side,
// so 800 by 600 gives 800; images give their pixel size, at least 1 each way. A host with neither
// gets the default space.
SkinPictureSpace RigService::pictureSpaceOf(const Segment& host) const {
    if (host.segGroupId >= 0) {
        const int index = m_hub.clips().getGroupIndex(host.segGroupId);
        if (index < 0)
            return {true, 1.0, 1.0, 1.0};
        const Group& clip = m_hub.groups[std::size_t(index)];
        return {true, 1.0, 1.0, std::max(clip.width, clip.length)};
    }
    if (host.imageGroupId >= 0) {
        if (const ImageGroup* group = findImageGroup(m_hub.imageGroups, host.imageGroupId)) {
            // An image index that yields no id falls back to the group's entry 0, so the space can
            // still have a real size.
            int imageId = group->imageIdAt(host.imageIndex);
            if (imageId < 0)
                imageId = group->imageIdAt(0);
            if (Image* image = findImage(m_hub.images, imageId))
                return {false, double(std::max(1, image->pixmap.width())),
                        double(std::max(1, image->pixmap.height())), 1.0};
        }
    }
    return {};
}

// Describes the picture as a bone with a rest position and a posed one, from which SkinSimilarity
// derives the mapping. Test valid on the result before mapping points with it.
SkinSimilarity RigService::hostSimilarity(const Figure& figure, const Segment& host,
                                          const SkinPictureSpace& space) const {
    const Utilities* utilities = m_hub.utilities;
    SkinBone bone;
    bone.host = true;
    bone.restStart = skinPictureToLocal(host.imageStart(), space);
    bone.restEnd = skinPictureToLocal(host.imageEnd(), space);
    const QPointF base = rigBasePoint(figure, host, utilities);
    // The host's own picture vector is independent of the segment's end. At scale 2 with base (10,
    // 10), origin (5, 0) and vector (20, 0), the picture runs from (20, 10) to (60, 10).
    if (host.hasPicture) {
        bone.posedStart = base + figure.scale * host.picture().origin;
        bone.posedEnd = bone.posedStart + figure.scale * host.picture().vector;
    } else {
        bone.posedStart = base;
        bone.posedEnd = utilities ? utilities->segmentPosition(figure, host) : base;
    }
    bone.updateFrames();
    return SkinSimilarity(bone);
}

// Both outputs are written on every call. On false host is null, but figure may still be set. Do
// not use either pointer after a rebuild without looking it up again.
bool RigService::targetOnCurrentKey(Figure*& figure, Segment*& host) const {
    Frame* frame = currentKeyFrame();
    figure = frame ? frame->findFigure(rigTargetFigureId) : nullptr;
    host = figure ? rigSegment(*figure, rigTargetSegmentId) : nullptr;
    return host != nullptr;
}

// Works on the current layer only; code that handles another layer calls buildFigure with its own
// layer index, as releaseBindPose does.
void RigService::rebuild(Frame& frame, int figureId) {
    m_hub.buildFigure(frame, m_hub.currentLayer, figureId, false);
}

// Makes the picked segment's host the rig target: the segment itself if it can hold a picture,
// else the first host in the figure that lists it as a bone. Returns false if there is no such
// host or the figure cannot be found.
bool RigService::editBones(int figureId, int segmentId) {
    Frame* frame = currentKeyFrame();
    Figure* figure = frame ? frame->findFigure(figureId) : nullptr;
    Segment* picked = figure ? rigSegment(*figure, segmentId) : nullptr;
    if (!picked)
        return false;
    Segment* host = isPictureHost(*picked) ? picked : nullptr;
    for (std::size_t i = 0; !host && i < figure->segments.size(); ++i) {
        Segment& candidate = figure->segments[i];
        if (isPictureHost(candidate) &&
            std::any_of(candidate.skinBones().begin(), candidate.skinBones().end(),
                        [segmentId](const SegmentSkinBone& b) { return b.segmentId == segmentId; }))
            host = &candidate;
    }
    if (!host) {
        m_hub.showTransientStatus(tr("Select an image or clip to edit bones."), 4000);
        return false;
    }
    const int hostId = host->id;
    const int key = m_hub.playback().currentKey;
    // A snapshot belongs to one figure, host, key and layer. When any of these changes, the saved
    // pose goes back first, or the old figure would stay in its bind pose.
    if (snapshot.active && (snapshot.figureId != figureId || snapshot.hostId != hostId ||
                            snapshot.key != key || snapshot.layerIndex != m_hub.currentLayer)) {
        releaseBindPose();
        // Releasing rebuilt the figure on its own key; ours may be it.
        figure = frame->findFigure(figureId);
        host = figure ? rigSegment(*figure, hostId) : nullptr;
        if (!host)
            return false;
    }
    // Must be worked out before the target ids are overwritten below, since it compares with the
    // previous target.
    const bool sameAnchor =
        anchor.valid && rigTargetFigureId == figureId && rigTargetSegmentId == hostId;
    rigTargetFigureId = figureId;
    rigTargetSegmentId = hostId;
    rigEditTargetSet = true;
    selectedBoneId = segmentId;
    m_hub.selection().pickSegment(figureId, hostId);
    bool took = false;
    // Saves the pose before the steps below can move segments. An active snapshot is kept, because
    // the figure already stands in its bind pose and a new copy would lose the real one.
    if (!host->skinBones().empty() && !snapshot.active) {
        snapshot = BindPoseSnapshot{true,
                                    figureId,
                                    hostId,
                                    key,
                                    m_hub.currentLayer,
                                    figure->location,
                                    host->picture().origin,
                                    host->hasPicture,
                                    rigBoneIds(*figure, *host),
                                    segmentVectors(*figure)};
        took = true;
    }
    if (const Utilities* utilities = m_hub.utilities) {
        // May rebuild this same figure, so both pointers are fetched again afterwards.
        initRigPictures(*figure);
        figure = frame->findFigure(figureId);
        host = figure ? rigSegment(*figure, hostId) : nullptr;
        if (!host)
            return false;
        // Only a fresh snapshot moves the figure; picking another bone of the same host leaves the
        // pose as it stands.
        if (took) {
            syncRigPose(*figure, *host);
            rebuild(*frame, figureId);
            figure = frame->findFigure(figureId);
            host = rigSegment(*figure, hostId);
        }
        // Measured after the sync, so the anchor matches the figure as it now stands. Picking the
        // same host again keeps the earlier anchor.
        if (!sameAnchor) {
            anchor.start = rigBasePoint(*figure, *host, utilities);
            if (host->hasPicture) {
                anchor.start += figure->scale * host->picture().origin;
                anchor.end = anchor.start + figure->scale * host->picture().vector;
            } else {
                anchor.end = utilities->segmentPosition(*figure, *host);
            }
            anchor.valid = true;
        }
    }
    if (ToolOptionsView* bar = ToolOptionsView::current()) {
        bar->setBoneChainCurved(host->curvedChain);
        bar->setRigToggleIndex(host->flexiSolver ? 1 : 0);
        bar->setMeshEdgeLength(host->meshEdge());
    }
    return true;
}

// Puts the saved pose back on the key it came from and rebuilds the figure there. Does nothing
// without an active snapshot.
void RigService::releaseBindPose() {
    if (!snapshot.active)
        return;
    // Works from a copy, so the snapshot is already cleared on each way out below, even if the
    // figure or host is gone.
    const BindPoseSnapshot copy = snapshot;
    snapshot = BindPoseSnapshot{};
    // Uses the stored layer and key, since the current ones may differ by now.
    Frame* frame = keyAt(m_hub.layers, copy.layerIndex, copy.key);
    Figure* figure = frame ? frame->findFigure(copy.figureId) : nullptr;
    Segment* host = figure ? rigSegment(*figure, copy.hostId) : nullptr;
    // With bones added or removed the figure keeps its bind pose.
    if (!host || rigBoneIds(*figure, *host) != copy.boneIds)
        return;
    restoreSnapshotPose(*frame, copy);
    m_hub.buildFigure(*frame, copy.layerIndex, copy.figureId, false);
}

// Writes the saved location, segment vectors and picture origin but does not rebuild, so it also
// serves for the frame copies of an undo step. Saved segments that are gone are skipped, and
// segments added since keep their vectors.
void RigService::restoreSnapshotPose(Frame& frame, const BindPoseSnapshot& pose) const {
    Figure* figure = frame.findFigure(pose.figureId);
    if (!figure)
        return;
    figure->location = pose.position;
    for (const BindPoseSnapshot::SegmentVector& vector : pose.vectors) {
        if (Segment* segment = rigSegment(*figure, vector.id)) {
            segment->setVector({vector.dx, vector.dy});
            segment->updateAngleAndLength();
        }
    }
    Segment* host = rigSegment(*figure, pose.hostId);
    // A host that got its picture vector only after the snapshot has no saved origin to return to.
    if (pose.hasPicture && host && host->hasPicture)
        host->editPicture().origin = pose.pictureOrigin;
}

// A call while an edit is open does nothing, so the first copies remain the state to undo to. It
// also declines without a valid layer or target; test pending.open if the difference matters.
void RigService::beginRigEdit() {
    if (pending.open || !m_hub.isValidLayer(m_hub.currentLayer) || rigTargetFigureId < 0)
        return;
    pending.keys.clear();
    pending.before.clear();
    for (const auto& [key, frame] : rigTargetKeyFrames()) {
        // Keys without the figure stay out of the record. The two lists grow together, so one
        // index means the same key in both.
        if (!frame->findFigure(rigTargetFigureId))
            continue;
        pending.keys.push_back(key);
        pending.before.push_back(*frame);
    }
    pending.open = true;
    if (ToolOptionsView* bar = ToolOptionsView::current())
        bar->setRigFrameLabel(int(rigTargetFrames().size()));
}

// Forgets the copies without writing them back, so changes already made to the frames remain.
void RigService::dropRigEdit() {
    pending = PendingRigEdit{};
}

// Spreads the current key's rig over the target keys, then records the frames before and after as
// one undo step. Without an open edit it does nothing.
void RigService::commitRigEdit() {
    if (!pending.open)
        return;
    pending.open = false;
    Figure* figure = nullptr;
    Segment* host = nullptr;
    // Passes a separate copy of the bones, because propagateRig also replaces the list of this
    // very host.
    if (targetOnCurrentKey(figure, host) && !host->skinBones().empty())
        propagateRig(rigTargetFigureId, rigTargetSegmentId, std::vector(host->skinBones()));
    // Copied only after the rig is spread, so the record holds the final state of each key.
    std::vector<Frame> after;
    for (int key : pending.keys)
        if (const Frame* frame = keyAt(m_hub.layers, m_hub.currentLayer, key))
            after.push_back(*frame);
    // The undo step records the real pose of the snapshot key, not the bind pose.
    if (snapshot.active && snapshot.layerIndex == m_hub.currentLayer) {
        const Frame* current = currentKeyFrame();
        const Figure* posed = current ? current->findFigure(snapshot.figureId) : nullptr;
        const int hostIndex = posed ? posed->segmentIndex(snapshot.hostId) : -1;
        // With a changed set of bones the saved pose no longer fits, and the frames are recorded
        // as they are.
        if (hostIndex >= 0 &&
            rigBoneIds(*posed, posed->segments[std::size_t(hostIndex)]) == snapshot.boneIds) {
            for (std::size_t i = 0; i < pending.keys.size(); ++i) {
                if (pending.keys[i] != snapshot.key)
                    continue;
                // Changes the copies only; the live frame stays in its bind pose for further
                // editing. With keys 3, 5, 8 and a snapshot at 5, only the entries at index 1 are
                // altered.
                restoreSnapshotPose(pending.before[i], snapshot);
                if (i < after.size())
                    restoreSnapshotPose(after[i], snapshot);
            }
        }
    }
    // The lists are matched by index, so if a key disappeared during the edit and the counts
    // differ, no step is recorded.
    if (!pending.keys.empty() && after.size() == pending.before.size())
        Undo::instance()->addFramesWithState(pending.keys, std::move(pending.before),
                                             std::move(after), m_hub.currentLayer, -1, QPointF(),
                                             QPointF());
    pending = PendingRigEdit{};
    m_hub.markModified(layerFramesChange(m_hub.currentLayer));
    m_hub.redrawCanvasAndTimeline();
}

// Gives the bones, the rig settings and, if present, the picture vector and origin of the current
// key's host to the same host on each target key.
void RigService::propagateRig(int figureId, int hostId, const std::vector<SegmentSkinBone>& bones) {
    Frame* current = currentKeyFrame();
    const Figure* sourceFigure = current ? current->findFigure(figureId) : nullptr;
    const int sourceIndex = sourceFigure ? sourceFigure->segmentIndex(hostId) : -1;
    if (sourceIndex < 0)
        return;
    // Copied by value, because the loop also writes to and rebuilds the source's own frame, which
    // could leave a reference dangling.
    const Segment source = sourceFigure->segments[std::size_t(sourceIndex)];
    for (const auto& [key, frame] : rigTargetKeyFrames()) {
        Figure* figure = frame->findFigure(figureId);
        Segment* host = figure ? rigSegment(*figure, hostId) : nullptr;
        if (!host)
            continue;
        host->setSkinBones(bones);
        copyRigSettings(*host, source);
        if (source.hasPicture) {
            host->hasPicture = true;
            host->editPicture().vector = source.picture().vector;
            host->editPicture().origin = source.picture().origin;
        }
        rebuild(*frame, figureId);
    }
}

// Moves the host's end and its included bones to where their picture coordinates place them, which
// is the bind pose. The caller has to rebuild the figure.
void RigService::syncRigPose(Figure& figure, Segment& host) {
    // Fixes the picture vector from dx, dy before the host's end is moved, so that the mapping
    // below no longer depends on that end.
    if (!host.hasPicture) {
        host.editPicture().vector = QPointF(host.dx, host.dy);
        host.hasPicture = true;
    }
    const SkinPictureSpace space = pictureSpaceOf(host);
    const SkinSimilarity similarity = hostSimilarity(figure, host, space);
    if (!similarity.valid)
        return;
    const auto own =
        std::find_if(host.skinBones().begin(), host.skinBones().end(),
                     [&host](const SegmentSkinBone& bone) { return bone.segmentId == host.id; });
    // The host's end goes first, because placeBoneSegments treats the host as already placed.
    if (own != host.skinBones().end() && own->included)
        placeSegmentEnd(figure, host, similarity.restToPosed(skinPictureToLocal(own->end, space)),
                        m_hub.utilities);
    placeBoneSegments(figure, host, space);
}

// Places the ends of the included bones, parents before children. Without a valid similarity
// nothing moves.
void RigService::placeBoneSegments(Figure& figure, const Segment& host,
                                   const SkinPictureSpace& space) {
    const SkinSimilarity similarity = hostSimilarity(figure, host, space);
    if (!similarity.valid)
        return;
    // The list is copied: placing may move the host within the figure's vector.
    const std::vector<SegmentSkinBone> bones = host.skinBones();
    const int hostId = host.id;
    const auto includedBone = [&bones](int id) {
        return std::any_of(bones.begin(), bones.end(), [id](const SegmentSkinBone& bone) {
            return bone.segmentId == id && bone.included;
        });
    };
    std::set<int> placed{hostId};
    // If bone 3 hangs from bone 2 and is listed before it, the first pass places 2, the second 3,
    // and the third places nothing and ends the loop. Bones waiting on each other cannot keep it
    // running, as a pass without progress is the last.
    for (bool progress = true; progress;) {
        progress = false;
        for (const SegmentSkinBone& bone : bones) {
            if (!bone.included || bone.segmentId == hostId || placed.contains(bone.segmentId))
                continue;
            Segment* segment = rigSegment(figure, bone.segmentId);
            if (!segment)
                continue;
            // A bone waits only for a parent that is itself an included bone; another parent is
            // never placed here, so waiting for it would leave the bone out.
            if (segment->parent >= 0 && !placed.contains(segment->parent) &&
                includedBone(segment->parent))
                continue;
            placeSegmentEnd(figure, *segment,
                            similarity.restToPosed(skinPictureToLocal(bone.end, space)),
                            m_hub.utilities);
            placed.insert(bone.segmentId);
            progress = true;
        }
    }
}

// Gives hosts that have bones but no picture vector the vector they have in the passed figure, on
// all keys of the layer where it is lacking. Returns whether any key changed.
bool RigService::initRigPictures(const Figure& figure) {
    if (!m_hub.utilities || !m_hub.isValidLayer(m_hub.currentLayer))
        return false;
    // The id and vectors are copied before the loop, because the passed figure may itself lie in a
    // frame that is rebuilt there.
    const int figureId = figure.id;
    std::vector<std::pair<int, QPointF>> missing;
    for (const Segment& segment : figure.segments)
        if (!segment.skinBones().empty() && !segment.hasPicture)
            missing.emplace_back(segment.id, QPointF(segment.dx, segment.dy));
    Layer& layer = m_hub.layers[std::size_t(m_hub.currentLayer)];
    bool changed = false;
    for (const auto& [id, vector] : missing) {
        for (auto& [key, frame] : layer.frames) {
            Figure* keyed = frame.findFigure(figureId);
            Segment* host = keyed ? rigSegment(*keyed, id) : nullptr;
            // Keys where the host already has its own picture vector are left alone.
            if (!host || host->skinBones().empty() || host->hasPicture)
                continue;
            host->editPicture().vector = vector;
            host->hasPicture = true;
            syncRigPose(*keyed, *host);
            m_hub.buildFigure(frame, m_hub.currentLayer, figureId, false);
            changed = true;
        }
    }
    return changed;
}

// Clears the rig from the target keys when the host has no other bones on the current key. A host
// with neither bones nor a picture vector needs no edit.
void RigService::dropUnusedRig() {
    Figure* figure = nullptr;
    Segment* host = nullptr;
    if (!targetOnCurrentKey(figure, host) || hostHasOtherBones(*figure, *host) ||
        (host->skinBones().empty() && !host->hasPicture))
        return;
    beginRigEdit();
    for (const auto& [key, frame] : rigTargetKeyFrames()) {
        Figure* keyed = frame->findFigure(rigTargetFigureId);
        Segment* keyedHost = keyed ? rigSegment(*keyed, rigTargetSegmentId) : nullptr;
        // Tested again for each key, since the host may still have other bones there.
        if (!keyedHost || hostHasOtherBones(*keyed, *keyedHost))
            continue;
        clearRig(*keyedHost);
        rebuild(*frame, rigTargetFigureId);
    }
    selectedBoneId = rigTargetSegmentId;
    commitRigEdit();
}

// The counterpart of setRigidityPaintMode: switching this on ends painting by clearing its fields
// here, without calling the other setter.
void RigService::setAddBoneMode(bool on) {
    addBoneMode = on;
    if (!on)
        rubberBand.shown = false;
    ToolOptionsView* bar = ToolOptionsView::current();
    if (on && rigidityPaintMode) {
        rigidityPaintMode = false;
        brushCursorShown = false;
        if (bar)
            bar->setRigidityPaintState(false, rigidityErase, rigidityBrushSize);
    }
    if (bar)
        bar->setAddBoneChecked(on);
    m_hub.redrawCanvasAndTimeline();
}

// Only stores the line to show; a redraw is left to the caller.
void RigService::setBindCursor(bool shown, QPointF start, QPointF end) {
    rubberBand = BoneRubberBand{shown, start, end};
}

// An id of -1 means no figure, so it is refused even if the stored target id is also -1.
bool RigService::isRigEditTarget(int figureId, int segmentId) const {
    return m_hub.tools().activeTool == ToolId::Bind && rigTargetFigureId == figureId &&
           rigTargetSegmentId == segmentId && figureId != -1;
}

bool RigService::isRigTargetFigure(int figureId) const {
    return m_hub.tools().activeTool == ToolId::Bind && rigTargetFigureId == figureId &&
           figureId >= 0;
}
