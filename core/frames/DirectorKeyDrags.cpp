/*
 * Moves, copies, retimes and removes keys that already exist, and records the edits for undo. A
 * drag on the current layer takes keyDragState first, builds or shifts the key map, and calls
 * pushKeyDrag once the layer has its final shape. Clip-change keys use pushLayerKeysUndo instead,
 * and scene tracks go through recordPropKeyMove. Thumbnails are stored by frame number, so they
 * have to travel with the keys. Cache invalidation and view refreshes follow the data changes.
 */
#include "core/Director.h"

#include "canvas/Viewer.h"
#include "core/Undo.h"
#include "model/GlobalConstants.h"
#include "timeline/AdvancedTimeline.h"
#include "timeline/FrameViewer.h"

#include <algorithm>
#include <set>

// Dropping the current layer's keys on other frames: move, duplicate, ripple
// retime and the nudges, and moving a clip-only-change key inside its tween.

Director::KeyDragState Director::keyDragState() const {
    return {snapshotLayerKeys(currentLayer), propKeyframes, markers, thumbnails, soundClips};
}

// Reads the after state itself, so it must run when the edit is complete, start key included, and
// while currentLayer is still the edited layer. With noUndo set it records nothing.
void Director::pushKeyDrag(const KeyDragState& before, bool withSound) {
    if (noUndo)
        return;
    KeyDragState after = keyDragState();
    Undo::instance()->addTimelineEdit(
        before.keys.keys, before.keys.frames, std::move(after.keys.keys),
        std::move(after.keys.frames), currentLayer, before.tracks, std::move(after.tracks), true,
        before.markers, std::move(after.markers), before.thumbnails, std::move(after.thumbnails),
        before.sound, std::move(after.sound), withSound);
}

// Going through a set gives ascending keys without duplicates, and selected frames that hold no
// key are dropped: a selection of 7, 3, 3, 9 on a layer with keys 0, 3, 7 gives 3, 7. The callers
// rely on that order for front(), back() and binary_search. An invalid layer gives an empty list.
std::vector<int> Director::draggedKeys() const {
    std::set<int> keys;
    if (isValidLayer(currentLayer)) {
        const auto& frames = layers[std::size_t(currentLayer)].frames;
        for (const int key : selectedFrames) {
            if (frames.contains(key))
                keys.insert(key);
        }
    }
    return {keys.begin(), keys.end()};
}

void Director::replaceCurrentLayerKeys(std::map<int, Frame> keys,
                                       std::map<int, QPixmap> keyThumbnails) {
    // Uses currentLayer unchecked; the drags get here only with a non-empty draggedKeys(), which
    // implies a valid layer.
    Layer& layer = layers[std::size_t(currentLayer)];
    // The old keys name the thumbnails to drop, so this loop has to run before the map is
    // replaced. Otherwise pictures would stay behind on frames the keys have left.
    for (const auto& [key, frame] : layer.frames)
        thumbnails.erase(key);
    layer.frames = std::move(keys);
    for (auto& [key, thumbnail] : keyThumbnails)
        thumbnails[key] = std::move(thumbnail);
    // Dragging the key at frame 0 away leaves the layer without a start key, so one is put back
    // here, before the callers record the after state.
    ensureLayerStartKey(currentLayer);
}

namespace {

// The first frame at or after `frame` that neither map holds.
int firstFreeFrame(int frame, const std::map<int, Frame>& taken, const std::set<int>& reserved) {
    while (taken.contains(frame) || reserved.contains(frame))
        ++frame;
    return frame;
}

// The new key map of a drag, built key by key, with each key's thumbnail.
struct KeyPlacement {
    // Both references point at the live maps, which must stay unchanged until the last place()
    // call. Keys are read from there and written to the separate maps below, so a source can be
    // placed more than once.
    const std::map<int, Frame>& frames;
    const std::map<int, QPixmap>& thumbnails;
    std::map<int, Frame> keys;
    std::map<int, QPixmap> keyThumbnails;

    void place(int from, int to) {
        // Overwrites whatever was placed on the target earlier, so callers pick targets that are
        // free or meant to be replaced. A source frame without a key makes at() throw.
        keys[to] = frames.at(from);
        if (const auto thumbnail = thumbnails.find(from); thumbnail != thumbnails.end())
            keyThumbnails[to] = thumbnail->second;
    }
};

void selectMovedKeys(Director& director, const std::vector<int>& keys) {
    director.selectedFrames = keys;
    // The last key of the list becomes the current one, so the list must not be empty.
    director.currentKey = keys.back();
}

} // namespace

// Shifts the dragged keys by one common delta, which keeps their spacing, and lets the other keys
// give way. The first dragged key lands on targetFrame after clamping.
void Director::moveSelectedKeys(int targetFrame) {
    const std::vector<int> dragged = draggedKeys();
    if (selectedFrames.empty() || dragged.empty())
        return;
    const int playheadBefore = playhead;
    // The last dragged key stays on the time axis.
    const int target = std::clamp(targetFrame, 0, maxTotalFrame - (dragged.back() - dragged.front()));
    const int delta = target - dragged.front();
    const KeyDragState before = keyDragState();
    const Layer& layer = layers[std::size_t(currentLayer)];

    KeyPlacement placement{layer.frames, thumbnails, {}, {}};
    // The dragged keys are placed first so that they claim their targets; the remaining keys then
    // work around them.
    for (const int key : dragged)
        placement.place(key, key + delta);
    // A key in the way goes to the next free frame after it.
    for (const auto& [key, frame] : layer.frames) {
        // Keys are visited in ascending order, so a displaced key can push the next one along:
        // with 5 dragged onto 10 and other keys on 10 and 11, those end up on 11 and 12.
        if (!std::binary_search(dragged.begin(), dragged.end(), key))
            placement.place(key, firstFreeFrame(key, placement.keys, {}));
    }
    replaceCurrentLayerKeys(std::move(placement.keys), std::move(placement.keyThumbnails));
    std::vector<int> moved;
    for (const int key : dragged)
        moved.push_back(key + delta);
    selectMovedKeys(*this, moved);
    pushKeyDrag(before, false);

    invalidateCaches();
    invalidateSoundCache();
    if (frameViewer)
        frameViewer->updateStripWidth();
    // The playhead travels by the same delta as the keys, stopping at frame 0.
    setPlayheadFrame(std::max(0, playheadBefore + delta), true, false);
    // Moving the playhead may have replaced the selection.
    selectMovedKeys(*this, moved);
    if (frameViewer)
        frameViewer->scrollToFrame(keyIndexOf(currentLayer, currentKey));
    if (advancedTimeline) {
        advancedTimeline->refresh();
        advancedTimeline->ensureFrameVisible(playhead);
    }
    if (viewer)
        viewer->invalidateOnionSkins();
    updateViewer(false);
    markModified();
}

// Leaves the originals in the layer and selects the copies. Unlike a move, it does not shift the
// playhead.
void Director::duplicateSelectedKeys(int targetFrame) {
    const std::vector<int> dragged = draggedKeys();
    if (selectedFrames.empty() || dragged.empty())
        return;
    const int target = std::clamp(targetFrame, 0, maxTotalFrame - (dragged.back() - dragged.front()));
    // With no offset the copies would land on their own sources, so nothing is done and no undo
    // step is added.
    if (target == dragged.front())
        return;
    const int delta = target - dragged.front();
    std::set<int> copies;
    for (const int key : dragged)
        copies.insert(key + delta);
    const KeyDragState before = keyDragState();
    const Layer& layer = layers[std::size_t(currentLayer)];

    KeyPlacement placement{layer.frames, thumbnails, {}, {}};
    for (const auto& [key, frame] : layer.frames) {
        // Keys that no copy covers keep their frames and are placed first, so displaced keys have
        // to find room around them.
        if (!copies.contains(key))
            placement.place(key, key);
    }
    // Keys under the copies are pushed past them.
    for (const auto& [key, frame] : layer.frames) {
        // The copies' frames are passed as reserved because they are not in the placement yet.
        // With keys 0, 3, 4 and 3, 4 copied by one frame, the copies take 4 and 5 and the original
        // 4 goes to 6.
        if (copies.contains(key))
            placement.place(key, firstFreeFrame(key, placement.keys, copies));
    }
    for (const int key : dragged)
        placement.place(key, key + delta);
    replaceCurrentLayerKeys(std::move(placement.keys), std::move(placement.keyThumbnails));
    selectMovedKeys(*this, {copies.begin(), copies.end()});
    pushKeyDrag(before, false);

    invalidateCaches();
    invalidateSoundCache();
    if (frameViewer) {
        frameViewer->updateStripWidth();
        frameViewer->scrollToFrame(keyIndexOf(currentLayer, currentKey));
    }
    if (viewer)
        viewer->invalidateOnionSkins();
    updateViewer(false);
    markModified();
}

// The lowest frame a ripple retime may reach is the one right after the previous key: with keys 0
// and 5, key 5 can go down to 1. The first key can go to 0, and a frame without a key gives itself
// back.
int Director::rippleRetimeMinimum(int frame) const {
    if (!isValidLayer(currentLayer))
        return 0;
    const auto& frames = layers[std::size_t(currentLayer)].frames;
    const auto key = frames.find(frame);
    if (key == frames.end())
        return frame;
    return key == frames.begin() ? 0 : std::prev(key)->first + 1;
}

// Moves the selected key together with everything after it, so the spacing of the later keys is
// kept and only the gap before the key changes.
void Director::rippleRetimeKey(int targetFrame) {
    if (playing || selectedFrames.size() != 1 || !isValidLayer(currentLayer))
        return;
    const int key = selectedFrames.front();
    const auto& frames = layers[std::size_t(currentLayer)].frames;
    if (!frames.contains(key))
        return;
    // The layer's last key stays on the time axis.
    const int highest = maxTotalFrame - (frames.rbegin()->first - key);
    // The upper limit is applied last and wins over the minimum. For keys 10 and 20 with 10
    // retimed, it is maxTotalFrame - 10.
    const int target = std::min(std::max({targetFrame, 0, rippleRetimeMinimum(key)}), highest);
    const int delta = target - key;
    if (delta == 0)
        return;
    const int playheadBefore = playhead;
    const KeyDragState before = keyDragState();
    shiftLayerKeys(currentLayer, key, delta);
    shiftFrameThumbnails(key, delta);
    shiftSceneKeys(key, delta);
    // Retiming the first key away from 0 opens a gap at the start, which this fills before the
    // undo state is read.
    ensureLayerStartKey(currentLayer);
    selectMovedKeys(*this, {target});
    // The sound clips moved with the time axis, so undo puts them back too.
    pushKeyDrag(before, true);

    invalidateCaches();
    invalidateSoundCache();
    if (frameViewer) {
        frameViewer->updateStripWidth();
        frameViewer->scrollToFrame(keyIndexOf(currentLayer, target));
    }
    setPlayheadFrame(std::max(0, playheadBefore + delta), true, false);
    // The retimed key stays selected, so that the next nudge moves it again.
    selectMovedKeys(*this, {target});
    if (viewer)
        viewer->invalidateOnionSkins();
    updateViewer(false);
    markModified();
}

void Director::nudgeSelectedKeys(int step) {
    if (onTweenFrame) {
        warnTweenActionBlocked();
        return;
    }
    const std::vector<int> dragged = draggedKeys();
    // A step that would take the first key below 0 is refused as a whole, not clamped: keys 1 and
    // 5 with a step of -2 both stay put.
    if (step == 0 || dragged.empty() || dragged.front() + step < 0)
        return;
    moveSelectedKeys(dragged.front() + step);
    setSelectionMode(1);
}

// Nudges go to the keys when the selection focus is on them, or when frames are selected and no
// figure, segment or segment pair competes for the step.
bool Director::keysTakeNudges() const {
    if (playing)
        return false;
    return selectionFocus == 1 ||
           (!selectedFrames.empty() && selectedFigureIds.empty() && selectedSegment < 0 &&
            selectedSegmentPairs.empty());
}

void Director::rippleNudgeKey(int step) {
    if (onTweenFrame) {
        warnTweenActionBlocked();
        return;
    }
    // Exactly one selected frame is needed, and it must hold a key in the current layer. Range
    // limits are left to rippleRetimeKey.
    if (step == 0 || selectedFrames.size() != 1 || draggedKeys().size() != 1)
        return;
    rippleRetimeKey(selectedFrames.front() + step);
    setSelectionMode(1);
}

// Returns false, with nothing changed, when the target is taken or lies outside the owning tween.
bool Director::moveClipChangeKey(int layerIndex, int fromFrame, int toFrame) {
    if (fromFrame == toFrame || toFrame < 0 || !isClipOnlyChangeKey(layerIndex, fromFrame))
        return false;
    Layer& layer = layers[std::size_t(layerIndex)];
    if (layer.frames.contains(toFrame))
        return false;
    // It stays inside the tween of the full key that owns it.
    const int previous = previousFullKeyAt(layerIndex, fromFrame);
    const int next = nextFullKeyAfter(layerIndex, fromFrame);
    // A neighbour equal to fromFrame means there is no full key on that side, so that bound is
    // skipped. Between full keys 10 and 20, a change key may land on 11 to 19.
    if ((previous != fromFrame && toFrame <= previous) || (next != fromFrame && toFrame >= next))
        return false;
    const LayerKeysSnapshot before = snapshotLayerKeys(layerIndex);
    Frame moved = layer.frames.at(fromFrame);
    layer.frames.erase(fromFrame);
    layer.frames[toFrame] = std::move(moved);
    thumbnails.erase(fromFrame);
    pushLayerKeysUndo(layerIndex, before);

    invalidateCaches();
    if (layerIndex == currentLayer)
        syncCurrentKeyFromPlayhead();
    markModified();
    if (advancedTimeline)
        advancedTimeline->refresh();
    updateViewer(false);
    return true;
}

void Director::deleteClipChangeKey(int layerIndex, int frame) {
    if (!isClipOnlyChangeKey(layerIndex, frame)) {
        // The key may be gone while the timeline row still points at it; such a stale selection is
        // dropped.
        if (timelineSelection.kind == TimelineRowSelection::ClipChangeKey)
            timelineSelection.reset();
        return;
    }
    const LayerKeysSnapshot before = snapshotLayerKeys(layerIndex);
    layers[std::size_t(layerIndex)].frames.erase(frame);
    thumbnails.erase(frame);
    pushLayerKeysUndo(layerIndex, before);
    timelineSelection.reset();
    invalidateFrameCaches(frame);
    if (layerIndex == currentLayer) {
        // currentKey may have been the deleted key, so it is synced before the selection is built
        // from it.
        syncCurrentKeyFromPlayhead();
        selectedFrames = {currentKey};
        setSelectionMode(1);
    }
    if (viewer)
        viewer->invalidateOnionSkins();
    if (advancedTimeline)
        advancedTimeline->refresh();
    updateProperties();
    updateViewer(false);
    markModified();
}

// ---- Scene-property and layer-effect keys --------------------------------------------------------

void Director::recordPropKeyMove(int fromFrame, int toFrame, const std::function<void()>& move) {
    // Both frames are captured before and after the move, because the target may already hold keys
    // that undo has to bring back. The callback must therefore change nothing outside these two
    // frames.
    PropKeyframeFrameSnapshot fromBefore = propKeyframes.keysAt(fromFrame);
    PropKeyframeFrameSnapshot toBefore = propKeyframes.keysAt(toFrame);
    move();
    if (!noUndo)
        Undo::instance()->addPropKeyMove(std::move(fromBefore), std::move(toBefore),
                                         propKeyframes.keysAt(fromFrame),
                                         propKeyframes.keysAt(toFrame), fromFrame, toFrame);
}

void Director::moveSceneRowKey(int rowType, int fromFrame, int toFrame) {
    if (fromFrame == toFrame || fromFrame < 0 || toFrame < 0 || toFrame > maxTotalFrame)
        return;
    PropKeyframes& tracks = propKeyframes;
    switch (rowType) {
    case TimelineRowSelection::FxRow:
        // This row stands for two tracks, so either key is enough, and whichever exist move
        // together in one undo step.
        if (!tracks.hasFxKey(fromFrame) && !tracks.hasWindKey(fromFrame))
            return;
        recordPropKeyMove(fromFrame, toFrame, [&] {
            if (tracks.hasFxKey(fromFrame)) {
                tracks.copyFxKey(fromFrame, toFrame);
                tracks.removeFxKey(fromFrame);
            }
            if (tracks.hasWindKey(fromFrame)) {
                tracks.copyWindKey(fromFrame, toFrame);
                tracks.removeWindKey(fromFrame);
            }
        });
        break;
    case TimelineRowSelection::CameraRow:
        if (!tracks.hasCameraKey(fromFrame))
            return;
        recordPropKeyMove(fromFrame, toFrame, [&] {
            tracks.copyCameraKey(fromFrame, toFrame);
            tracks.removeCameraKey(fromFrame);
        });
        if (viewer && cameraShown)
            viewer->invalidateOnionSkins();
        break;
    case TimelineRowSelection::BackgroundRow:
        if (!tracks.hasBackgroundKey(fromFrame))
            return;
        recordPropKeyMove(fromFrame, toFrame, [&] {
            tracks.copyBackgroundKey(fromFrame, toFrame);
            tracks.removeBackgroundKey(fromFrame);
        });
        break;
    default:
        // Other row types leave before the refresh below, so the document is not marked modified.
        return;
    }
    invalidateCaches();
    markModified();
    updateViewer(false);
    updateProperties();
}

// Moves the wind key alone; an effect key on the same frame stays, unlike in moveSceneRowKey.
void Director::moveWindKey(int fromFrame, int toFrame) {
    if (fromFrame == toFrame || fromFrame < 0 || toFrame < 0 || toFrame > maxTotalFrame ||
        !propKeyframes.hasWindKey(fromFrame))
        return;
    recordPropKeyMove(fromFrame, toFrame, [&] {
        propKeyframes.copyWindKey(fromFrame, toFrame);
        propKeyframes.removeWindKey(fromFrame);
    });
    invalidateCaches();
    markModified();
    updateViewer(false);
    updateProperties();
}

void Director::moveLayerFxKey(int layerIndex, int fromFrame, int toFrame) {
    if (fromFrame == toFrame || fromFrame < 0 || toFrame < 0 || toFrame > maxTotalFrame ||
        !isValidLayer(layerIndex))
        return;
    auto& keys = layers[std::size_t(layerIndex)].fxKeys;
    const auto found = keys.find(fromFrame);
    if (found == keys.end())
        return;
    // The whole key map is copied, since a key already on toFrame gets replaced and undo must
    // restore it too.
    const LayerFxKeys before = keys;
    LayerFxKey moved = std::move(found->second);
    keys.erase(found);
    keys[toFrame] = std::move(moved);
    if (!noUndo)
        Undo::instance()->addLayerFxKeys(layerIndex, before, keys);
    invalidateCaches();
    markModified();
    updateThumbnail(toFrame);
    if (viewer)
        viewer->invalidateOnionSkins();
    updateViewer(false);
}

void Director::moveCameraKeyBetweenCells(int fromCell, int toCell) {
    const int from = getKeyForFrameOrIndex(fromCell, currentLayer);
    const int to = getKeyForFrameOrIndex(toCell, currentLayer);
    // Two different cells can resolve to the same frame, in which case there is nothing to move.
    if (from == to || !propKeyframes.hasCameraKey(from))
        return;
    recordPropKeyMove(from, to, [&] {
        propKeyframes.copyCameraKey(from, to);
        propKeyframes.removeCameraKey(from);
    });
    invalidateCaches();
    invalidateSoundCache();
    if (viewer && cameraShown)
        viewer->invalidateOnionSkins();
    markModified();
}
