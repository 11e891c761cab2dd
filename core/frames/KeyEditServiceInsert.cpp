#include "core/Director.h"

#include "core/SceneNotices.h"
#include "core/StopMotionServices.h"
#include "core/TimelineView.h"
#include "core/ToolService.h"
#include "core/Undo.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/clips/ClipService.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"

#include <algorithm>
#include <functional>

namespace {

void writeKey(Hub& director, int layerIndex, int key, Frame frame) {
    director.layers[std::size_t(layerIndex)].frames[key] = std::move(frame);
    director.selection().selectedFrames = {key};
    director.updateThumbnail(key);
}

int lastKeyOf(const Layer& layer) {
    return layer.frames.rbegin()->first;
}

} // namespace

void KeyEditService::finishFrameInsert() {
    tellKeyCountChanged();
    m_director.frames().invalidateCaches();
    m_director.markModified();
    m_director.playback().setSelectionMode(1);
}

int KeyEditService::tweenTypeForNewKey(int layerIndex, int frame, int sourceKey) const {
    if (sourceKey >= 0 && m_director.isValidLayer(layerIndex)) {
        const Layer& layer = m_director.layers[std::size_t(layerIndex)];
        if (!layer.frames.empty() && frame <= lastKeyOf(layer) && layer.hasFrame(sourceKey))
            return layer.frames.at(sourceKey).tweenType;
    }
    return m_director.defaultInterpolation();
}

int KeyEditService::countSelectedKeysInLayer(int layerIndex) const {
    const int index = layerIndex < 0 ? m_director.currentLayer : layerIndex;
    if (!m_director.isValidLayer(index))
        return 0;
    std::vector<int> keys = m_director.selection().selectedFrames;
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    const Layer& layer = m_director.layers[std::size_t(index)];
    return int(std::count_if(keys.begin(), keys.end(), [&](int k) { return layer.hasFrame(k); }));
}

void KeyEditService::ensureLayerStartKey(int layerIndex) {
    const int index = layerIndex < 0 ? m_director.currentLayer : layerIndex;
    if (!m_director.isValidLayer(index))
        return;
    Layer& layer = m_director.layers[std::size_t(index)];
    if (layer.frames.empty() || layer.hasFrame(0))
        return;
    const int first = layer.frames.begin()->first;
    Frame start;
    start.tweenType = m_director.defaultInterpolation();
    layer.frames[0] = std::move(start);
    setTweenFrames(0, index, std::max(first - 1, 0), false, false);
    m_director.updateThumbnail(0);
    m_director.frames().invalidateCaches();
}

void KeyEditService::ensureAllLayersStartKey() {
    for (int i = 0; i < int(m_director.layers.size()); ++i)
        ensureLayerStartKey(i);
}

bool KeyEditService::pruneClipOnlyChangeKeys(int layerIndex) {
    if (!m_director.isValidLayer(layerIndex))
        return false;
    Layer& layer = m_director.layers[std::size_t(layerIndex)];
    bool changed = false;
    std::vector<int> emptied;
    for (auto& [key, frame] : layer.frames) {
        if (!frame.clipOnlyChange)
            continue;
        const int full = m_director.frames().previousFullKeyAt(layerIndex, key);
        const Frame* owner = full == key ? nullptr : &layer.frames.at(full);
        const auto gone = [owner](const ClipChange& change) {
            const Figure* figure = owner ? owner->findFigure(change.figureId) : nullptr;
            return !figure || figure->segmentIndex(change.segmentId) < 0;
        };
        changed |= std::erase_if(frame.clipChanges, gone) > 0;
        if (frame.clipChanges.empty())
            emptied.push_back(key);
    }
    for (const int key : emptied) {
        layer.frames.erase(key);
        m_director.thumbnails.erase(key);
        changed = true;
    }
    if (changed)
        m_director.frames().invalidateCaches();
    return changed;
}

void KeyEditService::newFrame(bool duplicateKey, bool blank) {
    if (m_director.clips().activeCharacterPartLocked() ||
        !m_director.playback().advancedTimelineActive() || m_director.playback().playing ||
        !m_director.isValidLayer(m_director.currentLayer))
        return;
    const int L = m_director.currentLayer;
    if (m_director.layers[std::size_t(L)].frames.empty()) {
        appendFrame(false);
        m_director.setPlayheadFrame(0, true, false);
        return;
    }
    ensureLayerStartKey(L);
    const int p = m_director.playback().playhead;
    const int clicked = timelineClickedFrame();
    const int length = m_director.frames().getTotalFramesInLayer(L);
    int u = p < clicked && length > 0 && clicked >= length ? clicked : p;
    const int last = lastKeyOf(m_director.layers[std::size_t(L)]);
    Undo* undo = Undo::instance();

    if (u > last) {
        const Frame before = m_director.layers[std::size_t(L)].frames.at(last);
        setTweenFrames(last, L, u - last - 1, false, false);
        Frame fresh = before;
        if (blank)
            fresh.figures.clear();
        fresh.tweenType = m_director.defaultInterpolation();
        writeKey(m_director, L, u, fresh);
        if (u == last + 1) {
            undo->addFrameInsert(fresh, u, L);
        } else {
            // The extension and the new key undo as one step.
            undo->addFramesWithState({last}, {before},
                                     {m_director.layers[std::size_t(L)].frames.at(last)}, L, -1, {},
                                     {});
            undo->setTopEntryMode(LinkFirst);
            undo->addFrameInsert(fresh, u, L);
            undo->setTopEntryMode(LinkLast);
        }
        finishFrameInsert();
        m_director.setPlayheadFrame(u, true, false);
        return;
    }

    const KeyPosition position = m_director.frames().findKeyForFrame(u, L, true);
    const int k = position.key;
    const int span = m_director.frames().getTweenFrameCount(k, L);
    if (k == last && position.offset == 0) {
        Frame fresh = m_director.layers[std::size_t(L)].frames.at(last);
        fresh.tweenType = m_director.defaultInterpolation();
        if (blank)
            fresh.figures.clear();
        const int t = last + 1;
        writeKey(m_director, L, t, fresh);
        undo->addFrameInsert(fresh, t, L);
        finishFrameInsert();
        m_director.setPlayheadFrame(t, true, false);
        return;
    }
    if (position.offset > 0 || span > 0) {
        // The in-between becomes a key; no key moves.
        const LayerKeysSnapshot before = snapshotLayerKeys(L);
        if (position.offset == 0)
            ++u;
        const Frame source = m_director.layers[std::size_t(L)].frames.at(k);
        Frame fresh = duplicateKey ? source : m_director.frames().getFrameAt(u, L, true);
        if (blank)
            fresh.figures.clear();
        fresh.tweenType = source.tweenType;
        writeKey(m_director, L, u, std::move(fresh));
        m_director.updateThumbnail(k);
        pushLayerKeysUndo(L, before);
        finishFrameInsert();
        m_director.setPlayheadFrame(u, true, false);
        return;
    }
    // A full key whose next key is adjacent: the later keys make room.
    Frame fresh = m_director.layers[std::size_t(L)].frames.at(k);
    if (blank)
        fresh.figures.clear();
    const int t = k + span + 1;
    fresh.tweenType = tweenTypeForNewKey(L, t, k);
    m_director.frames().shiftLayerKeys(L, t, 1);
    m_director.frames().shiftFrameThumbnails(t, 1);
    m_director.frames().shiftSceneKeys(t, 1);
    writeKey(m_director, L, t, fresh);
    undo->addFrameInsert(fresh, t, L);
    finishFrameInsert();
    m_director.setPlayheadFrame(t, true, false);
}

void KeyEditService::appendFrame(bool noUndoStep) {
    if (m_director.clips().activeCharacterPartLocked() ||
        !m_director.isValidLayer(m_director.currentLayer))
        return;
    if ((m_director.tools().activeTool == ToolId::Line ||
         m_director.tools().activeTool == ToolId::Circle) &&
        m_director.canvasInput().canvasGestureActive)
        return;
    // A segment being dragged with the edit tool keeps its angle and length
    // in step with where it was dropped in the key it leaves behind.
    if (m_director.tools().activeTool == ToolId::Edit &&
        m_director.canvasInput().canvasDragActive &&
        !m_director.selection().selectedFigureIds.empty() &&
        m_director.selection().selectedSegment >= 0)
        m_director.utilities->syncActiveSegmentGeometry();
    m_director.playback().setSelectionMode(0);
    m_director.updateThumbnail(m_director.frames().getMaxKeyCount() - 1);
    Layer& layer = m_director.layers[std::size_t(m_director.currentLayer)];
    Frame fresh;
    int t = 0;
    if (!layer.frames.empty()) {
        const int last = lastKeyOf(layer);
        t = last + layer.tweenFrameCount(last) + 1;
        fresh = layer.frames.at(last);
    }
    fresh.tweenType = m_director.defaultInterpolation();
    writeKey(m_director, m_director.currentLayer, t, fresh);
    tellKeyCountChanged();
    m_director.playback().setFrame(m_director.frames().keyIndexOf(m_director.currentLayer, t),
                                   false);
    if (!noUndoStep)
        Undo::instance()->addFrameInsert(fresh, t, m_director.currentLayer);
    m_director.markModified();
}

namespace {

// The classic strip's Blank and Duplicate: a key after the current key's
// tween, every layer making room.
void insertAfterCurrentKey(Hub& director, bool blank) {
    if (director.clips().activeCharacterPartLocked())
        return;
    if (director.playback().advancedTimelineActive()) {
        director.keys().newFrame(!blank, blank);
        return;
    }
    const int L = director.currentLayer;
    const int k = director.playback().currentKey;
    const Frame* source = keyAt(director.layers, L, k);
    if (!source)
        return;
    Frame fresh = blank ? Frame() : *source;
    const int a = k + director.frames().getTweenFrameCount(k, L) + 1;
    fresh.tweenType = director.keys().tweenTypeForNewKey(L, a, k);
    director.frames().shiftAllLayersKeys(a, 1);
    director.frames().shiftFrameThumbnails(a, 1);
    director.frames().shiftSceneKeys(a, 1);
    director.layers[std::size_t(L)].frames[a] = fresh;
    director.selection().selectedFrames = {a};
    tellKeyCountChanged();
    director.updateThumbnail(a);
    // The strip addresses keys by index: the playhead goes to the new key.
    director.playback().setFrame(director.frames().keyIndexOf(L, a), false);
    Undo::instance()->addFrameInsert(fresh, a, L);
    director.markModified();
}

} // namespace

void KeyEditService::blankFrame(bool) {
    insertAfterCurrentKey(m_director, true);
}

void KeyEditService::duplicate() {
    insertAfterCurrentKey(m_director, false);
}

int KeyEditService::lastFilledFrameOfLayer(int layerIndex) const {
    if (!m_director.isValidLayer(layerIndex))
        return -1;
    const auto& frames = m_director.layers[std::size_t(layerIndex)].frames;
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        if (!it->second.figures.empty())
            return it->first;
    }
    return -1;
}

void KeyEditService::pullBackStopMotionCamera(int cameraAtBefore, int lastFilledDeleted,
                                              bool shifted, int removedBefore, bool pushUndo) {
    StopMotionServices& session = stopMotionServices();
    if (!session.stopMotionWorkspaceActive() || !m_director.isValidLayer(m_director.currentLayer) ||
        m_director.layers[std::size_t(m_director.currentLayer)].role != 1)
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
    if (!m_director.playback().timelineShown() || m_director.playback().playing ||
        m_director.selection().selectionFocus != 1 || m_director.selection().selectedFrames.empty())
        return;
    deleteSelectedKeys();
}

void KeyEditService::deleteTimelineSelection() {
    if (m_director.playback().timelineShown())
        deleteSelectedFrames(false);
    else
        m_director.figures().deleteSelection(false);
}

void KeyEditService::deleteSelectedKeys() {
    const int L = m_director.currentLayer;
    if (!m_director.isValidLayer(L) || m_director.layers[std::size_t(L)].frames.empty())
        return;
    const int keyCount = int(m_director.layers[std::size_t(L)].frames.size());
    const int maxKeys = m_director.frames().getMaxKeyCount();
    const int cameraAt = stopMotionServices().cameraAt();
    const int lastFilled = lastFilledFrameOfLayer(L);
    const bool hasZero = m_director.layers[std::size_t(L)].hasFrame(0);

    if (maxKeys == 1 && hasZero && m_director.selection().selectedFrames == std::vector<int>{0}) {
        const LayerKeysSnapshot before = snapshotLayerKeys(L);
        m_director.asDirector().clearLayer(L);
        pushLayerKeysUndo(L, before);
        pullBackStopMotionCamera(cameraAt, 0, false, 0, true);
        m_director.playback().currentKey = 0;
        m_director.selection().selectedFrames = {0};
    } else if (maxKeys > 1 && countSelectedKeysInLayer(L) < keyCount) {
        const LayerKeysSnapshot before = snapshotLayerKeys(L);
        std::vector<int> keys = m_director.selection().selectedFrames;
        std::sort(keys.begin(), keys.end(), std::greater<>());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        bool lastFilledHit = false;
        bool shifted = false;
        int removedBefore = 0;
        for (const int u : keys) {
            Layer& layer = m_director.layers[std::size_t(L)];
            if (!layer.hasFrame(u))
                continue;
            lastFilledHit |= u == lastFilled;
            if (u == 0) {
                m_director.asDirector().clearLayer(L);
            } else if (u == layer.frames.begin()->first) {
                const int span = layer.tweenFrameCount(u);
                layer.frames.erase(u);
                for (int f = u; f <= u + span; ++f)
                    m_director.propKeyframes.removeKeysAt(f);
                m_director.frames().shiftLayerKeys(L, u + span + 1, -(span + 1));
                m_director.frames().shiftFrameThumbnails(u + span + 1, -(span + 1));
                m_director.frames().shiftSceneKeys(u + span + 1, -(span + 1));
                shifted = true;
                if (u + span < cameraAt)
                    removedBefore += span + 1;
            } else {
                // Its frames become in-betweens of the key before it.
                layer.frames.erase(u);
            }
        }
        pruneClipOnlyChangeKeys(L);
        pushLayerKeysUndo(L, before);
        pullBackStopMotionCamera(cameraAt, lastFilledHit ? lastFilled : -1, shifted, removedBefore,
                                 true);
        const auto& frames = m_director.layers[std::size_t(L)].frames;
        if (!frames.empty() && !frames.contains(m_director.playback().currentKey)) {
            m_director.playback().currentKey = frames.rbegin()->first;
            m_director.setPlayheadFrame(m_director.playback().currentKey, true, false);
        }
        m_director.selection().selectedFrames = {m_director.playback().currentKey};
    } else if (maxKeys > 1) {
        const LayerKeysSnapshot before = snapshotLayerKeys(L);
        ensureLayerStartKey(L);
        Layer& layer = m_director.layers[std::size_t(L)];
        for (auto it = layer.frames.begin(); it != layer.frames.end();) {
            if (it->first == 0) {
                ++it;
                continue;
            }
            m_director.thumbnails.erase(it->first);
            it = layer.frames.erase(it);
        }
        m_director.asDirector().clearLayer(L);
        pushLayerKeysUndo(L, before);
        pullBackStopMotionCamera(cameraAt, std::max(lastFilled, 0), false, 0, true);
        m_director.playback().currentKey = 0;
        m_director.selection().selectedFrames = {0};
        m_director.setPlayheadFrame(0, true, false);
    } else {
        return;
    }
    m_director.frames().invalidateCaches();
    tellKeyCountChanged();
    tellShowKey(m_director.frames().keyIndexOf(L, m_director.playback().currentKey));
    tellOnionSkinsChanged();
    m_director.updateViewer(false);
    m_director.markModified();
}
