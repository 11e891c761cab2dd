/*
 * Picks the keys a rig edit covers, merges missing skin bones from one figure into another, and
 * tells whether a figure or segment is the current rig target. The key list and the target tests
 * read the director's selection, playback and tool state on each call, so their answers change as
 * soon as that state does. The merge changes just the target figure it is given.
 */
#include "core/Director.h"
#include "core/ToolService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"
#include "rig/RigService.h"

#include <algorithm>

// Without a selection the current key stands in, so the list is not empty.
std::vector<int> RigService::rigTargetFrames() const {
    return m_director.selection().selectedFrames.empty()
               ? std::vector<int>{m_director.playback().currentKey}
               : m_director.selection().selectedFrames;
}

bool RigService::reconcileSkinBones(Figure& target, const Figure& source) {
    bool added = false;
    for (const Segment& skinned : source.segments) {
        if (skinned.skinBones.empty())
            continue;
        const int twin = target.segmentIndex(skinned.id);
        if (twin < 0)
            continue;
        for (const SegmentSkinBone& bone : skinned.skinBones) {
            auto& bones = target.segments[std::size_t(twin)].skinBones;
            const bool present =
                std::any_of(bones.begin(), bones.end(), [&bone](const SegmentSkinBone& own) {
                    return own.segmentId == bone.segmentId;
                });
            if (present)
                continue;
            // The bone's segment comes along when the target can hold it.
            if (target.segmentIndex(bone.segmentId) < 0) {
                const int boneSegment = source.segmentIndex(bone.segmentId);
                if (boneSegment < 0)
                    continue;
                const Segment& copy = source.segments[std::size_t(boneSegment)];
                // A bone segment comes along only if it has no parent or its parent is already in
                // the target, so no copy arrives with a dangling parent id.
                if (copy.parent != -1 && target.segmentIndex(copy.parent) < 0)
                    continue;
                target.segments.push_back(copy);
            }
            // Looked up by id again, because push_back may have reallocated segments and left the
            // earlier reference to the bone list dangling.
            target.segments[std::size_t(target.segmentIndex(skinned.id))].skinBones.push_back(bone);
            added = true;
        }
    }
    return added;
}

// The bone tool's overlays stay empty until the rig editor fills them.
RigBrushOverlay RigService::rigBrushOverlay() const {
    return {};
}

std::vector<RigOverlayBone> RigService::rigOverlayBones() const {
    return {};
}

std::vector<CurvedChainOverlay> RigService::curvedChainOverlay() const {
    return {};
}

RigDragPreview RigService::rigDragPreview() const {
    return {};
}

// The last test keeps an id of -1 from matching a target field that is also -1.
bool RigService::isRigEditTarget(int figureId, int segmentId) const {
    return m_director.tools().activeTool == 20 && rigTargetFigureId == figureId &&
           rigTargetSegmentId == segmentId && figureId != -1;
}

bool RigService::isRigTargetFigure(int figureId) const {
    return m_director.tools().activeTool == 20 && rigTargetFigureId == figureId && figureId != -1;
}
