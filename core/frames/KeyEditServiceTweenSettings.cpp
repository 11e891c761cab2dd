#include "core/Hub.h"

#include "core/SoundServices.h"
#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/SceneKeyService.h"

#include <algorithm>
#include <functional>

namespace {

// Writes one field of the current or selected keys: with one key selected
// the current key takes it, with more every selected key, with none nothing.
void writeSelectedKeys(Hub& director, const std::function<void(Frame&)>& write) {
    const auto apply = [&](int key) {
        if (Frame* frame = keyAt(director.layers, director.currentLayer, key))
            write(*frame);
    };
    if (director.selection().selectedFrames.size() == 1) {
        apply(director.playback().currentKey);
        return;
    }
    for (const int key : director.selection().selectedFrames)
        apply(key);
}

void refreshAfterTweenSetting(Hub& director, bool dragging) {
    director.groupFrameCache.clear();
    for (const int key : director.selection().selectedFrames)
        director.frames().invalidateFrameCaches(key);
    director.updateViewer(dragging);
    director.markModified();
    soundServices().invalidateSoundCache();
}

} // namespace

LayerKeysSnapshot KeyEditService::snapshotLayerKeys(int layerIndex) const {
    LayerKeysSnapshot snapshot;
    if (!m_director.isValidLayer(layerIndex))
        return snapshot;
    for (const auto& [key, frame] : m_director.layers[std::size_t(layerIndex)].frames) {
        snapshot.keys.push_back(key);
        snapshot.frames.push_back(frame);
    }
    return snapshot;
}

void KeyEditService::pushLayerKeysUndo(int layerIndex, const LayerKeysSnapshot& before) {
    if (!m_director.isValidLayer(layerIndex))
        return;
    LayerKeysSnapshot after = snapshotLayerKeys(layerIndex);
    Undo::instance()->addTimelineEdit(before.keys, before.frames, std::move(after.keys),
                                      std::move(after.frames), layerIndex, {}, {}, false, {}, {},
                                      {}, {}, {}, {}, false);
}

void KeyEditService::setTweenType(int type) {
    // A selected camera, background, effects-and-wind, layer-effect,
    // effect-clip or wind cell takes the preset instead of the layer keys.
    const TimelineRowSelection& cell = m_director.selection().timelineSelection;
    const bool sceneCell = cell.kind == TimelineRowSelection::ScenePropertyKey &&
                           (cell.sceneRow == TimelineRowSelection::CameraRow ||
                            cell.sceneRow == TimelineRowSelection::BackgroundRow ||
                            cell.sceneRow == TimelineRowSelection::FxRow);
    if (sceneCell || cell.kind == TimelineRowSelection::LayerFxKey ||
        cell.kind == TimelineRowSelection::FxClipKey ||
        cell.kind == TimelineRowSelection::WindKey) {
        m_director.sceneKeys().setPropTweenType(type);
        return;
    }
    const LayerKeysSnapshot before = snapshotLayerKeys(m_director.currentLayer);
    writeSelectedKeys(m_director, [type](Frame& frame) { frame.tweenType = type; });
    pushLayerKeysUndo(m_director.currentLayer, before);
    refreshAfterTweenSetting(m_director, false);
}

void KeyEditService::setTweenStepAmount(int amount, bool dragging) {
    const int step = std::min(amount <= 0 ? 1 : amount, 10);
    // A drag's snapshot is only good for the layer and document it was taken on.
    if (m_stepDrag.pending && (m_stepDrag.layerIndex != m_director.currentLayer ||
                               m_stepDrag.documentGeneration != m_director.documentGeneration))
        clearStepDragSnapshot();
    LayerKeysSnapshot before;
    if (dragging) {
        if (!m_stepDrag.pending) {
            m_stepDrag.before = snapshotLayerKeys(m_director.currentLayer);
            m_stepDrag.layerIndex = m_director.currentLayer;
            m_stepDrag.documentGeneration = m_director.documentGeneration;
            m_stepDrag.pending = true;
        }
    } else if (m_stepDrag.pending) {
        before = std::move(m_stepDrag.before);
        clearStepDragSnapshot();
    } else {
        before = snapshotLayerKeys(m_director.currentLayer);
    }
    writeSelectedKeys(m_director, [step](Frame& frame) { frame.tweenStepAmount = step; });
    if (!dragging)
        pushLayerKeysUndo(m_director.currentLayer, before);
    refreshAfterTweenSetting(m_director, dragging);
}

void KeyEditService::tweenFramesChanged(int value) {
    setTweenFrames(m_director.playback().currentKey, m_director.currentLayer, value, true, true);
}

void KeyEditService::setTweenFrames(int key, int layerIndex, int span, bool applyToSelection,
                                    bool pushUndo) {
    m_director.frames().invalidateCaches();
    if (!m_director.isValidLayer(layerIndex))
        return;
    const Layer& layer = m_director.layers[std::size_t(layerIndex)];
    if (!layer.hasFrame(key) || layer.frames.rbegin()->first == key)
        return;
    LayerKeysSnapshot before;
    if (pushUndo)
        before = snapshotLayerKeys(layerIndex);
    const int wanted = std::max(span, 0);
    const auto respan = [&](int k) {
        const int old = m_director.frames().getTweenFrameCount(k, layerIndex);
        if (wanted == old)
            return;
        m_director.frames().shiftLayerKeys(layerIndex, k + old + 1, wanted - old);
        m_director.frames().shiftFrameThumbnails(k + old + 1, wanted - old);
    };
    if (!applyToSelection || m_director.selection().selectedFrames.size() < 2) {
        respan(key);
    } else {
        // Last first: a shift only moves keys after the one being changed.
        std::vector<int> keys = m_director.selection().selectedFrames;
        std::sort(keys.begin(), keys.end(), std::greater<>());
        for (const int k : keys) {
            if (m_director.layers[std::size_t(layerIndex)].hasFrame(k))
                respan(k);
        }
    }
    if (pushUndo)
        pushLayerKeysUndo(layerIndex, before);
    m_director.updateProperties();
    m_director.updateViewer(false);
    m_director.markModified();
    soundServices().invalidateSoundCache();
}
