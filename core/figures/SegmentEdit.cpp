#include "core/figures/SegmentEdit.h"

#include "core/Hub.h"
#include "core/Undo.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/clips/ClipService.h"
#include "core/figures/KeysToEdit.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyDragService.h"
#include "core/frames/KeySpans.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"

#include <vector>

namespace {

int targetIndex(const Hub& director, const Figure& figure, SegmentRule rule) {
    if (figure.segments.empty())
        return -1;
    const int selected = director.selection().selectedSegment;
    switch (rule) {
    case SegmentRule::SelectedSegment:
        return selected < 0 ? -1 : figure.segmentIndex(selected);
    case SegmentRule::ActingSegment: {
        const int acting = actingSegmentId(director);
        return acting < 0 ? -1 : figure.segmentIndex(acting);
    }
    case SegmentRule::FirstSegmentFallback:
        return selected < 0 ? 0 : figure.segmentIndex(selected);
    }
    return -1;
}

// Writes every target of one key; the ids of the figures written.
std::set<int> writeTargets(const Hub& director, Frame& key, SegmentRule rule,
                           const SegmentWrite& write) {
    std::set<int> written;
    const auto& pairs = director.selection().selectedSegmentPairs;
    if (!pairs.empty()) {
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
    Figure* figure = key.findFigure(director.selection().selectedFigureIds.front());
    const int index = figure ? targetIndex(director, *figure, rule) : -1;
    if (index < 0)
        return written;
    write(key, *figure, figure->segments[std::size_t(index)]);
    written.insert(figure->id);
    return written;
}

struct EditedKeys {
    std::vector<int> keys;
    std::vector<Frame> before;
    std::vector<Frame> after;
};

// Runs the edit on every selected key of the current layer (a selected frame
// that is not a key is skipped, never made a key) and keeps the keys it
// reports as changed, before and after.
EditedKeys editEachSelectedKey(Hub& director, const std::function<bool(Frame& key)>& edit) {
    EditedKeys edited;
    for (const int k : keysToEdit(director)) {
        Frame* key = keyAt(director.layers, director.currentLayer, k);
        if (!key)
            continue;
        Frame copy = *key;
        if (!edit(*key))
            continue;
        director.updateThumbnail(k);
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
    segment.updateAngle();
    segment.curve = -segment.curve;
    if (toggleFlippedH)
        segment.flippedH = !segment.flippedH;
    else
        segment.flippedV = !segment.flippedV;
}

bool nothingSelected(const Hub& director) {
    return director.selection().selectedFigureIds.empty() &&
           director.selection().selectedSegmentPairs.empty();
}

int actingSegmentId(const Hub& director) {
    const SelectionService& selection = director.selection();
    const CanvasInputService& input = director.canvasInput();
    if (input.activeDrawingStrokeIndex >= 0) {
        if (input.drawingStrokeEditTarget.isComplete())
            return input.drawingStrokeEditTarget.segmentId;
        if (input.activeDrawingStrokeSegment >= 0)
            return input.activeDrawingStrokeSegment;
    }
    if (selection.selectedSegment >= 0)
        return selection.selectedSegment;
    if (selection.selectedFigureIds.size() != 1)
        return -1;
    const Frame* key =
        keyAt(director.layers, director.currentLayer, director.playback().currentKey);
    const Figure* figure = key ? key->findFigure(selection.selectedFigureIds.front()) : nullptr;
    if (!figure || figure->segments.size() != 1 || !figure->segments.front().isBareLimb())
        return -1;
    return figure->segments.front().id;
}

bool editSegments(Hub& director, SegmentRule rule, const SegmentWrite& write,
                  const SegmentEditSteps& steps) {
    if (nothingSelected(director))
        return false;
    const bool multi = !director.selection().selectedSegmentPairs.empty();
    EditedKeys edited = editEachSelectedKey(director, [&](Frame& key) {
        const std::set<int> written = writeTargets(director, key, rule, write);
        if (steps.afterKey && !written.empty())
            steps.afterKey(key, written);
        // With a multi-selection every selected key is recorded, also one
        // without any of the pairs.
        return !written.empty() || multi;
    });
    if (steps.beforeRefresh)
        steps.beforeRefresh();
    director.updateViewer(false);
    director.markModified();
    if (edited.keys.empty())
        return false;
    Undo::instance()->addFramesWithState(std::move(edited.keys), std::move(edited.before),
                                         std::move(edited.after), director.currentLayer, -1,
                                         QPointF(), QPointF());
    return true;
}

void dragSegments(Hub& director, bool dragging, const SegmentWrite& write,
                  const SegmentEditSteps& steps) {
    if (nothingSelected(director))
        return;
    // Without a multi-selection a drag needs the selected segment.
    if (director.selection().selectedSegmentPairs.empty() &&
        director.selection().selectedSegment < 0)
        return;
    dragSelectedKeys(
        director, dragging,
        [&](Frame& key) {
            const std::set<int> written =
                writeTargets(director, key, SegmentRule::SelectedSegment, write);
            if (steps.afterKey && !written.empty())
                steps.afterKey(key, written);
        },
        steps.beforeRefresh);
}

void dragSelectedKeys(Hub& director, bool dragging, const std::function<void(Frame&)>& write,
                      const std::function<void()>& beforeRefresh) {
    Undo& undo = *Undo::instance();
    const bool firstCall = !undo.isPending();
    std::vector<int> keys;
    std::vector<Frame> before;
    for (const int k : keysToEdit(director)) {
        Frame* key = keyAt(director.layers, director.currentLayer, k);
        if (!key)
            continue;
        director.frames().buildPendingShapes(*key, director.currentLayer);
        if (firstCall) {
            keys.push_back(k);
            before.push_back(*key);
        }
        write(*key);
    }
    if (firstCall && !keys.empty())
        undo.beginFramesEdit(std::move(keys), std::move(before), director.currentLayer);
    const UndoItem* pending = undo.pendingEntry();
    if (!dragging && pending && pending->kind == FramesEditUndo) {
        std::vector<Frame> after;
        for (const int k : pending->keys) {
            director.updateThumbnail(k);
            const Frame* key = keyAt(director.layers, pending->layerIndex, k);
            after.push_back(key ? *key : Frame());
        }
        tellKeyPicturesChanged(director, pending->layerIndex, pending->keys);
        undo.commitFramesEdit(std::move(after));
    }
    if (beforeRefresh)
        beforeRefresh();
    director.updateViewer(dragging);
    director.markModified();
}

void dragSelectedFigures(Hub& director, bool dragging,
                         const std::function<void(Frame&, Figure&)>& write,
                         const std::function<void()>& beforeRefresh) {
    if (director.selection().selectedFigureIds.empty())
        return;
    dragSelectedKeys(
        director, dragging,
        [&](Frame& key) {
            for (const int id : director.selection().selectedFigureIds) {
                if (Figure* figure = key.findFigure(id))
                    write(key, *figure);
            }
        },
        beforeRefresh);
}

const Segment* firstSegmentTarget(const Hub& director) {
    const Frame* key =
        keyAt(director.layers, director.currentLayer, director.playback().currentKey);
    if (!key)
        return nullptr;
    const SelectionService& selection = director.selection();
    const auto [figureId, segmentId] =
        !selection.selectedSegmentPairs.empty()
            ? selection.selectedSegmentPairs.front()
            : std::pair<int, int>(
                  selection.selectedFigureIds.empty() ? -1 : selection.selectedFigureIds.front(),
                  selection.selectedSegment);
    const Figure* figure = key->findFigure(figureId);
    const int index = figure ? figure->segmentIndex(segmentId) : -1;
    return index >= 0 ? &figure->segments[std::size_t(index)] : nullptr;
}

std::vector<int> keysToEdit(const Hub& director) {
    std::vector<int> keys = director.keyDrags().draggedKeys();
    if (keys.empty() &&
        keyAt(director.layers, director.currentLayer, director.playback().currentKey))
        keys = {director.playback().currentKey};
    return keys;
}

bool editSelectedKeys(Hub& director, const std::function<bool(Frame& key)>& edit,
                      const std::function<void()>& beforeRefresh) {
    EditedKeys edited = editEachSelectedKey(director, edit);
    if (edited.keys.empty())
        return false;
    const std::vector<int> keys = edited.keys;
    Undo::instance()->addFrames(std::move(edited.keys), std::move(edited.before),
                                std::move(edited.after));
    if (beforeRefresh)
        beforeRefresh();
    // The in-betweens around each key show it too, as onion skins may.
    tellKeyPicturesChanged(director, director.currentLayer, keys);
    director.updateViewer(false);
    director.updateProperties();
    director.markModified();
    return true;
}

bool editSelectedFigures(Hub& director,
                         const std::function<bool(Frame& key, Figure& figure)>& edit) {
    if (!director.isValidLayer(director.currentLayer) ||
        director.selection().selectedFigureIds.empty() ||
        director.clips().activeCharacterPartLocked())
        return false;
    auto& frames = director.layers[std::size_t(director.currentLayer)].frames;
    const std::vector<int> keys = keysToEdit(director);
    Utilities& shapes = director.utilities ? *director.utilities : Utilities::instance();
    std::vector<int> changed;
    std::vector<Frame> before;
    std::vector<Frame> after;
    for (const int key : keys) {
        Frame& frame = frames.at(key);
        Frame original = frame;
        std::vector<int> edited;
        for (const int id : director.selection().selectedFigureIds) {
            if (Figure* figure = frame.findFigure(id); figure && edit(frame, *figure))
                edited.push_back(id);
        }
        if (edited.empty())
            continue;
        for (const int id : edited)
            director.buildFigure(frame, director.currentLayer, id);
        shapes.updateAttachmentsInFrame(frame, true, false);
        changed.push_back(key);
        before.push_back(std::move(original));
        after.push_back(frame);
    }
    if (changed.empty())
        return false;
    Undo::instance()->addFrames(changed, std::move(before), std::move(after));
    director.frames().invalidateCaches();
    for (const int key : changed)
        director.updateThumbnail(key);
    tellKeyPicturesChanged(director, director.currentLayer, changed);
    director.markModified();
    director.updateViewer(false);
    director.updateProperties();
    return true;
}

bool editSelectedSegment(Hub& director,
                         const std::function<bool(Figure& figure, Segment& segment)>& edit) {
    if (director.selection().selectedFigureIds.empty() ||
        director.selection().selectedSegment < 0 || director.clips().activeCharacterPartLocked())
        return false;
    const int currentKey = director.playback().currentKey;
    Frame* key = keyAt(director.layers, director.currentLayer, currentKey);
    Figure* figure =
        key ? key->findFigure(director.selection().selectedFigureIds.front()) : nullptr;
    const int index = figure ? figure->segmentIndex(director.selection().selectedSegment) : -1;
    if (index < 0)
        return false;
    const Frame original = *key;
    if (!edit(*figure, figure->segments[std::size_t(index)])) {
        *key = original;
        return false;
    }
    const int figureId = figure->id;
    director.buildFigure(*key, director.currentLayer, figureId);
    Utilities& shapes = director.utilities ? *director.utilities : Utilities::instance();
    shapes.updateAttachmentsInFrame(*key, true, false);
    Undo::instance()->addFrames({currentKey}, {original}, {*key});
    director.refreshAfterEdit(currentKey);
    return true;
}
