// Stacking order: bringing figures, segments or a drawing stroke forward,
// back, to the front and to the back.
#include "core/Hub.h"
#include "core/MorphServices.h"
#include "core/SceneNotices.h"

#include "core/ToolService.h"
#include "core/Undo.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/canvasedit/StrokeTransformBox.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SegmentEdit.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "geometry/DrawingSegments.h"
#include "geometry/Utilities.h"

#include <algorithm>
#include <iterator>

namespace {

// The order of the enumerators matters: reorderDrawingStroke casts the numbers 0 to 3 to this
// type, so moving one changes what the commands do to strokes.
enum class Stacking { Forward, Backward, Front, Back };

// Moves one element of a stacking list (first drawn at the back); false when
// it is already at that end.
template <typename T> bool restack(std::vector<T>& list, std::size_t index, Stacking step) {
    const bool towardsFront = step == Stacking::Forward || step == Stacking::Front;
    // The size test comes first, so an empty list or an index past its end stops here. After it,
    // Backward never sees index 0, and index - 1 below cannot wrap around.
    if (index >= list.size() || (towardsFront ? index + 1 == list.size() : index == 0))
        return false;
    T moving = list[index];
    // Erasing first closes the gap, so target counts places in the shortened list. Forward from 0
    // in [A, B, C]: the erase leaves [B, C], and the insert at 1 gives [B, A, C].
    list.erase(list.begin() + std::ptrdiff_t(index));
    std::size_t target = 0;
    switch (step) {
    case Stacking::Forward:
        target = index + 1;
        break;
    case Stacking::Backward:
        target = index - 1;
        break;
    case Stacking::Front:
        // The size after the erase, which is the position behind the last remaining element.
        target = list.size();
        break;
    case Stacking::Back:
        target = 0;
        break;
    }
    list.insert(list.begin() + std::ptrdiff_t(target), std::move(moving));
    return true;
}

// Moves the selected elements as one block in their stacking order: one
// place past their first unselected neighbour, or to an end; false when
// nothing changed place.
template <typename T, typename Selected>
bool restackBlock(std::vector<T>& list, const Selected& selected, Stacking step) {
    // The list is split into the selected elements and the rest, and place counts the unselected
    // elements before the first selected one. With b and d selected in [A, b, C, d, E], place is
    // 1; Forward makes it 2 and the result is [A, C, b, d, E].
    std::vector<T> block;
    std::vector<T> rest;
    std::size_t place = 0;
    std::size_t firstIndex = 0;
    std::size_t lastIndex = 0;
    for (std::size_t index = 0; index < list.size(); ++index) {
        T& element = list[index];
        if (selected(element)) {
            if (block.empty()) {
                place = rest.size();
                firstIndex = index;
            }
            lastIndex = index;
            block.push_back(std::move(element));
        } else {
            rest.push_back(std::move(element));
        }
    }
    if (block.empty()) {
        // The loop has moved every element out of the list, so it must be refilled even when
        // nothing was selected.
        list = std::move(rest);
        return false;
    }
    // False when unselected elements lie between the selected ones. Closing such a gap counts as a
    // move even if place stays the same: Back on [a, B, c] keeps place 0 but gives [a, c, B].
    const bool together = lastIndex - firstIndex + 1 == block.size();
    const std::size_t wasAt = place;
    switch (step) {
    case Stacking::Forward:
        place = std::min(place + 1, rest.size());
        break;
    case Stacking::Backward:
        // place is unsigned, so 0 needs its own case; 0 - 1 would wrap to a huge number.
        place = place == 0 ? 0 : place - 1;
        break;
    case Stacking::Front:
        place = rest.size();
        break;
    case Stacking::Back:
        place = 0;
        break;
    }
    // A block already together at its place changes nothing.
    const bool moved = !together || place != wasAt;
    rest.insert(rest.begin() + std::ptrdiff_t(place), std::make_move_iterator(block.begin()),
                std::make_move_iterator(block.end()));
    list = std::move(rest);
    return moved;
}

// One kind of thing moves per call: the selected polyfill, else the selected
// segment, else the selected figures, in every selected key.
void restackSelection(Hub& hub, Stacking step) {
    if (hub.selection().selectedFigureIds.empty() || !hub.isValidLayer(hub.currentLayer))
        return;
    // The current key must hold the first selected figure, or no selected key is touched.
    const Frame* current = keyAt(hub.layers, hub.currentLayer, hub.playback().currentKey);
    const int firstId = hub.selection().selectedFigureIds.front();
    if (!current || !current->findFigure(firstId))
        return;
    const bool figureBranch =
        hub.selection().selectedPolyfill == -1 && hub.selection().selectedSegment == -1;
    editSelectedKeys(hub, [&](Frame& key) {
        if (figureBranch) {
            const std::vector<int>& ids = hub.selection().selectedFigureIds;
            return restackBlock(
                key.figures,
                [&ids](const Figure& figure) {
                    return std::find(ids.begin(), ids.end(), figure.id) != ids.end();
                },
                step);
        }
        Figure* figure = key.findFigure(firstId);
        if (!figure)
            return false;
        // A polyfill is moved through its placeholder in the segments list, so both cases restack
        // the same list.
        const int index = hub.selection().selectedPolyfill != -1
                              ? figure->polyfillPlaceholderIndex(hub.selection().selectedPolyfill)
                              : figure->segmentIndex(hub.selection().selectedSegment);
        // A negative index, or an element already at its end, reports the key as unchanged.
        if (index < 0 || !restack(figure->segments, std::size_t(index), step))
            return false;
        figure->invalidateRenderCache();
        return true;
    });
    morphServices().recordMorphEdit();
}

// The index of the stroke with that id, else the fallback when it lies in
// the list, else -1.
int findDrawingStrokeIndex(const std::vector<DrawingStroke>& strokes, int fallback,
                           const QString& strokeId) {
    // The id goes first because the same stroke may lie at different indexes in different keys. An
    // id that matches nothing also ends at the fallback.
    if (!strokeId.isEmpty()) {
        for (std::size_t i = 0; i < strokes.size(); ++i) {
            if (strokes[i].strokeId == strokeId)
                return int(i);
        }
    }
    return fallback >= 0 && std::size_t(fallback) < strokes.size() ? fallback : -1;
}

// Where one restack step leaves the element at the index.
int movedIndex(int index, Stacking step, std::size_t size) {
    // Holds only after restack returned true, as nothing is clamped here. For index 1 of 4:
    // Forward 2, Backward 0, Front 3, Back 0.
    switch (step) {
    case Stacking::Forward:
        return index + 1;
    case Stacking::Backward:
        return index - 1;
    case Stacking::Front:
        return int(size) - 1;
    case Stacking::Back:
        return 0;
    }
    return index;
}

// The drawing stroke the stacking commands move: segment id and index.
struct StrokeTarget {
    int segmentId = -1;
    int strokeIndex = -1;
};

// Three sources in falling priority: the stroke being edited, the active stroke box, then the
// active stroke. The last is returned unchecked, so callers must test both numbers for negatives.
StrokeTarget drawingStrokeTarget(const Hub& hub) {
    const CanvasInputService& input = hub.canvasInput();
    const DrawingStrokeEditTarget& edit = input.drawingStrokeEditTarget;
    if (edit.isComplete())
        return {edit.segmentId, edit.strokeIndex};
    const StrokeTransformBox& anchor = input.strokeBox;
    const auto& ids = hub.selection().selectedFigureIds;
    // The box counts only while it belongs to the first selected figure, the one
    // reorderDrawingStroke edits.
    if (anchor.active && !ids.empty() && anchor.figureId == ids.front() && anchor.segmentId >= 0 &&
        anchor.strokeIndex >= 0)
        return {anchor.segmentId, anchor.strokeIndex};
    return {input.activeDrawingStrokeSegment, input.activeDrawingStrokeIndex};
}

} // namespace

bool FigureEditService::hasDrawingStrokeTarget() const {
    // With the IK tool the stacking commands go to restackSelection, even when a stroke is active.
    if (m_hub.tools().activeTool == ToolId::IK || m_hub.selection().selectedFigureIds.empty())
        return false;
    const StrokeTarget target = drawingStrokeTarget(m_hub);
    return target.segmentId >= 0 && target.strokeIndex >= 0;
}

bool FigureEditService::reorderDrawingStroke(int direction) {
    const SelectionService& selection = m_hub.selection();
    if (selection.selectedFigureIds.empty() || !m_hub.isValidLayer(m_hub.currentLayer))
        return false;
    const StrokeTarget target = drawingStrokeTarget(m_hub);
    if (target.segmentId < 0 || target.strokeIndex < 0)
        return false;
    const int layerIndex = m_hub.currentLayer;
    const Layer& layer = m_hub.layers[std::size_t(layerIndex)];
    const int playheadKey =
        m_hub.frames().findKeyForFrame(m_hub.playback().playhead, layerIndex, true).key;
    std::vector<int> keys = selection.selectedFrames;
    if (keys.empty()) {
        // Without selected frames, the key found for the playhead comes before the current key.
        if (playheadKey >= 0 && layer.hasFrame(playheadKey))
            keys = {playheadKey};
        else if (layer.hasFrame(m_hub.playback().currentKey))
            keys = {m_hub.playback().currentKey};
        else
            return false;
    }
    const int figureId = selection.selectedFigureIds.front();
    // The stroke is followed through the keys by its id.
    QString strokeId;
    // The first key with a stroke at the target index supplies the id. The empty id passed here
    // makes the lookup go by index alone.
    for (const int k : keys) {
        const Frame* key = keyAt(m_hub.layers, layerIndex, k);
        const Figure* figure = key ? key->findFigure(figureId) : nullptr;
        const Segment* segment = figure ? figure->drawingTargetSegment(target.segmentId) : nullptr;
        const int index =
            segment ? findDrawingStrokeIndex(segment->drawingStrokes, target.strokeIndex, {}) : -1;
        if (index >= 0) {
            strokeId = segment->drawingStrokes[std::size_t(index)].strokeId;
            break;
        }
    }
    Utilities& shapes = m_hub.utilities ? *m_hub.utilities : Utilities::instance();
    // The clamp keeps the cast within the enumerators: -2 becomes Forward and 9 becomes Back.
    const Stacking step = Stacking(std::clamp(direction, 0, 3));
    // Stays at the old index when the key followed below is not among those changed.
    int resultIndex = target.strokeIndex;
    struct {
        std::vector<int> keys;
        std::vector<Frame> before;
        std::vector<Frame> after;
    } edited;
    for (const int k : keys) {
        Frame* key = keyAt(m_hub.layers, layerIndex, k);
        Figure* figure = key ? key->findFigure(figureId) : nullptr;
        Segment* segment = figure ? figure->drawingTargetSegment(target.segmentId) : nullptr;
        if (!segment || segment->drawingStrokes.empty())
            continue;
        const int index =
            findDrawingStrokeIndex(segment->drawingStrokes, target.strokeIndex, strokeId);
        if (index < 0 || segment->drawingStrokes.size() < 2)
            continue;
        const Frame before = *key;
        if (!restack(segment->drawingStrokes, std::size_t(index), step))
            continue;
        // The figure is brought up to date with the new stroke order before its caches are dropped
        // and it is built again; the after copy comes later still, so the undo step holds the
        // finished state.
        if (segment->hasDrawingReferenceRect())
            refreshDrawingSegment(*figure, *segment, &shapes);
        alignSegmentsToDrawings(*figure, &shapes);
        figure->invalidateRenderCache();
        m_hub.frames().invalidateCachedShapes(layerIndex, figureId);
        tellInkMeshesChanged(figureId);
        m_hub.buildFigure(*key, layerIndex, figureId, false);
        // The stored index follows one key: the playhead's, or the current key when the playhead
        // has none. The size may be read after restack, which keeps it unchanged.
        if (k == playheadKey || (playheadKey < 0 && k == m_hub.playback().currentKey))
            resultIndex = movedIndex(index, step, segment->drawingStrokes.size());
        edited.keys.push_back(k);
        edited.before.push_back(before);
        edited.after.push_back(*key);
        m_hub.updateThumbnail(k);
    }
    if (edited.keys.empty())
        return false;
    CanvasInputService& input = m_hub.canvasInput();
    // The stored indexes must follow the stroke. After Forward from 1 to 2, an index left at 1
    // would name the neighbour that took its place, and the next command would move that one.
    input.activeDrawingStrokeSegment = target.segmentId;
    input.activeDrawingStrokeIndex = resultIndex;
    if (input.drawingStrokeEditTarget.isComplete() &&
        input.drawingStrokeEditTarget.segmentId == target.segmentId)
        input.drawingStrokeEditTarget.strokeIndex = resultIndex;
    if (input.strokeBox.active && input.strokeBox.figureId == figureId) {
        input.strokeBox.segmentId = target.segmentId;
        input.strokeBox.strokeIndex = resultIndex;
    }
    if (!selection.selectedFrames.empty())
        tellOnionSkinsChanged();
    // Must run before the undo call below, which moves edited.keys away.
    tellKeysContentChanged(layerIndex, edited.keys);
    m_hub.markModified();
    m_hub.redrawCanvasAndTimeline();
    m_hub.updateProperties();
    input.updateDrawingStrokeEditAnchor(true);
    if (!m_hub.noUndo)
        Undo::instance()->addFramesWithState(std::move(edited.keys), std::move(edited.before),
                                             std::move(edited.after), layerIndex, -1, QPointF(),
                                             QPointF());
    morphServices().recordMorphEdit();
    return true;
}

// A drawing stroke takes precedence over the figure selection. The 0 stands for Stacking::Forward;
// the three commands after this one pass 1, 2 and 3 in the same way.
void FigureEditService::bringForward(bool) {
    if (hasDrawingStrokeTarget())
        reorderDrawingStroke(0);
    else
        restackSelection(m_hub, Stacking::Forward);
}

void FigureEditService::sendBackward(bool) {
    if (hasDrawingStrokeTarget())
        reorderDrawingStroke(1);
    else
        restackSelection(m_hub, Stacking::Backward);
}

void FigureEditService::bringFront(bool) {
    if (hasDrawingStrokeTarget())
        reorderDrawingStroke(2);
    else
        restackSelection(m_hub, Stacking::Front);
}

void FigureEditService::sendBack(bool) {
    if (hasDrawingStrokeTarget())
        reorderDrawingStroke(3);
    else
        restackSelection(m_hub, Stacking::Back);
}
