/*
 * Looks up each scene answer in the hub at the moment of the call and keeps no copy, so edits show
 * at once and the hub has to outlive the host. Clip questions go through clip(); segment questions
 * first turn the segment id into an index within the figure. Ids that match nothing give a neutral
 * default instead of an error.
 */
#include "motion/MotionMappingHost.h"

#include "core/Hub.h"
#include "geometry/Utilities.h"
#include "model/MorphChannel.h"
#include "motion/MotionKeys.h"

#include <algorithm>

MotionMappingHost::MotionMappingHost(Hub& hub)
    : m_hub(hub) {
    m_clock.start();
}

// elapsed() can be 0 right after the constructor starts the clock, so the added 1 is what keeps
// the result above 0.
qint64 MotionMappingHost::nowMs() const {
    return m_clock.elapsed() + 1;
}

bool MotionMappingHost::isMotionKeyHeld(int key) const {
    return MotionKeys::instance().isHeld(key);
}

GamepadState MotionMappingHost::gamepad() const {
    return readGamepadState();
}

// The first group with the id wins. The pointer refers into the hub's own container, so use it
// within the call and don't store it.
const Group* MotionMappingHost::clip(int clipId) const {
    if (clipId < 0)
        return nullptr;
    const auto found = std::find_if(m_hub.groups.begin(), m_hub.groups.end(),
                                    [clipId](const Group& group) { return group.id == clipId; });
    return found == m_hub.groups.end() ? nullptr : &*found;
}

QSizeF MotionMappingHost::clipContentSize(int clipId) const {
    const Group* group = clip(clipId);
    return group ? QSizeF(group->width, group->length) : QSizeF();
}

QRectF MotionMappingHost::segmentBounds(const Figure& figure, int segmentId) const {
    const int index = figure.segmentIndex(segmentId);
    if (index < 0 || !m_hub.utilities)
        return {};
    return m_hub.utilities->segmentBoundingRect(figure, figure.segments[std::size_t(index)]);
}

// A segment with an image group takes its set-up from there alone: when that id matches no group
// the result is a default set-up, not the clip's.
MouthSetup MotionMappingHost::mouthSetupForSegment(const Figure& figure, int segmentId) const {
    const int index = segmentId < 0 ? -1 : figure.segmentIndex(segmentId);
    if (index < 0)
        return {};
    const Segment& segment = figure.segments[std::size_t(index)];
    if (segment.imageGroupId >= 0) {
        for (const ImageGroup& group : m_hub.imageGroups)
            if (group.groupId == segment.imageGroupId)
                return group.mouthSetup;
        return {};
    }
    const Group* group = clip(segment.segGroupId);
    return group ? group->mouthSetup : MouthSetup{};
}

int MotionMappingHost::motionSegmentImageCount(const Figure& figure, int segmentId) const {
    const int index = segmentId < 0 ? -1 : figure.segmentIndex(segmentId);
    if (index < 0)
        return 0;
    const Segment& segment = figure.segments[std::size_t(index)];
    if (segment.imageGroupId >= 0) {
        for (const ImageGroup& group : m_hub.imageGroups)
            if (group.groupId == segment.imageGroupId)
                return int(group.imageIds.size());
        return 0;
    }
    // The longest layer sets the count: layers of length 12 and 30 give 30, and a missing clip
    // gives 0.
    const Group* group = clip(segment.segGroupId);
    int frames = 0;
    if (group)
        for (const Layer& layer : group->clipLayers)
            frames = std::max(frames, layer.length());
    return frames;
}

// Each match overwrites the one before and layers are the outer loop, so a frame in a later layer
// beats any frame of an earlier one.
std::pair<double, double> MotionMappingHost::morphChannelRange(int clipId,
                                                               const QString& channel) const {
    std::pair<double, double> range{0.0, 1.0};
    if (const Group* group = clip(clipId))
        for (const Layer& layer : group->clipLayers)
            for (const auto& [number, frame] : layer.frames)
                if (const MorphChannel* found = frame.findMorph(channel))
                    range = {found->min, found->max};
    return range;
}

double MotionMappingHost::morphChannelRest(int clipId, const QString& channel) const {
    if (!clip(clipId) || channel.isEmpty())
        return 0.0;
    const auto [low, high] = morphChannelRange(clipId, channel);
    // Rest is 0 moved into the range: (0.2, 1) gives 0.2 and (-1, -0.5) gives -0.5. std::clamp is
    // undefined when its upper bound is below the lower, so a reversed range such as (0.5, 0.2)
    // collapses to its low value, 0.5.
    return std::clamp(0.0, low, std::max(low, high));
}

// Unlike the range, this doesn't depend on the last frame: one stop with changes, in any frame of
// any layer, is enough.
bool MotionMappingHost::morphChannelHasShapeStops(int clipId, const QString& channel) const {
    if (const Group* group = clip(clipId))
        for (const Layer& layer : group->clipLayers)
            for (const auto& [number, frame] : layer.frames)
                if (const MorphChannel* found = frame.findMorph(channel))
                    if (std::any_of(found->stops.begin(), found->stops.end(),
                                    [](const MorphStop& stop) { return !stop.changes.isEmpty(); }))
                        return true;
    return false;
}
