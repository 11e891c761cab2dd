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
#include "strokes/AnchorEditing.h"

#include <algorithm>

namespace {

// Stroke topology cannot change on an in-between frame or inside a morph.
bool refused(Hub& director) {
    if (director.playback().onTweenFrame) {
        director.warnTweenActionBlocked();
        return true;
    }
    if (morphServices().isMorphSessionOpen()) {
        director.warnMorphTopologyBlocked();
        return true;
    }
    return false;
}

// An anchor or one of its handles: Delete then means that anchor.
bool targetsAnAnchor(const DrawingStrokeEditTarget& target) {
    return target.segmentId >= 0 && target.strokeIndex >= 0 && target.anchorIndex >= 0 &&
           target.part >= Anchor && target.part <= EndAnchor;
}

struct StrokeOwner {
    Frame* key = nullptr;
    Figure* figure = nullptr;
    Segment* segment = nullptr;
};

// The first selected figure of the current key and its segment holding the
// strokes; empty pointers when one is missing.
StrokeOwner strokeOwner(Hub& director, int segmentId) {
    StrokeOwner owner;
    if (director.selection().selectedFigureIds.empty())
        return owner;
    owner.key = keyAt(director.layers, director.currentLayer, director.playback().currentKey);
    owner.figure =
        owner.key ? owner.key->findFigure(director.selection().selectedFigureIds.front()) : nullptr;
    owner.segment = owner.figure ? owner.figure->drawingTargetSegment(segmentId) : nullptr;
    return owner;
}

int realSegmentCount(const Figure& figure) {
    return int(std::count_if(figure.segments.begin(), figure.segments.end(),
                             [](const Segment& s) { return !s.polyfillPlaceholder; }));
}

void finishStrokeEdit(Hub& director, const StrokeOwner& owner, const Frame& before) {
    owner.figure->alignSegmentsToDrawings(director.utilities);
    owner.figure->invalidateRenderCache();
    director.buildFigure(*owner.key, director.currentLayer, owner.figure->id);
    Undo::instance()->beginFrameEdit(before, director.playback().currentKey, director.currentLayer);
    Undo::instance()->commitFrameEdit(*owner.key);
    director.refreshAfterEdit(director.playback().currentKey);
}

} // namespace

bool deleteDrawingStrokeEditAnchor(Hub& director) {
    if (refused(director))
        return true;
    const DrawingStrokeEditTarget target =
        director.canvasInput().drawingStrokeEditTarget.anchorTarget();
    if (!targetsAnAnchor(target))
        return false;
    const StrokeOwner owner = strokeOwner(director, target.segmentId);
    if (!owner.segment || owner.segment->drawingStrokes.empty())
        return false;
    const Frame before = *owner.key;
    owner.figure->refreshDrawingSegment(*owner.segment, director.utilities);
    const AnchorDeleteResult result = deleteEditTargetAnchor(*owner.figure, target);
    if (!result.changed) {
        *owner.key = before;
        return false;
    }
    if (result.strokeRemoved) {
        director.canvasInput().activeDrawingStrokeIndex = -1;
        director.canvasInput().drawingStrokeEditTarget = DrawingStrokeEditTarget();
    } else if (result.next.isComplete()) {
        director.canvasInput().drawingStrokeEditTarget = result.next;
        if (director.canvasInput().activeDrawingStrokeIndex >= 0)
            director.canvasInput().activeDrawingStrokeIndex = result.next.strokeIndex;
    } else {
        director.canvasInput().drawingStrokeEditTarget = DrawingStrokeEditTarget();
    }
    finishStrokeEdit(director, owner, before);
    director.canvasInput().updateDrawingStrokeEditAnchor(false);
    return true;
}

bool deleteActiveDrawingStroke(Hub& director) {
    if (refused(director))
        return true;
    if (director.tools().activeTool != ToolId::Edit ||
        director.selection().selectedFigureIds.empty() ||
        director.canvasInput().activeDrawingStrokeIndex < 0)
        return false;
    int segmentId = -1;
    director.tools().activeDrawingStrokeId(&segmentId);
    if (segmentId < 0 || targetsAnAnchor(director.canvasInput().drawingStrokeEditTarget))
        return false;
    const StrokeOwner owner = strokeOwner(director, segmentId);
    const int index = director.canvasInput().activeDrawingStrokeIndex;
    if (!owner.segment || index >= int(owner.segment->drawingStrokes.size()))
        return false;
    if (owner.segment->drawingStrokes.size() < 2) {
        // The last stroke of a one-limb figure takes the figure with it; a
        // figure with more limbs keeps its last stroke.
        if (realSegmentCount(*owner.figure) > 1) {
            director.showTransientStatus(
                QObject::tr("The last stroke of a segment stays while the figure has other "
                            "segments: delete the segment instead."),
                4000);
            return true;
        }
        director.canvasInput().drawingStrokeEditTarget = DrawingStrokeEditTarget();
        director.canvasInput().clearDrawingStrokeEditAnchor();
        director.canvasInput().activeDrawingStrokeIndex = -1;
        director.canvasInput().activeDrawingStrokeSegment = -1;
        director.figures().deleteSelection(false);
        return true;
    }
    const Frame before = *owner.key;
    owner.figure->refreshDrawingSegment(*owner.segment, director.utilities);
    auto& strokes = owner.segment->drawingStrokes;
    strokes.erase(strokes.begin() + index);
    director.canvasInput().activeDrawingStrokeIndex = std::min(index, int(strokes.size()) - 1);
    director.canvasInput().drawingStrokeEditTarget = DrawingStrokeEditTarget();
    director.canvasInput().clearDrawingStrokeEditAnchor();
    finishStrokeEdit(director, owner, before);
    return true;
}
