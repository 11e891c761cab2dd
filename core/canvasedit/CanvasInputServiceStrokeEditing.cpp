// The edit tool on drawing strokes: grabbing, dragging, inserting and
// toggling anchors, the options bar's anchor commands, and multi-stroke
// build sessions.
#include "core/Director.h"

#include "core/SceneNotices.h"
#include "core/ToolService.h"
#include "core/Undo.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "geometry/DrawingSegments.h"
#include "model/Figure.h"
#include "strokes/AnchorEditing.h"
#include "strokes/StrokeEditTarget.h"

namespace {

// The one selected figure on the current key while the edit tool is on and
// it holds drawing strokes; null otherwise.
Figure* editedDrawingFigure(Hub& hub, Frame*& key) {
    const auto& ids = hub.selection().selectedFigureIds;
    // The key is filled in before the tests, so it can be set although the result is null. A
    // non-null figure guarantees a non-null key, which the callers rely on when they dereference
    // it.
    key = keyAt(hub.layers, hub.currentLayer, hub.playback().currentKey);
    if (hub.tools().activeTool != ToolId::Edit || ids.size() != 1 || !key)
        return nullptr;
    Figure* figure = key->findFigure(ids.front());
    return figure && figureHasDrawingStrokes(*figure) ? figure : nullptr;
}

// Opens a frame edit unless one is pending; true when this call opened it.
bool openStrokeEdit(Hub& hub, Frame& key) {
    // An edit already pending absorbs this change. On false the caller must neither commit nor
    // abandon, because the entry belongs to whoever opened it.
    if (Undo::instance()->isPending())
        return false;
    Undo::instance()->beginFrameEdit(key, hub.playback().currentKey, hub.currentLayer);
    return true;
}

// An edit of a stroke made on a press or a click: rebuilt, one undo step.
void commitStrokeEdit(Hub& hub, Frame& key, Figure& figure) {
    // The commit comes after the realignment and the rebuild, so that what they change in the key
    // falls into the same undo step.
    hub.canvasInput().realignDrawingSegments(figure);
    figure.invalidateRenderCache();
    tellInkMeshesChanged(figure.id);
    hub.buildFigure(key, hub.currentLayer, figure.id);
    Undo::instance()->commitFrameEdit(key);
    hub.refreshAfterEdit(hub.playback().currentKey);
}

} // namespace

// Returns true when the press is used up, even if the edit it asked for failed. A double click on
// a point toggles its corner, Alt away from a point inserts an anchor, and any other hit grabs the
// target for dragStrokeEditTarget. A double click away from a point is therefore an ordinary grab,
// unless Alt is held.
bool CanvasInputService::pressStrokeEditTarget(QPointF point, bool altOnly, bool doubleClick) {
    Frame* key = nullptr;
    Figure* figure = editedDrawingFigure(m_hub, key);
    if (!figure || m_hub.tools().editSelectionMode == 1)
        return false;
    const DrawingStrokeEditHit hit =
        hitTestDrawingStrokeEditTarget(*figure, point, &drawingStrokeEditTarget, true);
    if (!hit.isComplete())
        return false;
    const DrawingStrokeEditTarget target = hit;
    // Compares by enumerator order: a part added between these two would count as a point here and
    // in topBarEditAnchorCommand.
    const bool onPoint = target.part >= Anchor && target.part <= EndAnchor;
    // State from an earlier drag must not leak into this one: a left-over snapshot or
    // broken-handle flag would alter how the next drag reshapes the stroke.
    strokeDragSnapshot.clear();
    editHandlesBroken = false;
    editTargetMoved = false;
    if (onPoint && doubleClick) {
        const bool opened = openStrokeEdit(m_hub, *key);
        toggleEditTargetCorner(*figure, target);
        drawingStrokeEditTarget = target.anchorTarget();
        if (opened)
            commitStrokeEdit(m_hub, *key, *figure);
        pressIgnored = true;
        return true;
    }
    if (!onPoint && altOnly) {
        const bool opened = openStrokeEdit(m_hub, *key);
        DrawingStrokeEditTarget inserted;
        if (!insertAnchorAtPoint(*figure, target, point, &inserted)) {
            if (opened)
                Undo::instance()->abandonPending(FrameEditUndo);
            pressIgnored = true;
            return true;
        }
        drawingStrokeEditTarget = inserted;
        updateActiveDrawingStroke(figure, point, inserted.strokeIndex, inserted.segmentId);
        if (opened)
            commitStrokeEdit(m_hub, *key, *figure);
        pressIgnored = true;
        return true;
    }
    drawingStrokeEditTarget = target;
    m_hub.selection().selectedSegment = -1;
    // An Alt press that gets this far is on a point, since the branch above returns for everything
    // else. The flag lasts for the whole drag and is passed on with each step.
    if (altOnly && (target.part == OutHandle || target.part == InHandle)) {
        editHandlesBroken = true;
        breakEditTargetHandles(*figure, target);
    }
    if (target.part == Piece)
        captureStrokeDragSnapshot(*figure, target);
    // The two points part ways once the drag starts: the last point follows the pointer to skip
    // steps without movement, while the press point stays fixed as the origin for piece drags.
    gestureLastPoint = editPressPoint = point;
    updateActiveDrawingStroke(figure, point, target.strokeIndex, target.segmentId);
    updateDrawingStrokeEditAnchor(true);
    m_hub.redrawCanvasAndTimeline();
    m_hub.updateProperties();
    return true;
}

void CanvasInputService::captureStrokeDragSnapshot(const Figure& figure,
                                                   const DrawingStrokeEditTarget& target) {
    // Cleared first so that each early exit leaves an empty snapshot, which dragStrokeEditTarget
    // refuses for a piece.
    strokeDragSnapshot.clear();
    if (!target.isComplete())
        return;
    Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    const Figure* held = key ? key->findFigure(figure.id) : nullptr;
    // A point on a piece reshapes it from the strokes as they were now.
    if (const Segment* segment = held ? held->drawingTargetSegment(target.segmentId) : nullptr)
        strokeDragSnapshot = segment->drawingStrokes;
}

void CanvasInputService::dragStrokeEditTarget(QPointF point) {
    Frame* key = nullptr;
    Figure* figure = editedDrawingFigure(m_hub, key);
    const DrawingStrokeEditTarget& target = drawingStrokeEditTarget;
    Segment* segment = figure ? figure->drawingTargetSegment(target.segmentId) : nullptr;
    if (!segment || !target.isComplete() || point == gestureLastPoint)
        return;
    // The undo entry opens on the first real movement, not on the press, and later steps share it.
    // Nothing here commits it.
    if (!canvasDragActive) {
        if (!Undo::instance()->isPending())
            Undo::instance()->beginFrameEdit(*key, m_hub.playback().currentKey, m_hub.currentLayer);
        canvasDragActive = true;
    }
    if (target.part == Piece) {
        // The snapshot must match the segment stroke for stroke. With three strokes held, indices
        // 0 to 2 pass; an index of 3, or a segment that now has four strokes, stops the step.
        if (strokeDragSnapshot.size() != segment->drawingStrokes.size() ||
            target.strokeIndex >= int(strokeDragSnapshot.size()))
            return;
        // Every step reshapes the piece from the strokes at the press.
        segment->drawingStrokes = strokeDragSnapshot;
        // The offset is measured from the press, not from the last step. Pressed at x 100 and
        // dragged to 104, then 110, the piece moves by 4, then by 10 from its original shape;
        // without restoring the strokes first, the two would add up to 14.
        dragEditTargetPiece(*figure, target, point - editPressPoint,
                            &strokeDragSnapshot[std::size_t(target.strokeIndex)]);
    } else {
        dragEditTarget(*figure, target, point, editHandlesBroken);
    }
    editTargetMoved = true;
    gestureLastPoint = point;
    tellInkMeshesChanged(figure->id);
    m_hub.buildFigure(*key, m_hub.currentLayer, figure->id);
    tellKeyContentChanged(m_hub.currentLayer, m_hub.playback().currentKey);
    m_hub.redrawCanvas();
}

void CanvasInputService::topBarEditAnchorCommand(int command) {
    Frame* key = nullptr;
    Figure* figure = editedDrawingFigure(m_hub, key);
    const DrawingStrokeEditTarget& target = drawingStrokeEditTarget;
    // Commands outside the MakeSharp to BreakHandles range are ignored, as are targets that are
    // not points, before any undo entry is opened.
    if (!figure || command < MakeSharp || command > BreakHandles || !target.isComplete() ||
        target.part < Anchor || target.part > EndAnchor)
        return;
    const bool opened = openStrokeEdit(m_hub, *key);
    if (!applyAnchorCommand(*figure, target, command)) {
        if (opened)
            Undo::instance()->abandonPending(FrameEditUndo);
        return;
    }
    // The command has changed the strokes, so a snapshot taken before it must not be used to
    // restore them.
    drawingStrokeEditTarget = target.anchorTarget();
    strokeDragSnapshot.clear();
    if (opened)
        commitStrokeEdit(m_hub, *key, *figure);
}

// Resets the transform box only; the grabbed target is reset separately by
// clearDrawingStrokeEditTarget.
void CanvasInputService::clearDrawingStrokeEditAnchor() {
    strokeBox = StrokeTransformBox();
}

bool CanvasInputService::endMultiStrokeBuildSession() {
    // Read before the reset wipes it. Without an active session the box is still cleared, but the
    // selection stays and false is returned.
    const bool wasActive = multiStrokeSession.isActive();
    multiStrokeSession = MultiStrokeBuildSession();
    clearDrawingStrokeEditAnchor();
    if (!wasActive)
        return false;
    // The built figure is done with: nothing stays picked for the next stroke.
    SelectionService& selection = m_hub.selection();
    selection.clearPick();
    selection.selectionFocus = 0;
    clearDrawingStrokeEditTarget();
    m_hub.updateProperties();
    m_hub.redrawCanvasAndTimeline();
    emit m_hub.asDirector().multiStrokeBuildSessionChanged();
    return true;
}

void CanvasInputService::topBarDrawTogetherClicked() {
    // Works as a toggle: a click during a session ends it and stops here, otherwise the click
    // starts one.
    if (endMultiStrokeBuildSession())
        return;
    multiStrokeSession.active = true;
    emit m_hub.asDirector().multiStrokeBuildSessionChanged();
}

QString CanvasInputService::multiStrokeStatusText() const {
    const MultiStrokeBuildSession& session = multiStrokeSession;
    // Goes from the most specific state to the least, since a session with a segment would also
    // pass the figure test. Figure 4 with segment 2 gives the first text, figure 4 with segment -1
    // the second. An id of 0 counts as set, and with no session the text is empty.
    if (session.segmentId >= 0)
        return tr("Adding strokes to figure %1, segment %2 — press Esc to finish")
            .arg(session.figureId)
            .arg(session.segmentId);
    if (session.figureId >= 0)
        return tr("Combining strokes on figure %1 — press Esc to finish").arg(session.figureId);
    if (session.active)
        return tr("Draw Connected — next strokes share a figure (Esc to finish)");
    return QString();
}

void CanvasInputService::clearDrawingStrokeEditTarget() {
    drawingStrokeEditTarget = DrawingStrokeEditTarget();
}
