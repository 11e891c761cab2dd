/*
 * Carries out the two deletions the edit tool offers on drawing strokes: one anchor, or the whole
 * active stroke. Both first let refused() stop the edit on a tween frame or inside a morph
 * session, then find the key, figure and segment through strokeOwner(). They change the strokes in
 * place in the live key, with a copy of the frame taken beforehand, and both end in
 * finishStrokeEdit(), which rebuilds the figure and records the undo step. The stroke index and
 * edit target held by the canvas input must be moved or cleared along with the strokes they point
 * into.
 */
#include "core/canvasedit/StrokeDeletes.h"

#include "core/Hub.h"
#include "core/MorphServices.h"
#include "core/ToolService.h"
#include "core/Undo.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "geometry/DrawingSegments.h"
#include "strokes/AnchorEditing.h"

#include <algorithm>

namespace {

// Stroke topology cannot change on an in-between frame or inside a morph.
bool refused(Hub& hub) {
    if (hub.playback().onTweenFrame) {
        hub.warnTweenActionBlocked();
        return true;
    }
    if (morphServices().isMorphSessionOpen()) {
        hub.warnMorphTopologyBlocked();
        return true;
    }
    return false;
}

// An anchor or one of its handles: Delete then means that anchor.
bool targetsAnAnchor(const DrawingStrokeEditTarget& target) {
    // The range test on part relies on the enum order, where the anchor and its handles lie
    // between Anchor and EndAnchor.
    return target.segmentId >= 0 && target.strokeIndex >= 0 && target.anchorIndex >= 0 &&
           target.part >= Anchor && target.part <= EndAnchor;
}

// Pointers into the live layers. They hold only while the key's figures and segments are neither
// replaced nor reallocated.
struct StrokeOwner {
    Frame* key = nullptr;
    Figure* figure = nullptr;
    Segment* segment = nullptr;
};

// The first selected figure of the current key and its segment holding the
// strokes; empty pointers when one is missing.
StrokeOwner strokeOwner(Hub& hub, int segmentId) {
    StrokeOwner owner;
    if (hub.selection().selectedFigureIds.empty())
        return owner;
    owner.key = keyAt(hub.layers, hub.currentLayer, hub.playback().currentKey);
    owner.figure =
        owner.key ? owner.key->findFigure(hub.selection().selectedFigureIds.front()) : nullptr;
    owner.segment = owner.figure ? owner.figure->drawingTargetSegment(segmentId) : nullptr;
    return owner;
}

// Placeholders are left out, so a figure with one real segment and two placeholders counts as 1.
int realSegmentCount(const Figure& figure) {
    return int(std::count_if(figure.segments.begin(), figure.segments.end(),
                             [](const Segment& s) { return !s.polyfillPlaceholder; }));
}

// Shared end of both deletions. The segments are aligned and the figure rebuilt before
// commitFrameEdit() is given the key, so that the recorded state is the finished one. The caller
// must have copied before ahead of its first change.
void finishStrokeEdit(Hub& hub, const StrokeOwner& owner, const Frame& before) {
    alignSegmentsToDrawings(*owner.figure, hub.utilities);
    owner.figure->invalidateRenderCache();
    hub.buildFigure(*owner.key, hub.currentLayer, owner.figure->id);
    Undo::instance()->beginFrameEdit(before, hub.playback().currentKey, hub.currentLayer);
    Undo::instance()->commitFrameEdit(*owner.key);
    hub.refreshAfterEdit(hub.playback().currentKey);
}

} // namespace

bool deleteDrawingStrokeEditAnchor(Hub& hub) {
    if (refused(hub))
        return true;
    const DrawingStrokeEditTarget target = hub.canvasInput().drawingStrokeEditTarget.anchorTarget();
    if (!targetsAnAnchor(target))
        return false;
    const StrokeOwner owner = strokeOwner(hub, target.segmentId);
    if (!owner.segment || owner.segment->drawingStrokes.empty())
        return false;
    // Copied before refreshDrawingSegment(), which works on the live segment: undo then returns to
    // the state before the refresh too, and a deletion that changes nothing can be rolled back
    // whole.
    const Frame before = *owner.key;
    refreshDrawingSegment(*owner.figure, *owner.segment, hub.utilities);
    const AnchorDeleteResult result = deleteEditTargetAnchor(*owner.figure, target);
    if (!result.changed) {
        *owner.key = before;
        return false;
    }
    // Three outcomes: the stroke went with its anchor, so nothing stays active; another anchor
    // takes over the edit; or the stroke remains with no anchor to edit.
    if (result.strokeRemoved) {
        hub.canvasInput().activeDrawingStrokeIndex = -1;
        hub.canvasInput().drawingStrokeEditTarget = DrawingStrokeEditTarget();
    } else if (result.next.isComplete()) {
        hub.canvasInput().drawingStrokeEditTarget = result.next;
        // An index of -1 means no active stroke and stays so; the deletion must not activate one.
        if (hub.canvasInput().activeDrawingStrokeIndex >= 0)
            hub.canvasInput().activeDrawingStrokeIndex = result.next.strokeIndex;
    } else {
        hub.canvasInput().drawingStrokeEditTarget = DrawingStrokeEditTarget();
    }
    finishStrokeEdit(hub, owner, before);
    hub.canvasInput().updateDrawingStrokeEditAnchor(false);
    return true;
}

bool deleteActiveDrawingStroke(Hub& hub) {
    if (refused(hub))
        return true;
    if (hub.tools().activeTool != ToolId::Edit || hub.selection().selectedFigureIds.empty() ||
        hub.canvasInput().activeDrawingStrokeIndex < 0)
        return false;
    int segmentId = -1;
    hub.tools().activeDrawingStrokeId(&segmentId);
    // An anchor under edit has precedence, so this answers false and leaves it to
    // deleteDrawingStrokeEditAnchor().
    if (segmentId < 0 || targetsAnAnchor(hub.canvasInput().drawingStrokeEditTarget))
        return false;
    const StrokeOwner owner = strokeOwner(hub, segmentId);
    const int index = hub.canvasInput().activeDrawingStrokeIndex;
    if (!owner.segment || index >= int(owner.segment->drawingStrokes.size()))
        return false;
    if (owner.segment->drawingStrokes.size() < 2) {
        // The last stroke of a one-limb figure takes the figure with it; a
        // figure with more limbs keeps its last stroke.
        if (realSegmentCount(*owner.figure) > 1) {
            // Answers true although nothing was deleted: the request is used up by the message.
            hub.showTransientStatus(
                QObject::tr("The last stroke of a segment stays while the figure has other "
                            "segments: delete the segment instead."),
                4000);
            return true;
        }
        // Everything that points at the stroke is reset before its figure goes.
        hub.canvasInput().drawingStrokeEditTarget = DrawingStrokeEditTarget();
        hub.canvasInput().clearDrawingStrokeEditAnchor();
        hub.canvasInput().activeDrawingStrokeIndex = -1;
        hub.canvasInput().activeDrawingStrokeSegment = -1;
        hub.figures().deleteSelection(false);
        return true;
    }
    const Frame before = *owner.key;
    refreshDrawingSegment(*owner.figure, *owner.segment, hub.utilities);
    auto& strokes = owner.segment->drawingStrokes;
    strokes.erase(strokes.begin() + index);
    // The stroke that moved into the gap becomes active, or the new last one: of three strokes,
    // deleting index 0 leaves 0 active, deleting index 2 leaves 1. At least one stroke remains,
    // since fewer than two were handled above.
    hub.canvasInput().activeDrawingStrokeIndex = std::min(index, int(strokes.size()) - 1);
    hub.canvasInput().drawingStrokeEditTarget = DrawingStrokeEditTarget();
    hub.canvasInput().clearDrawingStrokeEditAnchor();
    finishStrokeEdit(hub, owner, before);
    return true;
}
