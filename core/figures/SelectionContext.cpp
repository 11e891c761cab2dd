/*
 * Works out which clip or image group the selected segment shows at the playhead, and packs it for
 * panels. The selection gives a figure and segment id, the key owning the playhead gives the
 * actual segment, and the segment gives the source and its length. A failed step returns the
 * context with its defaults, so callers check valid first.
 */
#include "core/figures/SelectionContext.h"

#include "core/Director.h"
#include "core/clips/ClipFrames.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/ClipChangeService.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"

SelectionContext resolveSelectionContext(const Director& director) {
    SelectionContext context;
    const SelectionService& selection = director.selection();
    int figureId = -1;
    int segmentId = -1;
    if (!selection.selectedSegmentPairs.empty()) {
        figureId = selection.selectedSegmentPairs.front().first;
        segmentId = selection.selectedSegmentPairs.front().second;
    } else if (!selection.selectedFigureIds.empty() && selection.selectedSegment >= 0) {
        figureId = selection.selectedFigureIds.front();
        segmentId = selection.selectedSegment;
    }
    const int layerIndex = director.currentLayer;
    if (figureId < 0 || !director.isValidLayer(layerIndex))
        return context;
    // The playhead is clamped, so -1 looks up frame 0.
    const KeyPosition owner = director.frames().findKeyForFrame(
        std::max(director.playback().playhead, 0), layerIndex, true);
    const auto& frames = director.layers[std::size_t(layerIndex)].frames;
    const auto key = frames.find(owner.key);
    const Figure* figure = key == frames.end() ? nullptr : key->second.findFigure(figureId);
    const int index = figure ? figure->segmentIndex(segmentId) : -1;
    if (index < 0)
        return context;
    const Segment& segment = figure->segments[std::size_t(index)];
    // A clip is looked at before an image group, so a segment carrying both ids is treated as a
    // clip.
    if (segment.segGroupId != -1) {
        const int clipIndex = director.clips().getGroupIndex(segment.segGroupId);
        if (clipIndex < 0 || !director.groups[std::size_t(clipIndex)].hasFrames())
            return context;
        context.sourceId = segment.segGroupId;
        context.count = director.groups[std::size_t(clipIndex)].frameCount();
    } else if (segment.imageGroupId != -1) {
        const ImageGroup* group = findImageGroup(director.imageGroups, segment.imageGroupId);
        if (!group || group->imageIds.empty())
            return context;
        context.imageMode = true;
        context.sourceId = segment.imageGroupId;
        context.count = int(group->imageIds.size());
    } else {
        return context;
    }
    // Reached only after the source was found and has content, so count is not left at its
    // default.
    context.valid = true;
    context.layerIndex = layerIndex;
    context.figureId = figureId;
    context.segmentId = segmentId;
    context.currentIndex = director.clipChanges().effectiveClipFrame(layerIndex, figureId,
                                                                     segmentId, context.imageMode);
    // A copy, so the context does not point into the layer's frames.
    context.figure = *figure;
    return context;
}
