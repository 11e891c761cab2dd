// A key's tween type, step and length, with the undo of the layer's keys
// that each setting takes.
#include "core/Hub.h"

#include "core/SceneNotices.h"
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
// The keys written.
std::vector<int> writeSelectedKeys(Hub& hub, const std::function<void(Frame&)>& write) {
    std::vector<int> written;
    const auto apply = [&](int key) {
        if (Frame* frame = keyAt(hub.layers, hub.currentLayer, key)) {
            write(*frame);
            written.push_back(key);
        }
    };
    if (hub.selection().selectedFrames.size() == 1)
        apply(hub.playback().currentKey);
    else
        for (const int key : hub.selection().selectedFrames)
            apply(key);
    return written;
}

// The frames built from the written keys hear it, the clip frames among them;
// the panels that show the setting follow, whichever view made the edit.
void refreshAfterTweenSetting(Hub& hub, const std::vector<int>& written, bool dragging) {
    tellKeysContentChanged(hub.currentLayer, written);
    if (dragging)
        hub.redrawCanvas();
    else
        hub.redrawCanvasAndTimeline();
    hub.updateProperties();
    hub.markModified();
}

} // namespace

LayerKeysSnapshot KeyEditService::snapshotLayerKeys(int layerIndex) const {
    LayerKeysSnapshot snapshot;
    if (!m_hub.isValidLayer(layerIndex))
        return snapshot;
    for (const auto& [key, frame] : m_hub.layers[std::size_t(layerIndex)].frames) {
        snapshot.keys.push_back(key);
        snapshot.frames.push_back(frame);
    }
    return snapshot;
}

void KeyEditService::pushLayerKeysUndo(int layerIndex, const LayerKeysSnapshot& before) {
    if (!m_hub.isValidLayer(layerIndex))
        return;
    LayerKeysSnapshot after = snapshotLayerKeys(layerIndex);
    Undo::instance()->addTimelineEdit(before.keys, before.frames, std::move(after.keys),
                                      std::move(after.frames), layerIndex, {}, {}, false, {}, {},
                                      {}, {}, {}, {}, false);
}

void KeyEditService::setTweenType(int type) {
    // A selected camera, background, effects-and-wind, layer-effect,
    // effect-clip or wind cell takes the preset instead of the layer keys.
    const TimelineRowSelection& cell = m_hub.selection().timelineSelection;
    const bool sceneCell = cell.kind == TimelineRowSelection::ScenePropertyKey &&
                           (cell.sceneRow == TimelineRowSelection::CameraRow ||
                            cell.sceneRow == TimelineRowSelection::BackgroundRow ||
                            cell.sceneRow == TimelineRowSelection::FxRow);
    if (sceneCell || cell.kind == TimelineRowSelection::LayerFxKey ||
        cell.kind == TimelineRowSelection::FxClipKey ||
        cell.kind == TimelineRowSelection::WindKey) {
        m_hub.sceneKeys().setPropTweenType(type);
        return;
    }
    const LayerKeysSnapshot before = snapshotLayerKeys(m_hub.currentLayer);
    const std::vector<int> written =
        writeSelectedKeys(m_hub, [type](Frame& frame) { frame.tweenType = type; });
    pushLayerKeysUndo(m_hub.currentLayer, before);
    refreshAfterTweenSetting(m_hub, written, false);
}

void KeyEditService::setTweenStepAmount(int amount, bool dragging) {
    const int step = std::min(amount <= 0 ? 1 : amount, 10);
    // A drag's snapshot is only good for the layer and document it was taken on.
    if (m_stepDrag.pending && (m_stepDrag.layerIndex != m_hub.currentLayer ||
                               m_stepDrag.documentGeneration != m_hub.documentGeneration))
        clearStepDragSnapshot();
    LayerKeysSnapshot before;
    if (dragging) {
        if (!m_stepDrag.pending) {
            m_stepDrag.before = snapshotLayerKeys(m_hub.currentLayer);
            m_stepDrag.layerIndex = m_hub.currentLayer;
            m_stepDrag.documentGeneration = m_hub.documentGeneration;
            m_stepDrag.pending = true;
        }
    } else if (m_stepDrag.pending) {
        before = std::move(m_stepDrag.before);
        clearStepDragSnapshot();
    } else {
        before = snapshotLayerKeys(m_hub.currentLayer);
    }
    const std::vector<int> written =
        writeSelectedKeys(m_hub, [step](Frame& frame) { frame.tweenStepAmount = step; });
    if (!dragging)
        pushLayerKeysUndo(m_hub.currentLayer, before);
    refreshAfterTweenSetting(m_hub, written, dragging);
}

void KeyEditService::tweenFramesChanged(int value) {
    setTweenFrames(m_hub.playback().currentKey, m_hub.currentLayer, value, true, true);
}

void KeyEditService::setTweenFrames(int key, int layerIndex, int span, bool applyToSelection,
                                    bool pushUndo) {
    tellLayerFramesChanged(layerIndex);
    if (!m_hub.isValidLayer(layerIndex))
        return;
    const Layer& layer = m_hub.layers[std::size_t(layerIndex)];
    if (!layer.hasFrame(key) || layer.frames.rbegin()->first == key)
        return;
    LayerKeysSnapshot before;
    if (pushUndo)
        before = snapshotLayerKeys(layerIndex);
    const int wanted = std::max(span, 0);
    const auto respan = [&](int k) {
        const int old = m_hub.frames().getTweenFrameCount(k, layerIndex);
        if (wanted == old)
            return;
        m_hub.frames().shiftLayerKeys(layerIndex, k + old + 1, wanted - old);
        m_hub.frames().shiftFrameThumbnails(k + old + 1, wanted - old);
    };
    if (!applyToSelection || m_hub.selection().selectedFrames.size() < 2) {
        respan(key);
    } else {
        // Last first: a shift only moves keys after the one being changed.
        std::vector<int> keys = m_hub.selection().selectedFrames;
        std::sort(keys.begin(), keys.end(), std::greater<>());
        for (const int k : keys) {
            if (m_hub.layers[std::size_t(layerIndex)].hasFrame(k))
                respan(k);
        }
    }
    if (pushUndo)
        pushLayerKeysUndo(layerIndex, before);
    m_hub.updateProperties();
    m_hub.redrawCanvasAndTimeline();
    m_hub.markModified(layerFramesChange(layerIndex));
}
