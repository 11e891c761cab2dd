// What the canvas draws of the rig: the bones and the curve handles.
#include "core/Hub.h"
#include "core/figures/SelectionService.h"
#include "geometry/Utilities.h"
#include "rig/RigFigureEdits.h"
#include "rig/RigService.h"

#include <algorithm>
#include <set>

namespace {

// Gathers the bones and curve handles to draw from poses that are computed anew on each call. One
// list covers the target host and its listed bones, the other the selected figures of the current
// key, where only segments with bones that need deforming take part. Pose entries marked as host
// are passed over in both. The records are returned by value, and the picking and dragging of
// curve handles read their points from them.
const SkinBone* posedRecord(const std::vector<SkinBone>& poses, int id) {
    for (const SkinBone& bone : poses)
        if (!bone.host && bone.segmentId == id)
            return &bone;
    return nullptr;
}

} // namespace

std::vector<RigOverlayBone> RigService::rigOverlayBones() const {
    const Utilities* utilities = m_hub.utilities;
    Figure* figure = nullptr;
    Segment* host = nullptr;
    if (!utilities || !targetOnCurrentKey(figure, host))
        return {};
    std::vector<SkinBone> poses;
    computeSkinBonePoses(*figure, *host, pictureSpaceOf(*host), utilities, poses);
    std::vector<SegmentSkinBone> bones = host->skinBones();
    // A host without a bone list gets one temporary entry for itself, from the start of its
    // picture to the end, so its own bone still appears. Only the local copy grows.
    if (bones.empty())
        bones.push_back({host->id, host->imageStart(), host->imageEnd(), true, 0.0});
    std::vector<RigOverlayBone> out;
    for (const SegmentSkinBone& bone : bones) {
        const int index = figure->segmentIndex(bone.segmentId);
        // A listed bone whose segment is not in the figure has no ends to draw and is dropped.
        if (index < 0)
            continue;
        const Segment& segment = figure->segments[std::size_t(index)];
        RigOverlayBone record;
        record.segmentId = bone.segmentId;
        record.included = bone.included;
        record.selected = bone.segmentId == selectedBoneId;
        record.root = segment.parent < 0;
        record.start = rigBasePoint(*figure, segment, utilities);
        record.end = utilities->segmentPosition(*figure, segment);
        // Without a matching pose the bone is still listed with its two ends, and its handle
        // fields keep their defaults.
        if (const SkinBone* posed = posedRecord(poses, bone.segmentId)) {
            record.startHandle = posed->control1;
            record.endHandle = posed->control2;
            record.curveHandles = host->curvedChain;
            if (posed->curved)
                record.chain.assign(posed->samples.begin(), posed->samples.end());
        }
        out.push_back(std::move(record));
    }
    return out;
}

std::vector<CurvedChainOverlay> RigService::boneCurveHandles() const {
    const Utilities* utilities = m_hub.utilities;
    const Frame* frame = currentKeyFrame();
    if (!utilities || !frame)
        return {};
    const std::vector<int>& selected = m_hub.selection().selectedFigureIds;
    std::vector<CurvedChainOverlay> out;
    for (const Figure& figure : frame->figures) {
        if (std::find(selected.begin(), selected.end(), figure.id) == selected.end())
            continue;
        // Several hosts of a figure may list the same bone, and the first pose met supplies its
        // record. The set starts empty for each figure because ids are looked up per figure.
        std::set<int> seen;
        for (const Segment& segment : figure.segments) {
            if (segment.skinBones().empty() || !needsSkinDeform(segment))
                continue;
            std::vector<SkinBone> poses;
            computeSkinBonePoses(figure, segment, pictureSpaceOf(segment), utilities, poses);
            for (const SkinBone& bone : poses) {
                // The id counts as seen even if the pose proves too short below, so a later host
                // cannot supply that bone either.
                if (bone.host || !seen.insert(bone.segmentId).second)
                    continue;
                CurvedChainOverlay chain;
                chain.figureId = figure.id;
                chain.segmentId = bone.segmentId;
                // A curved bone gives its sampled points and a straight one its two ends. A
                // straight bone of 1e-4 or less gets no points and falls out at the next test.
                if (bone.curved)
                    chain.points.assign(bone.samples.begin(), bone.samples.end());
                else if (bone.posedLength > 1e-4)
                    chain.points = {bone.posedStart, bone.posedEnd};
                if (chain.points.size() < 2)
                    continue;
                chain.startHandle = bone.control1;
                chain.endHandle = bone.control2;
                chain.curveHandles = segment.curvedChain;
                out.push_back(std::move(chain));
            }
        }
    }
    return out;
}
