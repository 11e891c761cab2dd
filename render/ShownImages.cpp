// Which picture of its image group an image segment shows at the frame drawn.
#include "render/ShownImages.h"

#include "core/Hub.h"
#include "core/clips/ClipFrameResolution.h"
#include "core/clips/ClipFrames.h"
#include "core/frames/FrameService.h"
#include "model/Figure.h"
#include "model/Group.h"
#include "model/Image.h"
#include "model/ImageGroup.h"
#include "render/ClipMaskState.h"
#include "render/FrameView.h"

namespace {

// Inside a clip an auto-advancing image (index -1) counts on from the last
// earlier clip frame that set an index for this segment.
int advancedIndexInClip(const Group& clip, int clipFrame, int figureId, int segmentId, int count) {
    // Walks back to the nearest earlier frame with a usable index and adds the frames passed
    // since, wrapping at the count: index 2 set at frame 3, with 5 images, shows (2 + 7 - 3) % 5 =
    // 1 at frame 7.
    for (int frame = clipFrame - 1; frame >= 0; --frame) {
        const Frame* key = clip.frameAt(frame);
        const Figure* figure = key ? key->findFigure(figureId) : nullptr;
        const int index = figure ? figure->segmentIndex(segmentId) : -1;
        // The chain must be unbroken: a frame without a key, the figure or the segment ends the
        // search, and the caller counts by the shown frame instead.
        if (index < 0)
            return -1;
        const int set = figure->segments[std::size_t(index)].imageIndex;
        if (set >= 0 && set < count)
            return (set + clipFrame - frame) % count;
    }
    return -1;
}

} // namespace

Image* shownSegmentImage(Hub* hub, const FrameView& view, const ClipDrawContext& clip,
                         const Figure& figure, const Segment& segment, const ImageLists* lists) {
    const std::vector<ImageGroup>* groups =
        lists ? lists->groups : (hub ? &hub->imageGroups : nullptr);
    const ImageGroup* group = groups ? findImageGroup(*groups, segment.imageGroupId) : nullptr;
    if (!group)
        return nullptr;
    const int count = int(group->imageIds.size());
    const int shownFrame = view.drawnFrame + view.drawnFrameOffset;
    int index = -1;
    if (lists) {
        index = segment.imageIndex == -1 ? 0 : segment.imageIndex;
    } else if (clip.insideClip && clip.clip) {
        index = segment.imageIndex;
        // The count check also keeps the modulo below from dividing by zero for an empty group.
        if (index == -1 && count >= 1) {
            index = advancedIndexInClip(*clip.clip, clip.clipFrame, figure.id, segment.id, count);
            // Adding the count before the second modulo keeps a negative frame in range: -1 with 4
            // images gives 3.
            if (index < 0)
                index = (shownFrame % count + count) % count;
        }
    } else if (hub) {
        int key = 0;
        int offset = 0;
        bool extra = false;
        // Without a key at this frame the index stays -1.
        if (hub->frames().findKeyForFrameLive(view.drawnLayer, shownFrame, key, offset, extra))
            index = resolveImageIndexAt(*hub, key, offset, view.drawnLayer, figure.id, segment.id);
    }
    const int imageId = group->imageIdAt(index);
    std::vector<Image>* images = lists ? lists->images : (hub ? &hub->images : nullptr);
    // A negative id stands for no picture, so it is never looked up.
    return images && imageId >= 0 ? findImage(*images, imageId) : nullptr;
}
