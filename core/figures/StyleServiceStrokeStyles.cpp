// The style of the active drawing stroke: colour, thickness, brush, fill,
// closing and joins, each one undo step.
#include "core/SceneNotices.h"
#include "core/figures/StyleService.h"

#include "core/Hub.h"
#include "core/ToolSettingsService.h"
#include "core/Undo.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/SelectionService.h"
#include "core/figures/StyleEdits.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"

#include <cmath>

namespace {

// Writes gradient, texture and mode as one set. The paint is taken as given, so callers prepare it
// first: setDrawingStrokeFillPaint normalizes it, and setDrawingStrokeFillGradient gets it from
// fillPaintOfGradient.
void writeStrokeFill(DrawingStroke& stroke, const FillPaintData& paint) {
    stroke.setFillGradient(paint.paint);
    stroke.setFillTexture(paint.texture);
    stroke.setFillPaintMode(paint.paintMode);
}

} // namespace

// Three sources in order of precedence: a complete stroke edit target, the active stroke's
// segment, then the selected segment. With an incomplete target, an active segment of -1 and
// segment 6 selected, the answer is 6. It can be negative, which callers must test for.
int StyleService::activeDrawingSegmentId() const {
    const CanvasInputService& input = m_hub.canvasInput();
    if (input.drawingStrokeEditTarget.isComplete())
        return input.drawingStrokeEditTarget.segmentId;
    if (input.activeDrawingStrokeSegment >= 0)
        return input.activeDrawingStrokeSegment;
    return m_hub.selection().selectedSegment;
}

// Turns the active stroke index into the stroke's id, as found in the first selected figure on the
// current key. An empty string means there is no such stroke.
QString StyleService::activeDrawingStrokeId() const {
    const int index = m_hub.canvasInput().activeDrawingStrokeIndex;
    const int segmentId = activeDrawingSegmentId();
    if (index < 0 || segmentId < 0 || m_hub.selection().selectedFigureIds.empty())
        return {};
    const Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    const Figure* figure =
        key ? key->findFigure(m_hub.selection().selectedFigureIds.front()) : nullptr;
    const int segmentIndex = figure ? figure->segmentIndex(segmentId) : -1;
    if (segmentIndex < 0)
        return {};
    const auto& strokes = figure->segments[std::size_t(segmentIndex)].drawingStrokes;
    // An index can outlive the stroke it pointed to: index 2 in a list of two strokes gives an
    // empty id instead of reading past the end.
    return index < int(strokes.size()) ? strokes[std::size_t(index)].strokeId : QString();
}

// Runs edit on the active stroke of the selected figures in the selected frames, and handles
// caches, notices and undo for the stroke setters below. Single adds its own undo step, DragStep
// opens or continues a pending one, and DragEnd commits it. The result says whether a stroke
// changed for a DragStep, whether the committed entry had keys for a DragEnd, and whether a step
// was recorded otherwise.
bool StyleService::modifyActiveDrawingStroke(const StrokeEdit& edit, bool rebuild, EditCall call,
                                             bool dropInk) {
    const int strokeIndex = m_hub.canvasInput().activeDrawingStrokeIndex;
    if (strokeIndex < 0 || activeDrawingSegmentId() < 0 ||
        m_hub.selection().selectedFigureIds.empty())
        return false;
    // With no frame selected the edit falls back to the current key.
    std::vector<int> frames = m_hub.selection().selectedFrames;
    if (frames.empty())
        frames = {m_hub.playback().currentKey};
    // Fixed for the call: the first key written may change what the current key holds.
    const QString strokeId = activeDrawingStrokeId();
    const int layer = m_hub.currentLayer;

    // Edits one key in place and reports whether at least one figure in it was changed. Figures
    // without the segment or the stroke are passed over, so a mixed selection is fine.
    const auto apply = [&](int k) {
        Frame* key = keyAt(m_hub.layers, layer, k);
        if (!key)
            return false;
        bool changed = false;
        for (const int id : m_hub.selection().selectedFigureIds) {
            Figure* figure = key->findFigure(id);
            const int segmentIndex = figure ? figure->segmentIndex(activeDrawingSegmentId()) : -1;
            if (segmentIndex < 0)
                continue;
            // The id read from the current key goes along with the index. It is empty when the
            // current key has no stroke at that index.
            DrawingStroke* stroke = strokeByIdOrIndex(figure->segments[std::size_t(segmentIndex)],
                                                      strokeIndex, strokeId);
            if (!stroke)
                continue;
            // Order matters: the stroke is edited, then the cached results are dropped, then the
            // figure is rebuilt from the changed stroke.
            edit(*stroke, *figure);
            figure->invalidateRenderCache();
            m_hub.frames().invalidateCachedShapes(layer, id);
            m_hub.frames().invalidateCachedPixmaps(layer, id);
            // The two fill paint setters pass false for both dropInk and rebuild; the other
            // setters pass true for both.
            if (dropInk)
                tellInkMeshesChanged(id);
            if (rebuild)
                m_hub.buildFigure(*key, layer, id, false);
            changed = true;
        }
        return changed;
    };

    Undo& undo = *Undo::instance();
    // Looks at the kind of the pending entry, so one opened by a different sort of edit does not
    // count as a stroke drag.
    const bool dragPending = undo.pendingKind() == FramesEditUndo;
    // A change made while a drag's entry is open (a colour picked mid-drag)
    // joins that entry: a step of its own would leave the drag's unreachable.
    if (call == EditCall::Single && dragPending)
        call = EditCall::DragStep;
    // A DragEnd without a pending frames entry skips this block and is recorded below as a single
    // step. That is how a setter called once with dragging false still gets its own undo step.
    if (call == EditCall::DragStep || (call == EditCall::DragEnd && dragPending)) {
        // Just the first step of a drag takes copies, and it does so before apply writes. Missing
        // keys are left out of both lists, which keeps them matched by position.
        if (!undo.isPending()) {
            std::vector<int> keys;
            std::vector<Frame> before;
            for (const int k : frames) {
                if (const Frame* key = keyAt(m_hub.layers, layer, k)) {
                    keys.push_back(k);
                    before.push_back(*key);
                }
            }
            if (!keys.empty())
                undo.beginFramesEdit(std::move(keys), std::move(before), layer);
        }
        bool changed = false;
        // apply must stand on the left of ||. The other way round, the first success would
        // short-circuit the rest, and later frames would go unedited.
        for (const int k : frames)
            changed = apply(k) || changed;
        if (changed && frames.size() >= 2)
            tellOnionSkinsChanged();
        tellKeysContentChanged(layer, frames);
        if (call == EditCall::DragStep) {
            m_hub.redrawCanvas();
            m_hub.markModified();
            return changed;
        }
        // The end of the drag: its value is written above, then the step completes.
        const UndoItem* pending = undo.pendingEntry();
        // Read before the commit, and followed by its own keys and layer instead of the present
        // selection, which may have changed since the drag began.
        std::vector<Frame> after;
        for (const int k : pending->keys) {
            m_hub.updateThumbnail(k);
            const Frame* key = keyAt(m_hub.layers, pending->layerIndex, k);
            // A key that has gone gets an empty Frame as its place holder, so the after list keeps
            // the length and order of the pending keys.
            after.push_back(key ? *key : Frame());
        }
        // Taken now because the next line moves the list away.
        const bool any = !after.empty();
        undo.commitFramesEdit(std::move(after));
        m_hub.redrawCanvasAndTimeline();
        m_hub.updateProperties();
        m_hub.markModified();
        return any;
    }

    std::vector<int> keys;
    std::vector<Frame> before;
    std::vector<Frame> after;
    for (const int k : frames) {
        const Frame* key = keyAt(m_hub.layers, layer, k);
        if (!key)
            continue;
        // apply writes in place, so the old frame has to be copied beforehand. The copy is simply
        // dropped if nothing in the key changed.
        Frame copy = *key;
        if (!apply(k))
            continue;
        keys.push_back(k);
        before.push_back(std::move(copy));
        after.push_back(*keyAt(m_hub.layers, layer, k));
        m_hub.updateThumbnail(k);
    }
    // Remembered before keys is moved into the undo step, since both the notices and the return
    // value depend on it.
    const bool recorded = !keys.empty();
    if (recorded) {
        if (frames.size() >= 2)
            tellOnionSkinsChanged();
        tellKeysContentChanged(layer, keys);
        Undo::instance()->addFramesWithState(std::move(keys), std::move(before), std::move(after),
                                             layer, -1, QPointF(), QPointF());
    }
    m_hub.redrawCanvasAndTimeline();
    m_hub.updateProperties();
    m_hub.markModified();
    return recorded;
}

void StyleService::setDrawingStrokeColor(QColor color) {
    modifyActiveDrawingStroke([color](DrawingStroke& stroke, Figure&) { stroke.setColor(color); },
                              true, EditCall::Single, true);
}

void StyleService::setDrawingStrokeThickness(double value, bool dragging) {
    // A value that is not a finite number would be saved and drawn as such.
    if (!std::isfinite(value))
        return;
    // Negative values are clamped, so -2.5 is stored as 0. With dragging false the call ends an
    // open drag, or makes a single step if there is none.
    modifyActiveDrawingStroke(
        [value](DrawingStroke& stroke, Figure&) { stroke.setThickness(std::max(value, 0.0)); },
        true, dragging ? EditCall::DragStep : EditCall::DragEnd, true);
}

void StyleService::setDrawingStrokeBrushSettings(StrokeBrushSettings brush) {
    // A negative index becomes 0. The lambda may hold brush by reference because
    // modifyActiveDrawingStroke runs the edit before returning and does not keep it.
    brush.brushIndex = std::max(brush.brushIndex, 0);
    modifyActiveDrawingStroke(
        [&brush](DrawingStroke& stroke, Figure&) { stroke.setBrushSettings(brush); }, true,
        EditCall::Single, true);
}

// Fetches the tool settings' brush for this index and passes on the whole set, so the stroke's
// other brush settings are replaced along with the texture. An index of -1 is read as 0.
void StyleService::setDrawingStrokeBrushTexture(int index) {
    setDrawingStrokeBrushSettings(m_hub.toolSettings().strokeBrushForId(std::max(index, 0)));
}

void StyleService::setDrawingStrokeFilled(bool filled) {
    modifyActiveDrawingStroke(
        [filled](DrawingStroke& stroke, Figure&) { stroke.setFilled(filled); }, true,
        EditCall::Single, true);
}

void StyleService::setDrawingStrokeClosed(bool closed) {
    modifyActiveDrawingStroke(
        [closed](DrawingStroke& stroke, Figure&) { stroke.setClosed(closed); }, true,
        EditCall::Single, true);
}

void StyleService::setDrawingStrokeJoinStyle(int joinStyle) {
    modifyActiveDrawingStroke(
        [joinStyle](DrawingStroke& stroke, Figure&) { stroke.setJoinStyle(joinStyle); }, true,
        EditCall::Single, true);
}

void StyleService::setDrawingStrokeFillPaint(FillPaintData paint, bool dragging) {
    // Normalized once, ahead of the loop over frames and figures, so the strokes written in this
    // call receive the same paint.
    paint.paint.normalize();
    paint.normalizeMode();
    modifyActiveDrawingStroke(
        [&paint](DrawingStroke& stroke, Figure&) { writeStrokeFill(stroke, paint); }, false,
        dragging ? EditCall::DragStep : EditCall::DragEnd, false);
}

void StyleService::setDrawingStrokeFillGradient(GradientData gradient) {
    const FillPaintData paint = fillPaintOfGradient(std::move(gradient));
    // Passed as Single, but modifyActiveDrawingStroke turns it into a drag step while a frames
    // drag is open, so it then joins that entry.
    modifyActiveDrawingStroke(
        [&paint](DrawingStroke& stroke, Figure&) { writeStrokeFill(stroke, paint); }, false,
        EditCall::Single, false);
}
