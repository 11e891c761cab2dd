/*
 * Applies an edit to what is selected on the current layer, key by key, and records it for undo.
 * One-shot edits write into the frames in place, keep copies from before and after, and add the
 * changed keys as one step. Drags run over many calls: the first opens a pending step holding the
 * copies from before, and the call with dragging false completes it. The edits that span several
 * keys take them from keysToEdit, and segment edits find their targets through writeTargets, which
 * reads the selected segment pairs ahead of the first selected figure.
 */
#include "core/figures/SegmentEdit.h"

#include "core/Hub.h"
#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/figures/KeysToEdit.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyDragService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/KeySpans.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"

#include <vector>

namespace {

// Returns an index into figure.segments, negative for no target. The fallback to the first segment
// applies only when nothing is selected: with selected -1 the result is 0, but with selected 7 it
// is whatever segmentIndex(7) finds, so a segment missing from this key is not replaced by another
// one.
int targetIndex(const Hub& hub, const Figure& figure, SegmentRule rule) {
    // The fallback rule answers 0 without a lookup, so a figure without segments has to be turned
    // away first.
    if (figure.segments.empty())
        return -1;
    const int selected = hub.selection().selectedSegment;
    switch (rule) {
    case SegmentRule::SelectedSegment:
        return selected < 0 ? -1 : figure.segmentIndex(selected);
    case SegmentRule::ActingSegment: {
        const int acting = actingSegmentId(hub);
        return acting < 0 ? -1 : figure.segmentIndex(acting);
    }
    case SegmentRule::FirstSegmentFallback:
        return selected < 0 ? 0 : figure.segmentIndex(selected);
    }
    return -1;
}

// Writes every target of one key; the ids of the figures written.
std::set<int> writeTargets(const Hub& hub, Frame& key, SegmentRule rule,
                           const SegmentWrite& write) {
    // A set, so a figure with two selected pairs is handed to afterKey once.
    std::set<int> written;
    const auto& pairs = hub.selection().selectedSegmentPairs;
    if (!pairs.empty()) {
        // With a multi-selection the rule is not consulted. A pair whose figure or segment this
        // key lacks is skipped, and the other pairs are still written.
        for (const auto& [figureId, segmentId] : pairs) {
            Figure* figure = key.findFigure(figureId);
            const int index = figure ? figure->segmentIndex(segmentId) : -1;
            if (index < 0)
                continue;
            write(key, *figure, figure->segments[std::size_t(index)]);
            written.insert(figureId);
        }
        return written;
    }
    // Reading front() needs a selected figure. Both callers have returned already when
    // nothingSelected holds, and the pairs are known to be empty here, so there is at least one
    // id.
    Figure* figure = key.findFigure(hub.selection().selectedFigureIds.front());
    const int index = figure ? targetIndex(hub, *figure, rule) : -1;
    if (index < 0)
        return written;
    write(key, *figure, figure->segments[std::size_t(index)]);
    written.insert(figure->id);
    return written;
}

// Three lists kept in step: entry i of each belongs to the same key. The frames are full copies,
// so they stay as they were when the layer's frames change later.
struct EditedKeys {
    std::vector<int> keys;
    std::vector<Frame> before;
    std::vector<Frame> after;
};

// Runs the edit on every selected key of the current layer (a selected frame
// that is not a key is skipped, never made a key) and keeps the keys it
// reports as changed, before and after.
EditedKeys editEachSelectedKey(Hub& hub, const std::function<bool(Frame& key)>& edit) {
    EditedKeys edited;
    for (const int k : keysToEdit(hub)) {
        Frame* key = keyAt(hub.layers, hub.currentLayer, k);
        if (!key)
            continue;
        // The edit writes into the layer's own frame, so the state for undo has to be copied
        // before it runs. Nothing is put back when the edit returns false, so such an edit must
        // leave the key as it found it.
        Frame copy = *key;
        if (!edit(*key))
            continue;
        hub.updateThumbnail(k);
        edited.keys.push_back(k);
        edited.before.push_back(std::move(copy));
        edited.after.push_back(*key);
    }
    return edited;
}

} // namespace

void mirrorSegment(Segment& segment, bool horizontal, bool toggleFlippedH) {
    if (horizontal)
        segment.dx = -segment.dx;
    else
        segment.dy = -segment.dy;
    // Runs after the sign change, so that the angle is worked out from the new vector. Mirrored
    // horizontally, a vector of (3, 4) becomes (-3, 4), and a curve of 0.5 becomes -0.5 because
    // the mirror image bends to the other side.
    segment.updateAngle();
    segment.curve = -segment.curve;
    if (toggleFlippedH)
        segment.flippedH = !segment.flippedH;
    else
        segment.flippedV = !segment.flippedV;
}

bool nothingSelected(const Hub& hub) {
    return hub.selection().selectedFigureIds.empty() &&
           hub.selection().selectedSegmentPairs.empty();
}

int actingSegmentId(const Hub& hub) {
    const SelectionService& selection = hub.selection();
    const CanvasInputService& input = hub.canvasInput();
    if (input.activeDrawingStrokeIndex >= 0) {
        // A complete edit target goes before the stroke's own segment. When the active stroke
        // offers neither, the search goes on with the ordinary selection below instead of ending
        // at -1.
        if (input.drawingStrokeEditTarget.isComplete())
            return input.drawingStrokeEditTarget.segmentId;
        if (input.activeDrawingStrokeSegment >= 0)
            return input.activeDrawingStrokeSegment;
    }
    if (selection.selectedSegment >= 0)
        return selection.selectedSegment;
    // Several selected figures give no single segment to act on. A lone figure is looked up in the
    // current key and counts only when its one segment is a bare limb.
    if (selection.selectedFigureIds.size() != 1)
        return -1;
    const Frame* key = keyAt(hub.layers, hub.currentLayer, hub.playback().currentKey);
    const Figure* figure = key ? key->findFigure(selection.selectedFigureIds.front()) : nullptr;
    if (!figure || figure->segments.size() != 1 || !figure->segments.front().isBareLimb())
        return -1;
    return figure->segments.front().id;
}

bool editSegments(Hub& hub, SegmentRule rule, const SegmentWrite& write,
                  const SegmentEditSteps& steps) {
    if (nothingSelected(hub))
        return false;
    const bool multi = !hub.selection().selectedSegmentPairs.empty();
    EditedKeys edited = editEachSelectedKey(hub, [&](Frame& key) {
        // The writes and afterKey both run inside the edit, so what afterKey changes in the key is
        // part of the thumbnail and of the copy kept for redo.
        const std::set<int> written = writeTargets(hub, key, rule, write);
        if (steps.afterKey && !written.empty())
            steps.afterKey(key, written);
        // With a multi-selection every selected key is recorded, also one
        // without any of the pairs.
        return !written.empty() || multi;
    });
    if (steps.beforeRefresh)
        steps.beforeRefresh();
    hub.redrawCanvasAndTimeline();
    // Has to come before the undo call below, which moves the key list away.
    tellKeysContentChanged(hub.currentLayer, edited.keys);
    hub.markModified();
    if (edited.keys.empty())
        return false;
    Undo::instance()->addFramesWithState(std::move(edited.keys), std::move(edited.before),
                                         std::move(edited.after), hub.currentLayer, -1, QPointF(),
                                         QPointF());
    return true;
}

void dragSegments(Hub& hub, bool dragging, const SegmentWrite& write,
                  const SegmentEditSteps& steps) {
    if (nothingSelected(hub))
        return;
    // Without a multi-selection a drag needs the selected segment.
    if (hub.selection().selectedSegmentPairs.empty() && hub.selection().selectedSegment < 0)
        return;
    dragSelectedKeys(
        hub, dragging,
        [&](Frame& key) {
            const std::set<int> written =
                writeTargets(hub, key, SegmentRule::SelectedSegment, write);
            if (steps.afterKey && !written.empty())
                steps.afterKey(key, written);
        },
        steps.beforeRefresh);
}

void dragSelectedKeys(Hub& hub, bool dragging, const std::function<void(Frame&)>& write,
                      const std::function<void()>& beforeRefresh) {
    Undo& undo = *Undo::instance();
    // Read once before the loop, because beginFramesEdit further down changes the answer. Later
    // calls of the same drag find the step pending and take no new copies, so undo goes back to
    // the state before the whole drag.
    const bool firstCall = !undo.isPending();
    std::vector<int> keys;
    std::vector<Frame> before;
    for (const int k : keysToEdit(hub)) {
        Frame* key = keyAt(hub.layers, hub.currentLayer, k);
        if (!key)
            continue;
        // Comes before the copy and the write, so both start from a key whose pending shapes have
        // been handled.
        hub.frames().buildPendingShapes(*key, hub.currentLayer);
        if (firstCall) {
            keys.push_back(k);
            before.push_back(*key);
        }
        write(*key);
    }
    // The step is opened after the writes, but with the copies taken ahead of them. If no key was
    // found nothing is opened, and the next call counts as the first again. A single call with
    // dragging false opens the step here and completes it just below.
    if (firstCall && !keys.empty())
        undo.beginFramesEdit(std::move(keys), std::move(before), hub.currentLayer);
    const UndoItem* pending = undo.pendingEntry();
    if (!dragging && pending && pending->kind == FramesEditUndo) {
        std::vector<Frame> after;
        // Goes through the keys stored in the step rather than the present selection, so the after
        // list matches the before list in length and order even if the selection changed during
        // the drag.
        for (const int k : pending->keys) {
            hub.updateThumbnail(k);
            const Frame* key = keyAt(hub.layers, pending->layerIndex, k);
            // A key that no longer exists gets an empty frame as a placeholder, which keeps the
            // later entries lined up with their keys.
            after.push_back(key ? *key : Frame());
        }
        tellKeyPicturesChanged(hub, pending->layerIndex, pending->keys);
        undo.commitFramesEdit(std::move(after));
    }
    if (beforeRefresh)
        beforeRefresh();
    // The timeline is redrawn only when the drag ends; the calls in between redraw just the
    // canvas.
    if (dragging)
        hub.redrawCanvas();
    else
        hub.redrawCanvasAndTimeline();
    tellKeysContentChanged(hub.currentLayer, keysToEdit(hub));
    hub.markModified();
}

void dragSelectedFigures(Hub& hub, bool dragging, const std::function<void(Frame&, Figure&)>& write,
                         const std::function<void()>& beforeRefresh) {
    if (hub.selection().selectedFigureIds.empty())
        return;
    dragSelectedKeys(
        hub, dragging,
        [&](Frame& key) {
            for (const int id : hub.selection().selectedFigureIds) {
                // A figure need not exist in every key, so each key writes only the selected
                // figures it holds.
                if (Figure* figure = key.findFigure(id))
                    write(key, *figure);
            }
        },
        beforeRefresh);
}

const Segment* firstSegmentTarget(const Hub& hub) {
    const Frame* key = keyAt(hub.layers, hub.currentLayer, hub.playback().currentKey);
    if (!key)
        return nullptr;
    const auto [figureId, segmentId] = hub.selection().segmentEditTarget();
    const Figure* figure = key->findFigure(figureId);
    const int index = figure ? figure->segmentIndex(segmentId) : -1;
    // Points into the layer's own frame, so it must not be kept across an edit that changes the
    // key's figures or segments.
    return index >= 0 ? &figure->segments[std::size_t(index)] : nullptr;
}

// The result is empty when no keys are selected and the current frame is not a key; the edits then
// find nothing to write.
std::vector<int> keysToEdit(const Hub& hub) {
    std::vector<int> keys = hub.keyDrags().draggedKeys();
    if (keys.empty() && keyAt(hub.layers, hub.currentLayer, hub.playback().currentKey))
        keys = {hub.playback().currentKey};
    return keys;
}

bool editSelectedKeys(Hub& hub, const std::function<bool(Frame& key)>& edit,
                      const std::function<void()>& beforeRefresh) {
    EditedKeys edited = editEachSelectedKey(hub, edit);
    if (edited.keys.empty())
        return false;
    // Copied because addFrames takes the list by move and the notices below still need the keys.
    const std::vector<int> keys = edited.keys;
    Undo::instance()->addFrames(std::move(edited.keys), std::move(edited.before),
                                std::move(edited.after));
    if (beforeRefresh)
        beforeRefresh();
    // The in-betweens around each key show it too, as onion skins may.
    tellKeyPicturesChanged(hub, hub.currentLayer, keys);
    hub.redrawCanvasAndTimeline();
    hub.updateProperties();
    tellKeysContentChanged(hub.currentLayer, keys);
    hub.markModified();
    return true;
}

bool editSelectedFigures(Hub& hub, const std::function<bool(Frame& key, Figure& figure)>& edit) {
    if (!hub.isValidLayer(hub.currentLayer) || hub.selection().selectedFigureIds.empty() ||
        hub.characterCommands().activeCharacterPartLocked())
        return false;
    auto& frames = hub.layers[std::size_t(hub.currentLayer)].frames;
    const std::vector<int> keys = keysToEdit(hub);
    // The hub's own Utilities is used when it has one, the shared instance otherwise.
    Utilities& shapes = hub.utilities ? *hub.utilities : Utilities::instance();
    std::vector<int> changed;
    std::vector<Frame> before;
    std::vector<Frame> after;
    for (const int key : keys) {
        Frame& frame = frames.at(key);
        Frame original = frame;
        std::vector<int> edited;
        for (const int id : hub.selection().selectedFigureIds) {
            if (Figure* figure = frame.findFigure(id); figure && edit(frame, *figure))
                edited.push_back(id);
        }
        // A key in which no figure reported a change is neither rebuilt nor recorded.
        if (edited.empty())
            continue;
        // Rebuilding waits until the edit has run on all selected figures of this key. Attachments
        // are updated after that and the after copy is taken last, so redo restores the finished
        // key.
        for (const int id : edited)
            hub.buildFigure(frame, hub.currentLayer, id);
        shapes.updateAttachmentsInFrame(frame, true, false);
        changed.push_back(key);
        before.push_back(std::move(original));
        after.push_back(frame);
    }
    if (changed.empty())
        return false;
    // The key list is passed without a move because the notices and thumbnails below read it
    // again.
    Undo::instance()->addFrames(changed, std::move(before), std::move(after));
    tellKeysContentChanged(hub.currentLayer, changed);
    for (const int key : changed)
        hub.updateThumbnail(key);
    tellKeyPicturesChanged(hub, hub.currentLayer, changed);
    hub.markModified();
    hub.redrawCanvasAndTimeline();
    hub.updateProperties();
    return true;
}

bool editSelectedSegment(Hub& hub,
                         const std::function<bool(Figure& figure, Segment& segment)>& edit) {
    if (hub.selection().selectedFigureIds.empty() || hub.selection().selectedSegment < 0 ||
        hub.characterCommands().activeCharacterPartLocked())
        return false;
    const int currentKey = hub.playback().currentKey;
    Frame* key = keyAt(hub.layers, hub.currentLayer, currentKey);
    Figure* figure = key ? key->findFigure(hub.selection().selectedFigureIds.front()) : nullptr;
    const int index = figure ? figure->segmentIndex(hub.selection().selectedSegment) : -1;
    if (index < 0)
        return false;
    const Frame original = *key;
    // An edit may have written something before it gives up, so the whole key is put back from the
    // copy, not just the segment.
    if (!edit(*figure, figure->segments[std::size_t(index)])) {
        *key = original;
        return false;
    }
    // A structural edit may rearrange the figure's segments, so from here on the figure is
    // addressed by id and the segment found earlier is not used again.
    const int figureId = figure->id;
    hub.buildFigure(*key, hub.currentLayer, figureId);
    Utilities& shapes = hub.utilities ? *hub.utilities : Utilities::instance();
    shapes.updateAttachmentsInFrame(*key, true, false);
    Undo::instance()->addFrames({currentKey}, {original}, {*key});
    hub.refreshAfterEdit(currentKey);
    return true;
}
