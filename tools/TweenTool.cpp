#include "tools/TweenTool.h"

#include "core/Hub.h"
#include "core/DisplayService.h"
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
bool blendTarget(Hub& director, TweenDrag& drag, ToolEditStep& step, double t) {
    Frame* key = keyAt(director.layers, director.currentLayer, drag.targetKey);
    if (!key)
        return false;
    director.playback().currentKey = drag.targetKey;
    Figure* figure = key->findFigure(drag.tweenFigureId);
    if (!figure)
        return false;
    step.open(director, drag.targetKey);
    *figure = director.frames().blendFigures(
        drag.startFigure, t < 0 ? drag.prevKeyFigure : drag.nextKeyFigure, std::abs(t));
    drag.tweenFigurePosition = figure->location;
    director.buildFigure(*key, director.currentLayer, drag.tweenFigureId);
    return true;
}

} // namespace

bool TweenTool::press(const ToolPointerEvent&) {
    // A step a gesture ended elsewhere left open is not this gesture's.
    if (director)
        blendStep.end(*director);
    return false;
}

void TweenTool::deactivate() {
    if (director)
        blendStep.end(*director);
}

double TweenTool::amountFor(double dx) {
    return std::clamp(dx / 200.0, -1.0, 1.0);
}

bool TweenTool::move(const ToolPointerEvent& event) {
    if (!director)
        return false;
    CanvasInputService& input = director->canvasInput();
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
        if (std::abs(t) > 1e-4 && blendTarget(*director, drag, blendStep, t)) {
            director->updateViewer(true);
            director->markModified();
        }
    }
    input.gestureLastPoint = event.position;
    return true;
}

bool TweenTool::release(const ToolPointerEvent& event) {
    if (!director)
        return false;
    TweenDrag& drag = director->canvasInput().tweenDrag;
    if (!drag.tweenActive)
        return false;
    const double t = amountFor(event.position.x() - drag.tweenPressPoint.x());
    drag.tweenAmount = t;
    const int layer = director->currentLayer;
    if (drag.tweenDragStarted && std::abs(t) > 1e-4) {
        // An in-between becomes a key first, which then takes the blend; the
        // two undo as one step.
        Undo& undo = *Undo::instance();
        bool inserted = false;
        if (drag.startOnTween && director->frames().isTweenFrame(drag.startFrame, layer) &&
            !drag.keyCreated) {
            const auto revision = undo.revision();
            director->keys().insertKeyFromTween(drag.startFrame);
            inserted = undo.revision() != revision;
            if (inserted)
                undo.setTopEntryMode(LinkFirst);
            drag.keyCreated = true;
            const int owner = director->frames().findKeyForFrame(drag.startFrame, layer, true).key;
            drag.targetKey = owner == drag.startFrame ? owner : director->playback().playhead;
        }
        if (blendTarget(*director, drag, blendStep, t)) {
            director->updateThumbnail(drag.targetKey);
            blendStep.commit(*director);
            director->updateViewer(false);
            director->markModified();
        }
        if (inserted)
            undo.setTopEntryMode(undo.undoEntries().back().kind == FrameInsertUndo ? LinkAlone
                                                                                   : LinkLast);
    }
    // Back at its press point the drag gives the key back as it was.
    blendStep.cancel(*director);
    if (drag.restoreOnions) {
        // Saved together, the counts come back together: the link would copy
        // the second over the first.
        DisplayService& display = director->display();
        const bool linked = std::exchange(display.linkOnionCounts, false);
        display.setPrevOnionCount(drag.savedPrevOnions);
        display.setNextOnionCount(drag.savedNextOnions);
        display.linkOnionCounts = linked;
    }
    drag = TweenDrag();
    return true;
}
