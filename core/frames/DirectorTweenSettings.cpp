/*
 * Changes the preset, step amount and span length of the current layer's keys. Each edit takes a
 * snapshot of the whole layer, writes the keys, and pushes the snapshot together with the new
 * state as one undo step. A drag of the step amount keeps its first snapshot in m_stepDrag until
 * the drag ends. Scene and effect cells are handed over to setPropTweenType instead.
 */
#include "core/Director.h"

#include "core/Undo.h"

#include <algorithm>
#include <functional>

namespace {

// Writes one field of the current or selected keys: with one key selected
// the current key takes it, with more every selected key, with none nothing.
void writeSelectedKeys(Director& director, const std::function<void(Frame&)>& write) {
    // A selected frame with no key on the current layer is skipped rather than given one.
    const auto apply = [&](int key) {
        if (Frame* frame = keyAt(director.layers, director.currentLayer, key))
            write(*frame);
    };
    if (director.selectedFrames.size() == 1) {
        apply(director.currentKey);
        return;
    }
    for (const int key : director.selectedFrames)
        apply(key);
}

void refreshAfterTweenSetting(Director& director, bool dragging) {
    // Clears the group frames as a whole, but frame caches only for the selected keys.
    director.groupFrameCache.clear();
    for (const int key : director.selectedFrames)
        director.invalidateFrameCaches(key);
    director.updateViewer(dragging);
    director.markModified();
    director.invalidateSoundCache();
}

} // namespace

// Copies the layer into two parallel lists, where entry i of keys is the frame number of entry i
// of frames. An invalid layer gives empty lists.
LayerKeysSnapshot Director::snapshotLayerKeys(int layerIndex) const {
    LayerKeysSnapshot snapshot;
    if (!isValidLayer(layerIndex))
        return snapshot;
    for (const auto& [key, frame] : layers[std::size_t(layerIndex)].frames) {
        snapshot.keys.push_back(key);
        snapshot.frames.push_back(frame);
    }
    return snapshot;
}

void Director::pushLayerKeysUndo(int layerIndex, const LayerKeysSnapshot& before) {
    if (!isValidLayer(layerIndex))
        return;
    // The new state is read here, so this has to be called after the edit, with a snapshot taken
    // before it.
    LayerKeysSnapshot after = snapshotLayerKeys(layerIndex);
    Undo::instance()->addTimelineEdit(before.keys, before.frames, std::move(after.keys),
                                      std::move(after.frames), layerIndex, {}, {}, false, {}, {},
                                      {}, {}, {}, {}, false);
}

void Director::setTweenType(int type) {
    // A selected camera, background, effects-and-wind, layer-effect,
    // effect-clip or wind cell takes the preset instead of the layer keys.
    const TimelineRowSelection& cell = timelineSelection;
    const bool sceneCell = cell.kind == TimelineRowSelection::ScenePropertyKey &&
                           (cell.sceneRow == TimelineRowSelection::CameraRow ||
                            cell.sceneRow == TimelineRowSelection::BackgroundRow ||
                            cell.sceneRow == TimelineRowSelection::FxRow);
    if (sceneCell || cell.kind == TimelineRowSelection::LayerFxKey ||
        cell.kind == TimelineRowSelection::FxClipKey ||
        cell.kind == TimelineRowSelection::WindKey) {
        // The cells listed above must be ones setPropTweenType handles itself. Its default case
        // calls back here, so a row listed here but not there would make the two call each other
        // without end.
        setPropTweenType(type);
        return;
    }
    const LayerKeysSnapshot before = snapshotLayerKeys(currentLayer);
    writeSelectedKeys(*this, [type](Frame& frame) { frame.tweenType = type; });
    pushLayerKeysUndo(currentLayer, before);
    refreshAfterTweenSetting(*this, false);
}

void Director::setTweenStepAmount(int amount, bool dragging) {
    // Keeps the step between 1 and 10: 0 and negative amounts become 1, and 25 becomes 10.
    const int step = std::min(amount <= 0 ? 1 : amount, 10);
    // A drag's snapshot is only good for the layer and document it was taken on.
    if (m_stepDrag.pending && (m_stepDrag.layerIndex != currentLayer ||
                               m_stepDrag.documentGeneration != documentGeneration))
        clearStepDragSnapshot();
    LayerKeysSnapshot before;
    if (dragging) {
        // Only the first event of a drag takes the snapshot; later ones would already contain
        // dragged values.
        if (!m_stepDrag.pending) {
            m_stepDrag.before = snapshotLayerKeys(currentLayer);
            m_stepDrag.layerIndex = currentLayer;
            m_stepDrag.documentGeneration = documentGeneration;
            m_stepDrag.pending = true;
        }
    } else if (m_stepDrag.pending) {
        // The closing call reuses the snapshot from the start of the drag. Dragging from 2 through
        // 3 and 4 to 5 gives one undo step that goes back to 2.
        before = std::move(m_stepDrag.before);
        clearStepDragSnapshot();
    } else {
        // A change made without a drag has no stored snapshot, so it takes its own.
        before = snapshotLayerKeys(currentLayer);
    }
    writeSelectedKeys(*this, [step](Frame& frame) { frame.tweenStepAmount = step; });
    if (!dragging)
        pushLayerKeysUndo(currentLayer, before);
    refreshAfterTweenSetting(*this, dragging);
}

// Applies to the whole selection when several keys are selected, and is undoable.
void Director::tweenFramesChanged(int value) {
    setTweenFrames(currentKey, currentLayer, value, true, true);
}

void Director::setTweenFrames(int key, int layerIndex, int span, bool applyToSelection,
                              bool pushUndo) {
    invalidateCaches();
    if (!isValidLayer(layerIndex))
        return;
    const Layer& layer = layers[std::size_t(layerIndex)];
    // The last key has no span to resize. Testing hasFrame first also guarantees that the layer is
    // not empty when rbegin is read.
    if (!layer.hasFrame(key) || layer.frames.rbegin()->first == key)
        return;
    LayerKeysSnapshot before;
    if (pushUndo)
        before = snapshotLayerKeys(layerIndex);
    // A negative span counts as 0, which puts the next key directly after this one.
    const int wanted = std::max(span, 0);
    // Resizes a span by moving everything after it. For keys at 10 and 15 the old span is 4;
    // asking for 6 shifts the keys from 15 on by 2, so the next key lands on 17.
    const auto respan = [&](int k) {
        const int old = getTweenFrameCount(k, layerIndex);
        if (wanted == old)
            return;
        shiftLayerKeys(layerIndex, k + old + 1, wanted - old);
        shiftFrameThumbnails(k + old + 1, wanted - old);
    };
    if (!applyToSelection || selectedFrames.size() < 2) {
        respan(key);
    } else {
        // Last first: a shift only moves keys after the one being changed.
        std::vector<int> keys = selectedFrames;
        std::sort(keys.begin(), keys.end(), std::greater<>());
        for (const int k : keys) {
            // Selected frames without a key on this layer have no span and are passed over.
            if (layers[std::size_t(layerIndex)].hasFrame(k))
                respan(k);
        }
    }
    if (pushUndo)
        pushLayerKeysUndo(layerIndex, before);
    updateProperties();
    updateViewer(false);
    markModified();
    invalidateSoundCache();
}
