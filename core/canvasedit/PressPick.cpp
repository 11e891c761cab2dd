/*
 * Finds what lies under a press by trying targets in order: handles and dots, then limb bodies and
 * clips, then drawn strokes. pickOnCurrentKey reads the layer and key from the hub, so the search
 * of other layers makes each one current for a moment, picks, and puts the old state back. Only
 * pickOnOtherLayers really switches layers, and it then picks afresh. The figure in a result
 * points into the key and must not outlive a change to its figures.
 */
#include "core/canvasedit/PressPick.h"

#include "core/DisplayService.h"
#include "core/Hub.h"
#include "core/ToolService.h"
#include "core/canvasedit/PressEdits.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/LayerService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/DrawingSegments.h"
#include "model/Figure.h"
#include "model/Frame.h"
#include "model/ToolId.h"

#include <algorithm>

int segmentUnder(const Figure& figure, QPointF point, const Utilities& shapes) {
    const int shape = figure.segmentIndex(shapes.pickSegmentAt(point, figure));
    const int clip = shapes.pickClipSegmentAt(point, figure);
    // A clip wins when no shape was hit, when its segment draws over, or when it comes later in
    // the figure. Shape 2 and clip 5 give 5; shape 5 and clip 2 give 5 too, unless segment 2 draws
    // over.
    if (clip >= 0 && (shape < 0 || figure.segments[std::size_t(clip)].drawOver || clip > shape))
        return clip;
    return shape;
}

const Figure* figureUnder(const Frame& key, QPointF point, const Utilities& shapes) {
    // Later figures are stacked above earlier ones, so walking backwards makes the first hit the
    // topmost.
    for (auto it = key.figures.rbegin(); it != key.figures.rend(); ++it) {
        if (segmentUnder(*it, point, shapes) >= 0 ||
            shapes.pickInFigure(point, *it).distance < 20000.0)
            return &*it;
    }
    return nullptr;
}

PickSwitches pickSwitches(const Hub& hub, int tool) {
    // Mode 0, which tools other than the edit tool get, allows all three picks. Mode 1 leaves only
    // the handles, and mode 2 only the drawings.
    const int mode = tool == ToolId::Edit ? hub.tools().editSelectionMode : 0;
    return {mode != 2, mode == 0, mode != 1};
}

PressPick pickOnCurrentKey(Hub& hub, QPointF point, PickSwitches switches, bool nearest,
                           bool ctrlOnly, bool dots) {
    Utilities& shapes = hub.utilities ? *hub.utilities : Utilities::instance();
    const Frame* key = keyAt(hub.layers, hub.currentLayer, hub.playback().currentKey);
    PressPick found;
    if (!key)
        return found;
    if (switches.handles)
        found.handle = shapes.pickAt(point);
    if (switches.handles && dots && !ctrlOnly && hub.display().drawMiddleDots)
        for (const PickResult& dot : {shapes.pickMiddleDot(point), shapes.pickRatioHandle(point)}) {
            // Only a selected figure's dots are grabbed: a press on another
            // figure's limb takes the figure. A drawing is grabbed by its
            // origin and strokes, not by the dots of the segments along it.
            // An ellipse's middle dot is its centre, where its body is grabbed.
            const Figure* owner = key->findFigure(dot.figureId);
            const int index = owner ? owner->segmentIndex(dot.segmentId) : -1;
            if (index < 0 ||
                (dot.middleDot && owner->segments[std::size_t(index)].type == Segment::Ellipse))
                continue;
            const auto& selected = hub.selection().selectedFigureIds;
            // The dot must be strictly nearer than what is held so far, and the two dots compete
            // in turn. With an end at 6, a middle dot at 4 and a ratio handle at 5, the middle dot
            // is taken.
            if (!figureHasDrawingStrokes(*owner) &&
                std::find(selected.begin(), selected.end(), owner->id) != selected.end() &&
                dot.distance < found.handle.distance)
                found.handle = dot;
        }
    const bool bodies = nearest && switches.bodies && !ctrlOnly;
    if (found.handle.figureId == -1 && bodies) {
        found.handle = shapes.pickNearestFigure(point);
        // A body hit stands for the figure as a whole, so no segment is reported as the grabbed
        // handle.
        found.handle.segmentId = -1;
    }
    // pickAt is given no key, so its figure is looked up here. An id this key does not have gives
    // null, and the picks below get their turn.
    found.figure = key->findFigure(found.handle.figureId);
    if (!found.figure && bodies)
        found.figure = figureUnder(*key, point, shapes); // what a clip segment shows
    if (!found.figure && nearest && switches.drawings)
        found.figure = key->findFigure(
            drawingStrokeFigureAt(hub, *key, point, &found.strokeIndex, &found.strokeSegmentId));
    return found;
}

int otherLayerPickAt(Hub& hub, QPointF point, PickSwitches switches, bool ctrlOnly, int first) {
    const int startLayer = hub.currentLayer;
    const int startKey = hub.playback().currentKey;
    const bool startOnTween = hub.playback().onTweenFrame;
    for (int layer = std::max(first, 0); layer < int(hub.layers.size()); ++layer) {
        if (layer == startLayer || !hub.layers[std::size_t(layer)].visible)
            continue;
        // The pick works on the hub's current layer and key, so both are set for this one call.
        // They are put back before the result is looked at, which covers both the return and the
        // next round.
        hub.currentLayer = layer;
        hub.playback().syncCurrentKeyFromPlayhead();
        // Only whether a figure was found is kept, not the pick itself.
        const bool found = pickOnCurrentKey(hub, point, switches, true, ctrlOnly).figure;
        hub.currentLayer = startLayer;
        hub.playback().currentKey = startKey;
        hub.playback().onTweenFrame = startOnTween;
        if (found)
            return layer;
    }
    return -1;
}

PressPick pickOnOtherLayers(Hub& hub, QPointF point, PickSwitches switches, bool ctrlOnly) {
    // A layer that cannot be switched to is passed over, and the search resumes with the one after
    // it.
    for (int layer = otherLayerPickAt(hub, point, switches, ctrlOnly, 0); layer >= 0;
         layer = otherLayerPickAt(hub, point, switches, ctrlOnly, layer + 1))
        if (hub.layerCommands().switchToLayer(layer))
            return pickOnCurrentKey(hub, point, switches, true, ctrlOnly);
    return {};
}
