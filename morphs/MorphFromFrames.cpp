/*
 * Builds one morph channel with a stop for each frame of the selected segment's clip, or each
 * image of its image group. A running morph session is first recorded and brought to rest, so that
 * the segment is read from the rest shape. The finished channel is then copied into keys on all
 * layers where that segment shows the same clip or group, with one undo entry for each layer that
 * changed. If no key takes it, the scene is neither marked modified nor redrawn.
 */
#include "morphs/MorphFromFrames.h"

#include "core/Hub.h"
#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"
#include "morphs/MorphService.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// The segment a step of the morph changes, in one drawing.
Segment* steppedSegment(Frame& frame, int figureId, int segmentId) {
    Figure* figure = frame.findFigure(figureId);
    const int index = figure ? figure->segmentIndex(segmentId) : -1;
    return index < 0 ? nullptr : &figure->segments[std::size_t(index)];
}

// The channel is handed out across layers, so its name has to be free in all their keys, not just
// in the edited drawing.
bool nameTaken(const std::vector<Layer>& layers, const QString& name) {
    for (const Layer& layer : layers)
        for (const auto& [number, frame] : layer.frames)
            if (frame.findMorph(name))
                return true;
    return false;
}

} // namespace

void morphFromFrames(Hub& hub) {
    MorphService& morphs = hub.morphs();
    const SelectionService& selection = hub.selection();
    if (!morphs.editingMorphs() || selection.selectedFigureIds.empty() ||
        selection.selectedSegment < 0 || hub.layers.empty())
        return;
    // Has to come before the sliders are cleared: the stop is stored in the armed channel at its
    // slider value, and both are gone afterwards.
    morphs.recordMorphStop();
    if (!morphs.allMorphSlidersAtRest()) {
        // The stops are made against the rest shape.
        morphs.morphSliderValues.clear();
        morphs.armedMorphChannel.clear();
        morphs.armedMorphValue = 0.0;
        morphs.syncMorphSession();
    }
    const int figureId = selection.selectedFigureIds.front();
    const int segmentId = selection.selectedSegment;
    Frame* key = morphs.editedMorphDrawing();
    const Segment* shown = key ? steppedSegment(*key, figureId, segmentId) : nullptr;
    if (!shown)
        return;
    // A negative id means none. A segment that has both a clip and an image group is treated as
    // showing the clip.
    const bool clipMode = shown->segGroupId >= 0;
    const int clipId = shown->segGroupId;
    const int imageGroupId = shown->imageGroupId;
    int count = 0;
    QString base;
    if (clipMode) {
        const int index = hub.clips().getGroupIndex(clipId);
        if (index < 0)
            return;
        const Group& clip = hub.groups[std::size_t(index)];
        count = clip.frameCount();
        base = clip.name.trimmed();
        if (base.isEmpty())
            base = QCoreApplication::translate("Director", "Frames");
    } else if (imageGroupId >= 0) {
        const auto group =
            std::find_if(hub.imageGroups.begin(), hub.imageGroups.end(),
                         [&](const ImageGroup& g) { return g.groupId == imageGroupId; });
        if (group == hub.imageGroups.end())
            return;
        count = int(group->imageIds.size());
        base = QCoreApplication::translate("Director", "Images");
    } else {
        return;
    }
    // A single frame gives nothing to step through, and the channel's range would shrink to 0 to
    // 0.
    if (count <= 1)
        return;
    QString name = base;
    // The plain name is tried first and numbering starts at 2: with "Walk" and "Walk 2" taken, the
    // result is "Walk 3".
    for (int n = 2; nameTaken(hub.layers, name); ++n)
        name = QStringLiteral("%1 %2").arg(base).arg(n);

    MorphChannel channel;
    channel.name = name;
    channel.min = 0.0;
    // Positions are the indexes themselves: 4 frames give the range 0 to 3 with stops at 0, 1, 2
    // and 3.
    channel.max = count - 1;
    for (int i = 0; i < count; ++i) {
        MorphStop stop;
        stop.pos = i;
        MorphSegmentState step;
        step.id = segmentId;
        (clipMode ? step.gf : step.ii).value = i;
        MorphFigureState figure;
        figure.id = figureId;
        figure.segments.push_back(step);
        stop.changes.figures.push_back(figure);
        channel.stops.push_back(stop);
    }

    bool changed = false;
    for (int l = 0; l < int(hub.layers.size()); ++l) {
        std::vector<int> keys;
        std::vector<Frame> before, after;
        for (auto& [number, frame] : hub.layers[std::size_t(l)].frames) {
            Segment* segment =
                frame.clipOnlyChange ? nullptr : steppedSegment(frame, figureId, segmentId);
            if (!segment || frame.findMorph(name))
                continue;
            // Keeps the clip's precedence: in image mode a segment that also has a clip is passed
            // over, even when its image group matches.
            const bool same =
                clipMode ? segment->segGroupId == clipId
                         : segment->segGroupId < 0 && segment->imageGroupId == imageGroupId;
            if (!same)
                continue;
            keys.push_back(number);
            // Copied before the segment is put on frame or image 0 and given the channel, so that
            // undo brings back the one it showed.
            before.push_back(frame);
            (clipMode ? segment->segGroupFrame : segment->imageIndex) = 0;
            frame.morphChannels.push_back(channel);
            after.push_back(frame);
        }
        if (keys.empty())
            continue;
        changed = true;
        Undo::instance()->addFramesWithState(std::move(keys), std::move(before), std::move(after),
                                             l, -1, QPointF(), QPointF());
    }
    if (!changed)
        return;
    hub.clearGroupCache();
    hub.markModified(sceneFramesChange());
    hub.updateThumbnail(hub.playback().currentKey);
    hub.updateProperties();
    hub.redrawCanvasAndTimeline();
}
