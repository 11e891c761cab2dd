#include "tools/TweenTool.h"

#include "core/DisplayService.h"
#include "core/Hub.h"
#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "model/Figure.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Blends the dragged figure of the target key toward the neighbouring pose;
// the first blend of a gesture opens its undo step. False without a target.
bool blendTarget(Hub& hub, TweenDrag& drag, ToolEditStep& step, double t) {
    Frame* key = keyAt(hub.layers, hub.currentLayer, drag.targetKey);
    if (!key)
        return false;
    hub.playback().currentKey = drag.targetKey;
    Figure* figure = key->findFigure(drag.tweenFigureId);
    if (!figure)
        return false;
    step.open(hub, drag.targetKey);
    *figure = hub.frames().blendFigures(
        drag.startFigure, t < 0 ? drag.prevKeyFigure : drag.nextKeyFigure, std::abs(t));
    drag.tweenFigurePosition = figure->location;
    hub.buildFigure(*key, hub.currentLayer, drag.tweenFigureId);
    return true;
}

} // namespace

bool TweenTool::press(const ToolPointerEvent&) {
    // A step a gesture ended elsewhere left open is not this gesture's.
    if (hub)
        blendStep.end(*hub);
    return false;
}

void TweenTool::deactivate() {
    if (hub)
        blendStep.end(*hub);
}

double TweenTool::amountFor(double dx) {
    return std::clamp(dx / 200.0, -1.0, 1.0);
}

bool TweenTool::move(const ToolPointerEvent& event) {
    if (!hub)
        return false;
    CanvasInputService& input = hub->canvasInput();
    TweenDrag& drag = input.tweenDrag;
    if (!drag.tweenActive || drag.tweenFigureId == -1)
        return false;
    input.captureInkPlacementSources();
    const QPointF travel = event.position - drag.tweenPressPoint;
    if (std::abs(travel.x()) > 2 || std::abs(travel.y()) > 2)
        drag.tweenDragStarted = true;
    if (!drag.tweenDragStarted) {
        drag.tweenAmount = 0;
        drag.tweenFigurePosition = drag.startFigure.location;
    } else {
        const double t = amountFor(travel.x());
        drag.tweenAmount = t;
        if (std::abs(t) > 1e-4 && blendTarget(*hub, drag, blendStep, t)) {
            hub->redrawCanvas();
            hub->markModified(keyContentChange(hub->currentLayer, drag.targetKey));
        }
    }
    input.gestureLastPoint = event.position;
    return true;
}

bool TweenTool::release(const ToolPointerEvent& event) {
    if (!hub)
        return false;
    TweenDrag& drag = hub->canvasInput().tweenDrag;
    if (!drag.tweenActive)
        return false;
    const double t = amountFor(event.position.x() - drag.tweenPressPoint.x());
    drag.tweenAmount = t;
    const int layer = hub->currentLayer;
    if (drag.tweenDragStarted && std::abs(t) > 1e-4) {
        // An in-between becomes a key first, which then takes the blend; the
        // two undo as one step.
        Undo& undo = *Undo::instance();
        bool inserted = false;
        if (drag.startOnTween && hub->frames().isTweenFrame(drag.startFrame, layer) &&
            !drag.keyCreated) {
            const auto revision = undo.revision();
            hub->keys().insertKeyFromTween(drag.startFrame);
            inserted = undo.revision() != revision;
            if (inserted)
                undo.setTopEntryMode(LinkFirst);
            drag.keyCreated = true;
            const int owner = hub->frames().findKeyForFrame(drag.startFrame, layer, true).key;
            drag.targetKey = owner == drag.startFrame ? owner : hub->playback().playhead;
        }
        if (blendTarget(*hub, drag, blendStep, t)) {
            hub->updateThumbnail(drag.targetKey);
            blendStep.commit(*hub);
            hub->redrawCanvasAndTimeline();
            hub->markModified(keyContentChange(layer, drag.targetKey));
        }
        if (inserted)
            undo.setTopEntryMode(undo.undoEntries().back().kind == FrameInsertUndo ? LinkAlone
                                                                                   : LinkLast);
    }
    // Back at its press point the drag gives the key back as it was.
    blendStep.cancel(*hub);
    if (drag.restoreOnions) {
        // Saved together, the counts come back together: the link would copy
        // the second over the first.
        DisplayService& display = hub->display();
        const bool linked = std::exchange(display.linkOnionCounts, false);
        display.setPrevOnionCount(drag.savedPrevOnions);
        display.setNextOnionCount(drag.savedNextOnions);
        display.linkOnionCounts = linked;
    }
    drag = TweenDrag();
    return true;
}
