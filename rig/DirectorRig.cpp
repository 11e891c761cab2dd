#include "core/Director.h"

#include <algorithm>

std::vector<int> Director::rigTargetFrames() const {
    return selectedFrames.empty() ? std::vector<int>{currentKey} : selectedFrames;
}

bool Director::reconcileSkinBones(Figure& target, const Figure& source) {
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
                if (copy.parent != -1 && target.segmentIndex(copy.parent) < 0)
                    continue;
                target.segments.push_back(copy);
            }
            target.segments[std::size_t(target.segmentIndex(skinned.id))].skinBones.push_back(bone);
            added = true;
        }
    }
    return added;
}

// The bone tool's overlays stay empty until the rig editor fills them.
RigBrushOverlay Director::rigBrushOverlay() const {
    return {};
}

std::vector<RigOverlayBone> Director::rigOverlayBones() const {
    return {};
}

std::vector<CurvedChainOverlay> Director::curvedChainOverlay() const {
    return {};
}

RigDragPreview Director::rigDragPreview() const {
    return {};
}

bool Director::isRigEditTarget(int figureId, int segmentId) const {
    return activeTool == 20 && rigTargetFigureId == figureId && rigTargetSegmentId == segmentId &&
           figureId != -1;
}

bool Director::isRigTargetFigure(int figureId) const {
    return activeTool == 20 && rigTargetFigureId == figureId && figureId != -1;
}
