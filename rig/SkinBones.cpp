#include "rig/SkinBones.h"

#include "geometry/SegmentGeometry.h"
#include "model/Figure.h"
#include "geometry/Utilities.h"

#include <QLineF>

#include <algorithm>

namespace {

std::vector<int> boneIds(const Segment& segment) {
    std::vector<int> ids;
    for (const SegmentSkinBone& bone : segment.skinBones)
        ids.push_back(bone.segmentId);
    return ids;
}

bool movedOff(const QPointF& a, const QPointF& b) {
    return QLineF(a, b).length() > 0.001;
}

} // namespace

bool needsSkinDeform(const Segment& segment) {
    return std::any_of(segment.skinBones.begin(), segment.skinBones.end(),
                       [&segment](const SegmentSkinBone& bone) {
                           if (bone.segmentId < 0 || !bone.included)
                               return false;
                           if (bone.segmentId != segment.id)
                               return true;
                           return movedOff(bone.start, segment.imageStart) ||
                                  movedOff(bone.end, segment.imageEnd);
                       });
}

bool skinBonesDiffer(const Figure& a, const Figure& b) {
    for (const Segment& segment : a.segments) {
        if (segment.imageGroupId == -1 && segment.segGroupId == -1)
            continue;
        const int twin = b.segmentIndex(segment.id);
        if (twin < 0)
            continue;
        const Segment& other = b.segments[std::size_t(twin)];
        if (segment.skinBones.empty() && other.skinBones.empty())
            continue;
        if (boneIds(segment) != boneIds(other))
            return true;
    }
    return false;
}

bool computeSkinBonePoses(const Figure& figure, const Segment& segment, QSize referenceSize,
                          const Utilities* utilities, std::vector<SkinBonePose>& poses) {
    Q_UNUSED(referenceSize);
    poses.clear();
    if (!utilities)
        return false;
    for (const SegmentSkinBone& bone : segment.skinBones) {
        SkinBonePose pose;
        pose.segmentId = bone.segmentId;
        const int index = figure.segmentIndex(bone.segmentId);
        pose.skip = !bone.included || index < 0;
        if (index >= 0) {
            const Segment& boneSegment = figure.segments[std::size_t(index)];
            pose.start = segmentBasePoint(figure, boneSegment, utilities);
            pose.end = utilities->segmentPosition(figure, boneSegment);
            pose.control1 = pose.start + (pose.end - pose.start) / 3.0;
            pose.control2 = pose.start + (pose.end - pose.start) * (2.0 / 3.0);
        }
        poses.push_back(pose);
    }
    return true;
}
