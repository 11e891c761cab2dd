// Stepping an image segment through its images, the image background toggle,
// scaling an image to the canvas and clearing a segment's images.
#include "core/Hub.h"

#include "core/SceneNotices.h"
#include "core/StopMotionServices.h"
#include "core/canvasedit/ImageCommandService.h"
#include "core/clips/ClipService.h"
#include "core/figures/SegmentEdit.h"
#include "core/figures/SelectionService.h"
#include "core/frames/ClipChangeService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"

#include <algorithm>

namespace {

// Returns a pointer into the hub's own list, so it holds only while that list is not resized. The
// id -1 means no group and gives null even if some entry carried that id.
ImageGroup* findImageGroup(Hub& hub, int groupId) {
    const auto group =
        std::find_if(hub.imageGroups.begin(), hub.imageGroups.end(),
                     [groupId](const ImageGroup& each) { return each.groupId == groupId; });
    return groupId == -1 || group == hub.imageGroups.end() ? nullptr : &*group;
}

// The image a segment shows: its group's entry at its index (a negative index as 0).
Image* shownImage(Hub& hub, const Segment& segment) {
    const ImageGroup* group = findImageGroup(hub, segment.imageGroupId);
    // An index past the end of the group is not clamped like a negative one: it shows no image.
    // With three entries, -1 reads entry 0 and 3 gives null.
    const int index = std::max(segment.imageIndex, 0);
    if (!group || index >= int(group->imageIds.size()))
        return nullptr;
    const int id = group->imageIds[std::size_t(index)];
    const auto image = std::find_if(hub.images.begin(), hub.images.end(),
                                    [id](const Image& each) { return each.id == id; });
    return image == hub.images.end() ? nullptr : &*image;
}

// The segments an image command works on: the multi-segment selection (a
// branch or a lasso picks no figure), else the first selected figure's
// selected segment, else its first segment; none without a pick.
std::vector<std::pair<int, int>> imageTargets(const Hub& hub) {
    // Pairs are figure id and segment id. They are not checked against any key here, so each
    // caller looks them up again and skips those it does not find.
    if (!hub.selection().selectedSegmentPairs.empty())
        return hub.selection().selectedSegmentPairs;
    const auto [figureId, segmentId] = hub.selection().segmentEditTarget();
    if (segmentId >= 0)
        return {{figureId, segmentId}};
    // Reached when a figure may be picked but no segment in it. The first segment is taken from
    // the current key, and its id then stands for the same segment in the other selected keys.
    const Frame* key = keyAt(hub.layers, hub.currentLayer, hub.playback().currentKey);
    const Figure* figure = key ? key->findFigure(figureId) : nullptr;
    if (!figure || figure->segments.empty())
        return {};
    return {{figureId, figure->segments.front().id}};
}

// One step through a clip's frames (-1, none, included) or a group's images.
int steppedIndex(int value, int count, int direction) {
    // The cycle has count + 1 stops, with -1 between the last and the first. For a count of 3,
    // forward runs -1, 0, 1, 2, -1 and backward runs -1, 2, 1, 0, -1.
    if (direction > 0)
        return value + 1 < count ? value + 1 : -1;
    return value >= 0 ? value - 1 : count - 1;
}

// Writes the new index into the selected keys themselves. The targets are worked out once, before
// any key is edited, so every key steps the same segments.
void stepSegmentImages(Hub& hub, int direction) {
    const std::vector<std::pair<int, int>> targets = imageTargets(hub);
    if (targets.empty())
        return;
    // Returns whether this key was altered. A target that this key lacks is passed over without
    // stopping the others.
    const auto step = [&](Frame& key) {
        bool changed = false;
        for (const auto& [figureId, segmentId] : targets) {
            Figure* figure = key.findFigure(figureId);
            const int index = figure ? figure->segmentIndex(segmentId) : -1;
            if (index < 0)
                continue;
            Segment& segment = figure->segments[std::size_t(index)];
            const int clip = hub.clips().getGroupIndex(segment.segGroupId);
            // A clip goes before an image group: a segment that has both steps only its clip. A
            // clip with fewer than two frames does not fall through to the images either.
            if (segment.segGroupId != -1 && clip >= 0) {
                const int count = hub.groups[std::size_t(clip)].frameCount();
                if (count >= 2) {
                    segment.segGroupFrame = steppedIndex(segment.segGroupFrame, count, direction);
                    changed = true;
                }
            } else if (const ImageGroup* group = findImageGroup(hub, segment.imageGroupId)) {
                const int count = int(group->imageIds.size());
                if (count >= 2) {
                    segment.imageIndex = steppedIndex(segment.imageIndex, count, direction);
                    changed = true;
                }
            }
            // The index is written straight into the segment, so the figure's cached rendering has
            // to be dropped here.
            if (changed)
                figure->invalidateRenderCache();
        }
        return changed;
    };
    // The shown images change: the capture and linked-image caches follow
    // before the canvas draws them.
    editSelectedKeys(hub, step, [&hub] {
        // The order matters in both pairs: a cache is marked stale first and brought up to date
        // after, otherwise the second call could find nothing to do.
        stopMotionServices().invalidateCaptureImages();
        stopMotionServices().updateCaptureImageCache();
        stopMotionServices().markLinkedImageCacheDirty();
        stopMotionServices().refreshLinkedImageCache();
    });
}

} // namespace

// The clip change route is tried first. Only when it declines are the keys edited in place, so one
// command never steps the same segments by both routes.
void ImageCommandService::nextImage(bool) {
    if (!stepSelectedSegmentImages(1))
        stepSegmentImages(m_hub, 1);
}

void ImageCommandService::previousImage(bool) {
    if (!stepSelectedSegmentImages(-1))
        stepSegmentImages(m_hub, -1);
}

// Takes the step when the playhead is on a clip-only key or past a full key, handing it to the
// clip change service. False means nothing was stepped and the caller should edit the selected
// keys instead.
bool ImageCommandService::stepSelectedSegmentImages(int direction) {
    const int layerIndex = m_hub.currentLayer;
    if (!m_hub.isValidLayer(layerIndex))
        return false;
    const FrameService& frames = m_hub.frames();
    const KeyPosition owner =
        frames.findKeyForFrame(std::max(m_hub.playback().playhead, 0), layerIndex, false);
    if (owner.key < 0)
        return false;
    const bool onClipOnlyKey =
        m_hub.layers[std::size_t(layerIndex)].frames.at(owner.key).clipOnlyChange;
    // Exactly on a full key the key itself can hold the new index, so the in-place edit is left to
    // do it.
    if (!onClipOnlyKey && owner.offset == 0)
        return false;
    // The figures are looked up in a full key. On a clip-only key that is the previous full one,
    // otherwise the owner itself.
    const int governing =
        onClipOnlyKey ? frames.previousFullKeyAt(layerIndex, owner.key) : owner.key;
    const Frame* key = keyAt(m_hub.layers, layerIndex, governing);
    // The targets are gathered completely before the first step, so no pointer into the key is in
    // use while the service changes the layer.
    std::vector<std::pair<int, int>> shown;
    for (const auto& [figureId, segmentId] : imageTargets(m_hub)) {
        const Figure* figure = key ? key->findFigure(figureId) : nullptr;
        const int index = figure ? figure->segmentIndex(segmentId) : -1;
        if (index < 0)
            continue;
        const Segment& segment = figure->segments[std::size_t(index)];
        if (segment.segGroupId != -1 || segment.imageGroupId != -1)
            shown.emplace_back(figureId, segmentId);
    }
    for (const auto& [figureId, segmentId] : shown)
        m_hub.clipChanges().stepClipFrame(figureId, segmentId, direction);
    // True as soon as one target has a clip or an image group, whatever the service did with it.
    // This keeps the caller from stepping it again.
    return !shown.empty();
}

// The image's background removal is the project image's own flag, so every
// segment showing it changes; no undo step.
void ImageCommandService::toggleImageBackground(bool) {
    const Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    const Figure* figure = key && !m_hub.selection().selectedFigureIds.empty()
                               ? key->findFigure(m_hub.selection().selectedFigureIds.front())
                               : nullptr;
    if (!figure || figure->segments.size() != 1)
        return;
    // Without a selected segment the figure's only one is meant. A selected segment that belongs
    // to another figure gives a negative index, and the command then does nothing.
    const int index = m_hub.selection().selectedSegment >= 0
                          ? figure->segmentIndex(m_hub.selection().selectedSegment)
                          : 0;
    Image* image = index >= 0 ? shownImage(m_hub, figure->segments[std::size_t(index)]) : nullptr;
    if (!image)
        return;
    image->clearImage = !image->clearImage;
    // Only thumbnails of selected frames whose key holds this figure are rebuilt.
    for (const int k : m_hub.selection().selectedFrames) {
        const Frame* selected = keyAt(m_hub.layers, m_hub.currentLayer, k);
        const Figure* shown = selected ? selected->findFigure(figure->id) : nullptr;
        if (shown && !shown->segments.empty())
            m_hub.updateThumbnail(k);
    }
    // The flag lives outside the keys, so this command does not go through editSelectedKeys and
    // has to send its own notices, redraw and modified mark.
    tellOnionSkinsChanged();
    m_hub.redrawCanvasAndTimeline();
    m_hub.markModified(sceneFramesChange());
}

// A one-segment image figure is sized to cover the scene, centred on the origin.
void ImageCommandService::scaleImageToCanvas(bool) {
    // The edit below reads the front of this list for each key, which needs at least one entry.
    if (m_hub.selection().selectedFigureIds.empty())
        return;
    editSelectedKeys(m_hub, [this](Frame& key) {
        Figure* figure = key.findFigure(m_hub.selection().selectedFigureIds.front());
        if (!figure || figure->segments.size() != 1)
            return false;
        const int index = m_hub.selection().selectedSegment >= 0
                              ? figure->segmentIndex(m_hub.selection().selectedSegment)
                              : 0;
        const Image* image =
            index >= 0 ? shownImage(m_hub, figure->segments[std::size_t(index)]) : nullptr;
        // A null pixmap has zero width and height, and both are divisors below.
        if (!image || image->pixmap.isNull())
            return false;
        const double w = image->pixmap.width();
        const double h = image->pixmap.height();
        // The larger ratio wins, so the image covers the scene and may overhang on one axis. A 400
        // by 200 image in a 1920 by 1080 scene has ratios 4.8 and 5.4, giving a length of 1080 and
        // a drawn width of 2160.
        const double length = h * std::max(m_hub.sceneHeight / h, m_hub.sceneWidth / w);
        Segment& segment = figure->segments[std::size_t(index)];
        segment.thickness = 1.0;
        // A quarter turn in radians, which stands the segment upright. Angle and length must both
        // be set before the vector is updated from them.
        segment.angle = 1.57079633;
        segment.length = length;
        segment.updateVector();
        // The segment runs from the middle of the image's top edge to the middle of its bottom
        // edge, in fractions of the image, so its length equals the drawn height.
        segment.setImageStart(QPointF(0.5, 0.0));
        segment.setImageEnd(QPointF(0.5, 1.0));
        figure->scale = 1.0;
        // The figure's location is the segment's start, so half the length above the origin
        // centres it: a length of 1080 runs from -540 to 540.
        figure->setLocation(QPointF(0.0, -length / 2.0));
        m_hub.buildFigure(key, m_hub.currentLayer, figure->id, false);
        return true;
    });
}

// The selected segments let go of their images in every selected key.
void ImageCommandService::clearSegmentImages(bool) {
    // Captures on the stop-motion layer stay where they are.
    const bool stopMotionLayer = m_hub.currentLayer >= 0 &&
                                 m_hub.currentLayer < int(m_hub.layers.size()) &&
                                 m_hub.layers[std::size_t(m_hub.currentLayer)].role == 1;
    const std::vector<std::pair<int, int>> targets = imageTargets(m_hub);
    if (targets.empty() || stopMotionLayer)
        return;
    editSelectedKeys(m_hub, [&](Frame& key) {
        bool changed = false;
        for (const auto& [figureId, segmentId] : targets) {
            Figure* figure = key.findFigure(figureId);
            const int index = figure ? figure->segmentIndex(segmentId) : -1;
            // Only an image group counts here. A segment that merely shows a clip is left alone,
            // and a key with nothing to clear reports no change.
            if (index < 0 || figure->segments[std::size_t(index)].imageGroupId == -1)
                continue;
            figure->segments[std::size_t(index)].clearImage();
            // The figure is built again after its segment is cleared, once for each cleared
            // segment.
            m_hub.buildFigure(key, m_hub.currentLayer, figureId, false);
            changed = true;
        }
        return changed;
    });
}
