/*
 * Creates new keys and deletes selected ones, keeping the rule that a layer with keys has one at
 * frame 0. newFrame serves the advanced timeline and insertAfterCurrentKey the classic strip,
 * while appendFrame adds a key behind the last tween. They work out the target frame, make room if
 * later keys are in the way, store the key and add an undo entry. Deletion runs through
 * deleteSelectedKeys, which also prunes clip-change keys and may pull the stop-motion camera back.
 */
#include "core/Director.h"

#include "canvas/Viewer.h"
#include "core/Undo.h"
#include "stopmotion/StopMotionSession.h"
#include "timeline/AdvancedTimeline.h"
#include "timeline/FrameViewer.h"
#include "geometry/Utilities.h"

#include <algorithm>
#include <functional>

namespace {

// Replaces any key already on that frame, so callers shift later keys first when those must
// survive. Undo and currentKey are left to the caller.
void writeKey(Director& director, int layerIndex, int key, Frame frame) {
    director.layers[std::size_t(layerIndex)].frames[key] = std::move(frame);
    director.selectedFrames = {key};
    director.updateThumbnail(key);
}

// The layer must hold at least one key, since rbegin() of an empty map cannot be read.
int lastKeyOf(const Layer& layer) {
    return layer.frames.rbegin()->first;
}

} // namespace

void Director::finishFrameInsert() {
    if (frameViewer)
        frameViewer->updateStripWidth();
    invalidateCaches();
    invalidateSoundCache();
    markModified();
    setSelectionMode(1);
}

// A new key inside the layer takes over its source's preset; one behind the last key gets the
// default. Ask before storing the new key: once stored it may itself be the last key, and the test
// would pass. A negative sourceKey also gives the default.
int Director::tweenTypeForNewKey(int layerIndex, int frame, int sourceKey) const {
    if (sourceKey >= 0 && isValidLayer(layerIndex)) {
        const Layer& layer = layers[std::size_t(layerIndex)];
        if (!layer.frames.empty() && frame <= lastKeyOf(layer) && layer.hasFrame(sourceKey))
            return layer.frames.at(sourceKey).tweenType;
    }
    return defaultInterpolation();
}

// Duplicates count once and selected frames without a key count not at all, so the result can be
// compared with the layer's key count. A negative index means the current layer.
int Director::countSelectedKeysInLayer(int layerIndex) const {
    const int index = layerIndex < 0 ? currentLayer : layerIndex;
    if (!isValidLayer(index))
        return 0;
    std::vector<int> keys = selectedFrames;
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    const Layer& layer = layers[std::size_t(index)];
    return int(std::count_if(keys.begin(), keys.end(), [&](int k) { return layer.hasFrame(k); }));
}

// An empty layer stays empty; only a layer whose first key lies later gets an empty key at 0. A
// negative index means the current layer.
void Director::ensureLayerStartKey(int layerIndex) {
    const int index = layerIndex < 0 ? currentLayer : layerIndex;
    if (!isValidLayer(index))
        return;
    Layer& layer = layers[std::size_t(index)];
    if (layer.frames.empty() || layer.hasFrame(0))
        return;
    const int first = layer.frames.begin()->first;
    Frame start;
    start.tweenType = defaultInterpolation();
    layer.frames[0] = std::move(start);
    // The start key's tween fills the gap up to the old first key: with that key on 5, four
    // in-betweens cover frames 1 to 4.
    setTweenFrames(0, index, std::max(first - 1, 0), false, false);
    updateThumbnail(0);
    invalidateCaches();
}

void Director::ensureAllLayersStartKey() {
    for (int i = 0; i < int(layers.size()); ++i)
        ensureLayerStartKey(i);
}

// Drops clip changes whose figure or segment no longer exists in the full key that owns them, then
// the change keys left with none. Returns whether anything was removed.
bool Director::pruneClipOnlyChangeKeys(int layerIndex) {
    if (!isValidLayer(layerIndex))
        return false;
    Layer& layer = layers[std::size_t(layerIndex)];
    bool changed = false;
    std::vector<int> emptied;
    for (auto& [key, frame] : layer.frames) {
        if (!frame.clipOnlyChange)
            continue;
        const int full = previousFullKeyAt(layerIndex, key);
        // Getting the key itself back means no full key precedes it; without an owner, all its
        // changes count as gone.
        const Frame* owner = full == key ? nullptr : &layer.frames.at(full);
        const auto gone = [owner](const ClipChange& change) {
            const Figure* figure = owner ? owner->findFigure(change.figureId) : nullptr;
            return !figure || figure->segmentIndex(change.segmentId) < 0;
        };
        changed |= std::erase_if(frame.clipChanges, gone) > 0;
        // Erasing here would invalidate the loop's iterator, so the keys are collected and removed
        // afterwards.
        if (frame.clipChanges.empty())
            emptied.push_back(key);
    }
    for (const int key : emptied) {
        layer.frames.erase(key);
        thumbnails.erase(key);
        changed = true;
    }
    if (changed)
        invalidateCaches();
    return changed;
}

// Picks one of four cases by where the target frame lies: behind the last key, on the last key, on
// or before an in-between, or on a key with another right after it.
void Director::newFrame(bool duplicateKey, bool blank) {
    if (activeCharacterPartLocked() || !advancedTimelineActive() || playing ||
        !isValidLayer(currentLayer))
        return;
    const int L = currentLayer;
    if (layers[std::size_t(L)].frames.empty()) {
        appendFrame(false);
        setPlayheadFrame(0, true, false);
        return;
    }
    ensureLayerStartKey(L);
    const int p = playhead;
    const int clicked = advancedTimeline->clickedFrame();
    const int length = getTotalFramesInLayer(L);
    // A click behind the playhead's position and past the layer's end wins over the playhead. With
    // length 10 and the playhead on 9, a click on 15 targets 15, while a click on 5 leaves the
    // target at 9.
    int u = p < clicked && length > 0 && clicked >= length ? clicked : p;
    const int last = lastKeyOf(layers[std::size_t(L)]);
    Undo* undo = Undo::instance();

    if (u > last) {
        // Copied before the tween is extended, because undo needs the key with its old tween
        // length.
        const Frame before = layers[std::size_t(L)].frames.at(last);
        // The last key is stretched up to the new one: from 10 to a target of 14, three
        // in-betweens fill 11 to 13.
        setTweenFrames(last, L, u - last - 1, false, false);
        Frame fresh = before;
        if (blank)
            fresh.figures.clear();
        fresh.tweenType = defaultInterpolation();
        writeKey(*this, L, u, fresh);
        if (u == last + 1) {
            undo->addFrameInsert(fresh, u, L);
        } else {
            // The extension and the new key undo as one step.
            undo->addFramesWithState({last}, {before}, {layers[std::size_t(L)].frames.at(last)}, L,
                                     -1, {}, {});
            undo->setTopEntryMode(LinkFirst);
            undo->addFrameInsert(fresh, u, L);
            undo->setTopEntryMode(LinkLast);
        }
        finishFrameInsert();
        setPlayheadFrame(u, true, false);
        return;
    }

    const KeyPosition position = findKeyForFrame(u, L, true);
    const int k = position.key;
    const int span = getTweenFrameCount(k, L);
    if (k == last && position.offset == 0) {
        Frame fresh = layers[std::size_t(L)].frames.at(last);
        fresh.tweenType = defaultInterpolation();
        if (blank)
            fresh.figures.clear();
        // No key follows the last one, so nothing has to be shifted.
        const int t = last + 1;
        writeKey(*this, L, t, fresh);
        undo->addFrameInsert(fresh, t, L);
        finishFrameInsert();
        setPlayheadFrame(t, true, false);
        return;
    }
    if (position.offset > 0 || span > 0) {
        // The in-between becomes a key; no key moves.
        const LayerKeysSnapshot before = snapshotLayerKeys(L);
        if (position.offset == 0)
            ++u;
        const Frame source = layers[std::size_t(L)].frames.at(k);
        // A duplicate repeats the key's own pose, otherwise the pose shown at that frame is
        // captured. Both are read before writeKey changes the tween.
        Frame fresh = duplicateKey ? source : getFrameAt(u, L, true);
        if (blank)
            fresh.figures.clear();
        // Both halves of the split tween keep the same preset.
        fresh.tweenType = source.tweenType;
        writeKey(*this, L, u, std::move(fresh));
        updateThumbnail(k);
        pushLayerKeysUndo(L, before);
        finishFrameInsert();
        setPlayheadFrame(u, true, false);
        return;
    }
    // A full key whose next key is adjacent: the later keys make room.
    Frame fresh = layers[std::size_t(L)].frames.at(k);
    if (blank)
        fresh.figures.clear();
    // The span is 0 here, so the new key goes directly after k: with keys 4 and 5, the old 5 moves
    // to 6 and the new key takes 5.
    const int t = k + span + 1;
    fresh.tweenType = tweenTypeForNewKey(L, t, k);
    shiftLayerKeys(L, t, 1);
    shiftFrameThumbnails(t, 1);
    shiftSceneKeys(t, 1);
    writeKey(*this, L, t, fresh);
    undo->addFrameInsert(fresh, t, L);
    finishFrameInsert();
    setPlayheadFrame(t, true, false);
}

// Adds a copy of the last key behind that key's tween, or an empty key at 0 in an empty layer.
// noUndoStep leaves out only the undo entry.
void Director::appendFrame(bool noUndoStep) {
    if (activeCharacterPartLocked() || !isValidLayer(currentLayer))
        return;
    if ((activeTool == 2 || activeTool == 3) && canvasGestureActive)
        return;
    // A segment being dragged with the edit tool keeps its angle and length
    // in step with where it was dropped in the key it leaves behind.
    if (activeTool == 1 && canvasDragActive && !selectedFigureIds.empty() && selectedSegment >= 0) {
        if (Frame* key = keyAt(layers, currentLayer, currentKey))
            Utilities::syncActiveSegmentGeometry(*key, selectedFigureIds.front(), selectedSegment);
    }
    setSelectionMode(0);
    updateThumbnail(getMaxKeyCount() - 1);
    Layer& layer = layers[std::size_t(currentLayer)];
    Frame fresh;
    int t = 0;
    if (!layer.frames.empty()) {
        const int last = lastKeyOf(layer);
        // A last key on 10 with four in-betweens puts the new key on 15.
        t = last + layer.tweenFrameCount(last) + 1;
        fresh = layer.frames.at(last);
    }
    fresh.tweenType = defaultInterpolation();
    writeKey(*this, currentLayer, t, fresh);
    if (frameViewer)
        frameViewer->updateStripWidth();
    // setFrame is given a key index here, which can be looked up only once the key is in the
    // layer.
    setFrame(keyIndexOf(currentLayer, t), false);
    if (!noUndoStep)
        Undo::instance()->addFrameInsert(fresh, t, currentLayer);
    markModified();
}

namespace {

// The classic strip's Blank and Duplicate: a key after the current key's
// tween, every layer making room.
void insertAfterCurrentKey(Director& director, bool blank) {
    if (director.activeCharacterPartLocked())
        return;
    if (director.advancedTimelineActive()) {
        director.newFrame(!blank, blank);
        return;
    }
    const int L = director.currentLayer;
    const int k = director.currentKey;
    const Frame* source = keyAt(director.layers, L, k);
    if (!source)
        return;
    // source points into the layer, so the frame is copied before the shifts change the key maps.
    // Blank starts from a default Frame here, whereas newFrame only clears the figures of a copy.
    Frame fresh = blank ? Frame() : *source;
    // A current key on 3 with two in-betweens gives 6.
    const int a = k + director.getTweenFrameCount(k, L) + 1;
    fresh.tweenType = director.tweenTypeForNewKey(L, a, k);
    // Room is made before the key is stored, otherwise the new key would be shifted along with the
    // later ones.
    director.shiftAllLayersKeys(a, 1);
    director.shiftFrameThumbnails(a, 1);
    director.shiftSceneKeys(a, 1);
    director.layers[std::size_t(L)].frames[a] = fresh;
    director.selectedFrames = {a};
    if (director.frameViewer)
        director.frameViewer->updateStripWidth();
    director.updateThumbnail(a);
    // The strip addresses keys by index: the playhead goes to the new key.
    director.setFrame(director.keyIndexOf(L, a), false);
    Undo::instance()->addFrameInsert(fresh, a, L);
    director.invalidateSoundCache();
    director.markModified();
}

} // namespace

void Director::blankFrame(bool) {
    insertAfterCurrentKey(*this, true);
}

void Director::duplicate() {
    insertAfterCurrentKey(*this, false);
}

// Keys without figures are skipped from the end backwards; -1 means that no key has any.
int Director::lastFilledFrameOfLayer(int layerIndex) const {
    if (!isValidLayer(layerIndex))
        return -1;
    const auto& frames = layers[std::size_t(layerIndex)].frames;
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        if (!it->second.figures.empty())
            return it->first;
    }
    return -1;
}

// Call it after the keys are deleted, because it reads the layer's new length, and after the undo
// entry is pushed, because it patches the top one. It acts only in an active stop-motion workspace
// on a layer with role 1.
void Director::pullBackStopMotionCamera(int cameraAtBefore, int lastFilledDeleted, bool shifted,
                                        int removedBefore, bool pushUndo) {
    StopMotionSession* session = StopMotionSession::instance();
    if (!session->isWorkspaceActive() || !isValidLayer(currentLayer) ||
        layers[std::size_t(currentLayer)].role != 1)
        return;
    int target = -1;
    if (lastFilledDeleted >= 0 && lastFilledDeleted < cameraAtBefore)
        target = getTotalFramesInLayer(currentLayer);
    else if (shifted && removedBefore > 0)
        target = std::max(cameraAtBefore - removedBefore, 0);
    // A target still at -1 means that neither case applied.
    if (target < 0 || target == cameraAtBefore)
        return;
    session->setCameraAt(target);
    // The move undoes with the deletion that caused it.
    if (pushUndo)
        Undo::instance()->patchTopEntry(cameraAtBefore, target);
}

void Director::deleteSelectedFrames(bool) {
    if (!advancedTimeline || playing || selectionFocus != 1 || selectedFrames.empty())
        return;
    deleteSelectedKeys();
}

// Handles three cases: the sole key at frame 0, a selection that leaves other keys in the layer,
// and a selection of all its keys. In the last case the layer is reduced to its frame 0.
void Director::deleteSelectedKeys() {
    const int L = currentLayer;
    if (!isValidLayer(L) || layers[std::size_t(L)].frames.empty())
        return;
    const int keyCount = int(layers[std::size_t(L)].frames.size());
    const int maxKeys = getMaxKeyCount();
    // Camera position and last filled key are read now, since the deletion changes what they are
    // compared with.
    const int cameraAt = StopMotionSession::instance()->cameraAt();
    const int lastFilled = lastFilledFrameOfLayer(L);
    const bool hasZero = layers[std::size_t(L)].hasFrame(0);

    if (maxKeys == 1 && hasZero && selectedFrames == std::vector<int>{0}) {
        const LayerKeysSnapshot before = snapshotLayerKeys(L);
        clearLayer(L);
        pushLayerKeysUndo(L, before);
        pullBackStopMotionCamera(cameraAt, 0, false, 0, true);
        currentKey = 0;
        selectedFrames = {0};
    } else if (maxKeys > 1 && countSelectedKeysInLayer(L) < keyCount) {
        const LayerKeysSnapshot before = snapshotLayerKeys(L);
        std::vector<int> keys = selectedFrames;
        // Going from the highest key down keeps the remaining frame numbers valid, as a shift
        // moves only what lies behind the deleted key.
        std::sort(keys.begin(), keys.end(), std::greater<>());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        bool lastFilledHit = false;
        bool shifted = false;
        int removedBefore = 0;
        for (const int u : keys) {
            Layer& layer = layers[std::size_t(L)];
            if (!layer.hasFrame(u))
                continue;
            lastFilledHit |= u == lastFilled;
            if (u == 0) {
                clearLayer(L);
            } else if (u == layer.frames.begin()->first) {
                // The first key has no earlier key to take over its frames, so they are cut out. A
                // key on 5 with three in-betweens removes 5 to 8, and everything from 9 on moves
                // back by 4.
                const int span = layer.tweenFrameCount(u);
                layer.frames.erase(u);
                for (int f = u; f <= u + span; ++f)
                    propKeyframes.removeKeysAt(f);
                shiftLayerKeys(L, u + span + 1, -(span + 1));
                shiftFrameThumbnails(u + span + 1, -(span + 1));
                shiftSceneKeys(u + span + 1, -(span + 1));
                shifted = true;
                // Only a cut that ends before the camera counts towards moving it back.
                if (u + span < cameraAt)
                    removedBefore += span + 1;
            } else {
                // Its frames become in-betweens of the key before it.
                layer.frames.erase(u);
            }
        }
        // A change key may now belong to an earlier full key that lacks its figure. Pruning before
        // the undo entry is pushed keeps both in one step.
        pruneClipOnlyChangeKeys(L);
        pushLayerKeysUndo(L, before);
        pullBackStopMotionCamera(cameraAt, lastFilledHit ? lastFilled : -1, shifted,
                                 removedBefore, true);
        const auto& frames = layers[std::size_t(L)].frames;
        if (!frames.empty() && !frames.contains(currentKey)) {
            // With the current key deleted, the last remaining key takes its place.
            currentKey = frames.rbegin()->first;
            setPlayheadFrame(currentKey, true, false);
        }
        selectedFrames = {currentKey};
    } else if (maxKeys > 1) {
        const LayerKeysSnapshot before = snapshotLayerKeys(L);
        // Makes sure a key at 0 survives the loop below. The snapshot is older, so undo takes an
        // added start key away again.
        ensureLayerStartKey(L);
        Layer& layer = layers[std::size_t(L)];
        for (auto it = layer.frames.begin(); it != layer.frames.end();) {
            if (it->first == 0) {
                ++it;
                continue;
            }
            thumbnails.erase(it->first);
            it = layer.frames.erase(it);
        }
        clearLayer(L);
        pushLayerKeysUndo(L, before);
        // Passing at least 0 lets a camera behind frame 0 move even if no key had figures.
        pullBackStopMotionCamera(cameraAt, std::max(lastFilled, 0), false, 0, true);
        currentKey = 0;
        selectedFrames = {0};
        setPlayheadFrame(0, true, false);
    } else {
        return;
    }
    invalidateCaches();
    if (frameViewer) {
        frameViewer->updateStripWidth();
        frameViewer->scrollToFrame(keyIndexOf(L, currentKey));
    }
    if (viewer)
        viewer->invalidateOnionSkins();
    updateViewer(false);
    invalidateSoundCache();
    markModified();
}
