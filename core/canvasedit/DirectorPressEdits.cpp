// The edits a left press of the move, edit and IK tools makes on the spot
// (re-rooting a figure, tearing a segment off, the temporary root) and the
// undo entry and cache upkeep of the drag that follows.
#include "core/Director.h"

#include "core/Undo.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/canvasedit/PressEdits.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"

// Opens the drag's undo entry at most once: canvasDragActive makes later calls return at once. It
// has to run before the key is changed, so that the entry starts from the state before the
// gesture. An entry that is already pending is kept and the gesture joins it.
void openGestureEdit(Director& director, Frame& key) {
    CanvasInputService& input = director.canvasInput();
    if (input.canvasDragActive)
        return;
    if (!Undo::instance()->isPending())
        Undo::instance()->beginFrameEdit(key, director.playback().currentKey,
                                         director.currentLayer);
    input.canvasDragActive = true;
}

void rerootAtPressedSegment(Director& director, int figureId) {
    Frame* key =
        keyAt(director.layers, director.currentLayer, director.playback().currentKey);
    Figure* figure = key ? key->findFigure(figureId) : nullptr;
    SelectionService& selection = director.selection();
    // A selected segment of -1 or one from another figure gives a negative index here, so the
    // press changes nothing and opens no undo entry.
    if (!figure || figure->segmentIndex(selection.selectedSegment) < 0)
        return;
    openGestureEdit(director, *key);
    Utilities& shapes = director.utilities ? *director.utilities : Utilities::instance();
    *figure = shapes.changeFigureRoot(*figure, selection.selectedSegment, false);
    // The re-rooted copy has replaced the figure in place, so its shapes are rebuilt under the
    // same id. The segment selection is then cleared, leaving the whole figure selected.
    director.buildFigure(*key, director.currentLayer, figureId);
    selection.selectedSegment = -1;
    selection.selectedFigureIds = {figureId};
    selection.primaryFigureId = figureId;
}

bool ripOffAtPress(Director& director, QPointF point) {
    CanvasInputService& input = director.canvasInput();
    Frame* key =
        keyAt(director.layers, director.currentLayer, director.playback().currentKey);
    if (!key || !director.selection().canRipOffSelectedSegment())
        return false;
    // Remembers whether this press starts the gesture. If the tear fails, only a gesture opened
    // here is undone; one that was already running keeps its entry and its flag.
    const bool opened = !input.canvasDragActive;
    openGestureEdit(director, *key);
    if (!director.keys().ripOffSegment(point, true)) {
        if (opened) {
            Undo::instance()->abandonPending(FrameEditUndo);
            input.canvasDragActive = false;
        }
        return false;
    }
    // Read after ripOffSegment, since the drag takes whatever figure is primary once the tear has
    // succeeded. The press point is stored as the last gesture point, so the drag is measured from
    // there.
    const int made = director.selection().primaryFigureId;
    input.selectionDrag = SelectionDrag{made, false, {}};
    input.gestureLastPoint = point;
    return true;
}

void toggleTemporaryRootAtPress(Director& director) {
    SelectionService& selection = director.selection();
    Frame* key =
        keyAt(director.layers, director.currentLayer, director.playback().currentKey);
    Figure* figure = key && !selection.selectedFigureIds.empty()
                         ? key->findFigure(selection.selectedFigureIds.front())
                         : nullptr;
    if (figure) {
        // A figure hanging on another turns about its attach point; a lone
        // root already is the root.
        const int segment = selection.selectedSegmentId();
        // A second press on the same segment clears the temporary root: with 4 set, pressing 4
        // gives -1 and pressing 7 gives 7. A segment that cannot be a root also gives -1.
        figure->tempRootSegmentId =
            !director.figures().canRootAtSelectedSegment() || figure->tempRootSegmentId == segment
                ? -1
                : segment;
    }
    // The press sets the root only: no drag follows.
    selection.grabOffset = QPointF(-1.0, -1.0);
    director.updateViewer(false);
    director.updateProperties();
    director.updateTopBar();
}

// Moves the cached geometry along with a dragged figure instead of rebuilding it. Only caches
// marked valid are shifted, the pixmap is dropped, and figure.location is left to the caller.
void shiftFigureCaches(Figure& figure, QPointF offset) {
    for (Segment& segment : figure.segments)
        if (!segment.polyfillPlaceholder)
            translateSegmentShape(segment.shape, offset);
    if (figure.cachedOutlineValid)
        figure.cachedOutline.translate(offset);
    if (!figure.fillUnionPathStale)
        figure.fillUnionPath.translate(offset);
    figure.invalidateCachedPixmap();
}

void translateSegmentShape(SegmentShape& shape, QPointF offset) {
    shape.start += offset;
    shape.end += offset;
    shape.midPoint += offset;
    shape.sidePoint += offset;
    // A placed path moves with its centre; the others lie in the scene.
    if (shape.needsPlacement()) {
        shape.center += offset;
    } else {
        shape.path.translate(offset);
        shape.centerLine.translate(offset);
    }
    // Baked data still holds the old positions, so it is emptied together with its flags; a flag
    // left true would pass off the empty data as current.
    shape.bakedOutline = QPainterPath();
    shape.bakedOutlineValid = false;
    shape.bakedSamples.clear();
    shape.bakedSamplesValid = false;
}
