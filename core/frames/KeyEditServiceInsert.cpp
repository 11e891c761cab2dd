// New, blank, appended and duplicated keys, the start key every layer
// needs, and deleting selected frames and keys.
#include "core/Director.h"

#include "core/MorphServices.h"
#include "core/SceneNotices.h"
#include "core/StopMotionServices.h"
#include "core/TimelineView.h"
#include "core/ToolService.h"
#include "core/Undo.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyDragService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"

#include <algorithm>
#include <functional>

namespace {

// Takes the frame by value, so a caller that passes its own variable still holds the same content
// for the undo entry it pushes next. A key already at this position is overwritten, so callers
// that must keep it shift it away first. The new key becomes the whole selection.
void writeKey(Hub& hub, int layerIndex, int key, Frame frame) {
    hub.layers[std::size_t(layerIndex)].frames[key] = std::move(frame);
    hub.selection().selectedFrames = {key};
    hub.updateThumbnail(key);
}

// The frames are ordered by key, so the last entry has the highest one. The layer must hold at
// least one key; callers check for an empty layer first.
int lastKeyOf(const Layer& layer) {
    return layer.frames.rbegin()->first;
}

} // namespace

// Shared ending of the newFrame paths that insert into a layer with keys. It runs once the key is
// written and the undo entry pushed, and before the playhead moves to the new key.
void KeyEditService::finishFrameInsert() {
    tellKeyCountChanged();
    tellLayerFramesChanged(m_hub.currentLayer);
    m_hub.markModified();
    m_hub.playback().setSelectionMode(1);
}

// A key placed at or before the layer's last key continues the source key's interpolation, while
// one past the end starts with the default. With keys 0, 5 and 9, a key at 6 made from 5 takes 5's
// type, and a key at 10 takes the default. Callers ask before shifting keys, since the shift would
// change which key is last. A negative or missing source also gives the default.
int KeyEditService::tweenTypeForNewKey(int layerIndex, int frame, int sourceKey) const {
    if (sourceKey >= 0 && m_hub.isValidLayer(layerIndex)) {
        const Layer& layer = m_hub.layers[std::size_t(layerIndex)];
        if (!layer.frames.empty() && frame <= lastKeyOf(layer) && layer.hasFrame(sourceKey))
            return layer.frames.at(sourceKey).tweenType;
    }
    return m_hub.defaultInterpolation();
}

// A negative index means the current layer. The selection may name frames without a key and may
// repeat itself, so it is copied, sorted and stripped of duplicates before counting: a selection
// of 3, 3, 7, 8 on keys 0, 3, 8 gives 2. deleteSelectedKeys compares the result with the layer's
// key count to tell a partial deletion from a full one.
int KeyEditService::countSelectedKeysInLayer(int layerIndex) const {
    const int index = layerIndex < 0 ? m_hub.currentLayer : layerIndex;
    if (!m_hub.isValidLayer(index))
        return 0;
    std::vector<int> keys = m_hub.selection().selectedFrames;
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    const Layer& layer = m_hub.layers[std::size_t(index)];
    return int(std::count_if(keys.begin(), keys.end(), [&](int k) { return layer.hasFrame(k); }));
}

// Gives a layer whose first key lies later an empty key at 0, so each frame up to that first key
// has a key before it. A layer without keys stays empty. No undo entry is pushed here; a caller
// that wants the start key undone must take its snapshot before calling.
void KeyEditService::ensureLayerStartKey(int layerIndex) {
    const int index = layerIndex < 0 ? m_hub.currentLayer : layerIndex;
    if (!m_hub.isValidLayer(index))
        return;
    Layer& layer = m_hub.layers[std::size_t(index)];
    if (layer.frames.empty() || layer.hasFrame(0))
        return;
    // Read before the insertion, because afterwards the first key would be 0.
    const int first = layer.frames.begin()->first;
    Frame start;
    start.tweenType = m_hub.defaultInterpolation();
    layer.frames[0] = std::move(start);
    // The start key spans the gap up to the old first key: with that key at 6, it gets 5
    // in-betweens, frames 1 to 5. With the old first key at 1 there is no gap and the count is 0.
    setTweenFrames(0, index, std::max(first - 1, 0), false, false);
    m_hub.updateThumbnail(0);
    tellLayerFramesChanged(index);
}

void KeyEditService::ensureAllLayersStartKey() {
    for (int i = 0; i < int(m_hub.layers.size()); ++i)
        ensureLayerStartKey(i);
}

// Drops clip changes whose figure or segment no longer exists in the full key they build on, then
// drops the clip-only keys left with no changes. Returns whether anything was removed; the caller
// records undo.
bool KeyEditService::pruneClipOnlyChangeKeys(int layerIndex) {
    if (!m_hub.isValidLayer(layerIndex))
        return false;
    Layer& layer = m_hub.layers[std::size_t(layerIndex)];
    bool changed = false;
    std::vector<int> emptied;
    for (auto& [key, frame] : layer.frames) {
        if (!frame.clipOnlyChange)
            continue;
        const int full = m_hub.frames().previousFullKeyAt(layerIndex, key);
        // When the lookup returns the key itself there is no earlier full key to own the changes,
        // so owner stays null and all of this key's changes count as gone.
        const Frame* owner = full == key ? nullptr : &layer.frames.at(full);
        const auto gone = [owner](const ClipChange& change) {
            const Figure* figure = owner ? owner->findFigure(change.figureId) : nullptr;
            return !figure || figure->segmentIndex(change.segmentId) < 0;
        };
        changed |= std::erase_if(frame.clipChanges, gone) > 0;
        // Erasing from the map here would invalidate the iterator the loop stands on, so the keys
        // are collected and removed afterwards.
        if (frame.clipChanges.empty())
            emptied.push_back(key);
    }
    for (const int key : emptied) {
        layer.frames.erase(key);
        m_hub.thumbnails.erase(key);
        changed = true;
    }
    if (changed)
        tellLayerFramesChanged(layerIndex);
    return changed;
}

// Adds a key to the current layer in one of four ways, depending on the target frame: past the
// last key, on the last key, on or within a tween, or on a key whose next key is adjacent. Just
// the last way moves existing keys. The blank flag clears the figures in all four, while
// duplicateKey matters only within a tween, since the other ways start from a key's resting pose
// anyway.
void KeyEditService::newFrame(bool duplicateKey, bool blank) {
    if (m_hub.characterCommands().activeCharacterPartLocked() ||
        !m_hub.playback().advancedTimelineActive() || m_hub.playback().playing ||
        !m_hub.isValidLayer(m_hub.currentLayer))
        return;
    const int L = m_hub.currentLayer;
    // appendFrame puts the first key of an empty layer at 0, so the playhead goes there.
    if (m_hub.layers[std::size_t(L)].frames.empty()) {
        appendFrame(false);
        m_hub.setPlayheadFrame(0, true, false);
        return;
    }
    ensureLayerStartKey(L);
    const int p = m_hub.playback().playhead;
    const int clicked = timelineClickedFrame();
    const int length = m_hub.frames().getTotalFramesInLayer(L);
    // A clicked frame wins over the playhead only if it lies after it and at or beyond the layer's
    // length. With the playhead at 4 and a length of 10, a click on 15 targets 15, but a click on
    // 7 leaves the target at 4.
    int u = p < clicked && length > 0 && clicked >= length ? clicked : p;
    const int last = lastKeyOf(m_hub.layers[std::size_t(L)]);
    Undo* undo = Undo::instance();

    if (u > last) {
        // Copied before setTweenFrames, since the undo entry needs the last key as it was before
        // the extension.
        const Frame before = m_hub.layers[std::size_t(L)].frames.at(last);
        Frame fresh = morphServices().keyAtRest(L, last);
        // Fills the gap between the last key and the new one: with the last key at 5 and the
        // target at 9, the last key gets 3 in-betweens, frames 6 to 8.
        setTweenFrames(last, L, u - last - 1, false, false);
        if (blank)
            fresh.figures.clear();
        fresh.tweenType = m_hub.defaultInterpolation();
        writeKey(m_hub, L, u, fresh);
        if (u == last + 1) {
            undo->addFrameInsert(fresh, u, L);
        } else {
            // The extension and the new key undo as one step.
            undo->addFramesWithState({last}, {before},
                                     {m_hub.layers[std::size_t(L)].frames.at(last)}, L, -1, {}, {});
            // The link mode applies to the entry on top of the undo stack, so each call has to
            // follow directly after the push it marks.
            undo->setTopEntryMode(LinkFirst);
            undo->addFrameInsert(fresh, u, L);
            undo->setTopEntryMode(LinkLast);
        }
        finishFrameInsert();
        m_hub.setPlayheadFrame(u, true, false);
        return;
    }

    const KeyPosition position = m_hub.frames().findKeyForFrame(u, L, true);
    const int k = position.key;
    const int span = m_hub.frames().getTweenFrameCount(k, L);
    // The target is the last key itself, so the new key goes one frame after it: from key 5 to key
    // 6. Nothing later exists that would have to move.
    if (k == last && position.offset == 0) {
        Frame fresh = morphServices().keyAtRest(L, last);
        fresh.tweenType = m_hub.defaultInterpolation();
        if (blank)
            fresh.figures.clear();
        const int t = last + 1;
        writeKey(m_hub, L, t, fresh);
        undo->addFrameInsert(fresh, t, L);
        finishFrameInsert();
        m_hub.setPlayheadFrame(t, true, false);
        return;
    }
    if (position.offset > 0 || span > 0) {
        // The in-between becomes a key; no key moves.
        const LayerKeysSnapshot before = snapshotLayerKeys(L);
        // Standing on the key itself, the first in-between is converted. For key 4 with 3
        // in-betweens, the playhead at 4 makes key 5, while the playhead at 6 makes key 6.
        if (position.offset == 0)
            ++u;
        const Frame source = morphServices().keyAtRest(L, k);
        // Duplicating takes the resting pose of the key that starts the tween; otherwise the new
        // key keeps the pose shown at this in-between.
        Frame fresh = duplicateKey ? source : m_hub.frames().getFrameAt(u, L, true);
        if (blank)
            fresh.figures.clear();
        // The tween is now split in two, and both halves keep the interpolation of the key that
        // started it.
        fresh.tweenType = source.tweenType;
        writeKey(m_hub, L, u, std::move(fresh));
        m_hub.updateThumbnail(k);
        pushLayerKeysUndo(L, before);
        finishFrameInsert();
        m_hub.setPlayheadFrame(u, true, false);
        return;
    }
    // A full key whose next key is adjacent: the later keys make room, and
    // undo moves them back with the scene's keys, markers and sound.
    Frame fresh = morphServices().keyAtRest(L, k);
    if (blank)
        fresh.figures.clear();
    // The span is 0 by now, because tweens were handled above, so this is the frame right after k
    // and is still held by the next key.
    const int t = k + span + 1;
    fresh.tweenType = tweenTypeForNewKey(L, t, k);
    const KeyDragService::KeyDragState before = m_hub.keyDrags().keyDragState();
    // The shift has to come before writeKey, which would otherwise overwrite the key at t.
    // Thumbnails and scene keys move by the same step so that they stay with their frames.
    m_hub.frames().shiftLayerKeys(L, t, 1);
    m_hub.frames().shiftFrameThumbnails(t, 1);
    m_hub.frames().shiftSceneKeys(t, 1);
    writeKey(m_hub, L, t, fresh);
    m_hub.keyDrags().pushKeyDrag(before, true);
    finishFrameInsert();
    m_hub.setPlayheadFrame(t, true, false);
}

// Adds a key after the end of the current layer, including the last key's in-betweens, carrying on
// its resting pose. An empty layer gets an empty key at 0. With noUndoStep set, the key is added
// without an undo entry.
void KeyEditService::appendFrame(bool noUndoStep) {
    if (m_hub.characterCommands().activeCharacterPartLocked() ||
        !m_hub.isValidLayer(m_hub.currentLayer))
        return;
    // A line or circle still being drawn blocks the new key until the gesture ends.
    if ((m_hub.tools().activeTool == ToolId::Line || m_hub.tools().activeTool == ToolId::Circle) &&
        m_hub.canvasInput().canvasGestureActive)
        return;
    // A segment being dragged with the edit tool keeps its angle and length
    // in step with where it was dropped in the key it leaves behind.
    if (m_hub.tools().activeTool == ToolId::Edit && m_hub.canvasInput().canvasDragActive &&
        !m_hub.selection().selectedFigureIds.empty() && m_hub.selection().selectedSegment >= 0)
        m_hub.utilities->syncActiveSegmentGeometry();
    m_hub.playback().setSelectionMode(0);
    m_hub.updateThumbnail(m_hub.frames().getMaxKeyCount() - 1);
    Layer& layer = m_hub.layers[std::size_t(m_hub.currentLayer)];
    Frame fresh;
    int t = 0;
    if (!layer.frames.empty()) {
        const int last = lastKeyOf(layer);
        // With the last key at 8 and 2 in-betweens after it, the new key lands on 11.
        t = last + layer.tweenFrameCount(last) + 1;
        fresh = morphServices().keyAtRest(m_hub.currentLayer, last);
    }
    fresh.tweenType = m_hub.defaultInterpolation();
    writeKey(m_hub, m_hub.currentLayer, t, fresh);
    tellKeyCountChanged();
    // setFrame takes the position of a key in the layer's key order, not its frame number, hence
    // the conversion.
    m_hub.playback().setFrame(m_hub.frames().keyIndexOf(m_hub.currentLayer, t), false);
    if (!noUndoStep)
        Undo::instance()->addFrameInsert(fresh, t, m_hub.currentLayer);
    m_hub.markModified(layerFramesChange(m_hub.currentLayer));
}

namespace {

// The classic strip's Blank and Duplicate: a key after the current key's
// tween, every layer making room.
void insertAfterCurrentKey(Hub& hub, bool blank) {
    if (hub.characterCommands().activeCharacterPartLocked())
        return;
    // The advanced timeline has its own insertion rules, so both commands are handed to newFrame,
    // with exactly one of its two flags set.
    if (hub.playback().advancedTimelineActive()) {
        hub.keys().newFrame(!blank, blank);
        return;
    }
    const int L = hub.currentLayer;
    const int k = hub.playback().currentKey;
    if (!keyAt(hub.layers, L, k))
        return;
    Frame fresh = blank ? Frame() : morphServices().keyAtRest(L, k);
    // The first frame after the current key's tween: key 3 with 2 in-betweens gives 6.
    const int a = k + hub.frames().getTweenFrameCount(k, L) + 1;
    fresh.tweenType = hub.keys().tweenTypeForNewKey(L, a, k);
    // Snapshots of all layers are taken before the shift, as it moves keys in each layer that has
    // any from this frame on.
    std::vector<LayerKeysSnapshot> layersBefore;
    for (int i = 0; i < int(hub.layers.size()); ++i)
        layersBefore.push_back(hub.keys().snapshotLayerKeys(i));
    const KeyDragService::KeyDragState before = hub.keyDrags().keyDragState();
    hub.frames().shiftAllLayersKeys(a, 1);
    hub.frames().shiftFrameThumbnails(a, 1);
    hub.frames().shiftSceneKeys(a, 1);
    // The shift has just freed this position on the current layer, so no key is lost.
    hub.layers[std::size_t(L)].frames[a] = fresh;
    hub.selection().selectedFrames = {a};
    tellKeyCountChanged();
    hub.updateThumbnail(a);
    // The strip addresses keys by index: the playhead goes to the new key.
    hub.playback().setFrame(hub.frames().keyIndexOf(L, a), false);
    // Every layer's later keys moved: one undo step puts them all back, the
    // current layer's with the scene's keys, markers and sound.
    Undo* undo = Undo::instance();
    // The stack size tells the loop whether the key drag entry is the only one pushed so far. When
    // two other layers changed, the three entries end up as LinkFirst, LinkInside and LinkLast:
    // each pass re-marks the former top before pushing a new last one. If no other layer changed,
    // the single entry stays unlinked.
    const std::size_t entriesBefore = undo->undoEntries().size();
    hub.keyDrags().pushKeyDrag(before, true);
    for (int i = 0; i < int(hub.layers.size()) && !hub.noUndo; ++i) {
        if (i == L || layersBefore[std::size_t(i)].keys == hub.keys().snapshotLayerKeys(i).keys)
            continue;
        undo->setTopEntryMode(undo->undoEntries().size() == entriesBefore + 1 ? LinkFirst
                                                                               : LinkInside);
        hub.keys().pushLayerKeysUndo(i, layersBefore[std::size_t(i)]);
        undo->setTopEntryMode(LinkLast);
    }
    hub.markModified(sceneFramesChange());
}

} // namespace

void KeyEditService::blankFrame(bool) {
    insertAfterCurrentKey(m_hub, true);
}

void KeyEditService::duplicate() {
    insertAfterCurrentKey(m_hub, false);
}

// Walks back from the last key past keys without figures. Gives -1 for an invalid layer or one
// with no figures in its keys.
int KeyEditService::lastFilledFrameOfLayer(int layerIndex) const {
    if (!m_hub.isValidLayer(layerIndex))
        return -1;
    const auto& frames = m_hub.layers[std::size_t(layerIndex)].frames;
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        if (!it->second.figures.empty())
            return it->first;
    }
    return -1;
}

// Moves the stop motion camera after a deletion on a layer of role 1. It must run after the
// deletion is done and its undo entry pushed, because the new end is read from the session and the
// camera move is patched into the top entry. A lastFilledDeleted of -1 means the last filled key
// survived.
void KeyEditService::pullBackStopMotionCamera(int cameraAtBefore, int lastFilledDeleted,
                                              bool shifted, int removedBefore, bool pushUndo) {
    StopMotionServices& session = stopMotionServices();
    if (!session.stopMotionWorkspaceActive() || !m_hub.isValidLayer(m_hub.currentLayer) ||
        m_hub.layers[std::size_t(m_hub.currentLayer)].role != 1)
        return;
    int target = -1;
    // After the new last capture and the frames it is exposed for.
    if (lastFilledDeleted >= 0 && lastFilledDeleted < cameraAtBefore)
        target = session.endCameraFrame();
    else if (shifted && removedBefore > 0)
        target = std::max(cameraAtBefore - removedBefore, 0);
    if (target < 0 || target == cameraAtBefore)
        return;
    session.setCameraAt(target);
    // The move undoes with the deletion that caused it.
    if (pushUndo)
        Undo::instance()->patchTopEntry(cameraAtBefore, target);
}

void KeyEditService::deleteSelectedFrames(bool) {
    if (!m_hub.playback().timelineShown() || m_hub.playback().playing ||
        m_hub.selection().selectionFocus != 1 || m_hub.selection().selectedFrames.empty())
        return;
    deleteSelectedKeys();
}

// The same command serves both places: with the timeline shown it deletes frames, otherwise the
// selected figures.
void KeyEditService::deleteTimelineSelection() {
    if (m_hub.playback().timelineShown())
        deleteSelectedFrames(false);
    else
        m_hub.figures().deleteSelection(false);
}

// Distinguishes three cases: the sole key at 0 is cleared, a partial selection removes its keys,
// and a selection of all the layer's keys leaves a cleared start key. Anything else returns before
// the notices at the end.
void KeyEditService::deleteSelectedKeys() {
    const int L = m_hub.currentLayer;
    if (!m_hub.isValidLayer(L) || m_hub.layers[std::size_t(L)].frames.empty())
        return;
    const int keyCount = int(m_hub.layers[std::size_t(L)].frames.size());
    const int maxKeys = m_hub.frames().getMaxKeyCount();
    // The camera position and last filled key are read before anything is removed, since
    // pullBackStopMotionCamera compares against the earlier state.
    const int cameraAt = stopMotionServices().cameraAt();
    const int lastFilled = lastFilledFrameOfLayer(L);
    const bool hasZero = m_hub.layers[std::size_t(L)].hasFrame(0);

    if (maxKeys == 1 && hasZero && m_hub.selection().selectedFrames == std::vector<int>{0}) {
        const LayerKeysSnapshot before = snapshotLayerKeys(L);
        m_hub.asDirector().clearLayer(L);
        pushLayerKeysUndo(L, before);
        pullBackStopMotionCamera(cameraAt, 0, false, 0, true);
        m_hub.playback().currentKey = 0;
        m_hub.selection().selectedFrames = {0};
    } else if (maxKeys > 1 && countSelectedKeysInLayer(L) < keyCount) {
        // Deleting the layer's first key takes the scene's keys on its
        // frames and pulls the later ones in: the undo step holds them too.
        const KeyDragService::KeyDragState before = m_hub.keyDrags().keyDragState();
        std::vector<int> keys = m_hub.selection().selectedFrames;
        // Highest first, because removing the layer's first key shifts the later ones down. With
        // keys 4, 8 and 12, going upwards would delete 4, slide the others to 4 and 8, and then
        // delete what had been 12 in place of 8.
        std::sort(keys.begin(), keys.end(), std::greater<>());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        bool lastFilledHit = false;
        bool shifted = false;
        int removedBefore = 0;
        for (const int u : keys) {
            Layer& layer = m_hub.layers[std::size_t(L)];
            if (!layer.hasFrame(u))
                continue;
            lastFilledHit |= u == lastFilled;
            if (u == 0) {
                m_hub.asDirector().clearLayer(L);
            } else if (u == layer.frames.begin()->first) {
                // The span is read before the key is erased. For key 4 with 3 in-betweens, frames
                // 4 to 7 disappear and a key at 8 moves to 4.
                const int span = layer.tweenFrameCount(u);
                layer.frames.erase(u);
                for (int f = u; f <= u + span; ++f)
                    m_hub.propKeyframes.removeKeysAt(f);
                m_hub.frames().shiftLayerKeys(L, u + span + 1, -(span + 1));
                m_hub.frames().shiftFrameThumbnails(u + span + 1, -(span + 1));
                m_hub.frames().shiftSceneKeys(u + span + 1, -(span + 1));
                shifted = true;
                // Counts towards the camera move only if the whole removed stretch lies before the
                // camera.
                if (u + span < cameraAt)
                    removedBefore += span + 1;
            } else {
                // Its frames become in-betweens of the key before it.
                layer.frames.erase(u);
            }
        }
        // Clip-only keys may refer to figures of a key just deleted. Pruning comes before the
        // push, so that the undo step covers it too.
        pruneClipOnlyChangeKeys(L);
        m_hub.keyDrags().pushKeyDrag(before, true);
        pullBackStopMotionCamera(cameraAt, lastFilledHit ? lastFilled : -1, shifted, removedBefore,
                                 true);
        const auto& frames = m_hub.layers[std::size_t(L)].frames;
        // If the current key was deleted or shifted away, the last remaining key takes over.
        if (!frames.empty() && !frames.contains(m_hub.playback().currentKey)) {
            m_hub.playback().currentKey = frames.rbegin()->first;
            m_hub.setPlayheadFrame(m_hub.playback().currentKey, true, false);
        }
        m_hub.selection().selectedFrames = {m_hub.playback().currentKey};
    } else if (maxKeys > 1) {
        // Taken before the start key is added, so undo removes that key as well.
        const LayerKeysSnapshot before = snapshotLayerKeys(L);
        // Guarantees a key at 0, the one the loop below spares, so the layer does not end up
        // without keys.
        ensureLayerStartKey(L);
        Layer& layer = m_hub.layers[std::size_t(L)];
        for (auto it = layer.frames.begin(); it != layer.frames.end();) {
            if (it->first == 0) {
                ++it;
                continue;
            }
            m_hub.thumbnails.erase(it->first);
            it = layer.frames.erase(it);
        }
        m_hub.asDirector().clearLayer(L);
        pushLayerKeysUndo(L, before);
        // Clamped to 0 so that the camera goes to the session's end frame even if no key held
        // figures; -1 would leave it where it was.
        pullBackStopMotionCamera(cameraAt, std::max(lastFilled, 0), false, 0, true);
        m_hub.playback().currentKey = 0;
        m_hub.selection().selectedFrames = {0};
        m_hub.setPlayheadFrame(0, true, false);
    } else {
        return;
    }
    tellLayerFramesChanged(L);
    tellKeyCountChanged();
    tellShowKey(m_hub.frames().keyIndexOf(L, m_hub.playback().currentKey));
    tellOnionSkinsChanged();
    m_hub.redrawCanvasAndTimeline();
    m_hub.markModified();
}
