#include "core/Hub.h"

#include "core/SceneNotices.h"
#include "core/SoundServices.h"
#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyDragService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/KeySpans.h"
#include "core/frames/LayerService.h"
#include "core/frames/PlaybackService.h"
#include "model/GlobalConstants.h"

#include <algorithm>
#include <set>

// Dropping the current layer's keys on other frames: move, duplicate, ripple
// retime and the nudges, and moving a clip-only-change key inside its tween.

KeyDragService::KeyDragState KeyDragService::keyDragState() const {
    return {m_director.keys().snapshotLayerKeys(m_director.currentLayer), m_director.propKeyframes,
            m_director.markers, m_director.thumbnails, m_director.soundClips};
}

void KeyDragService::pushKeyDrag(const KeyDragState& before, bool withSound) {
    if (m_director.noUndo)
        return;
    KeyDragState after = keyDragState();
    Undo::instance()->addTimelineEdit(
        before.keys.keys, before.keys.frames, std::move(after.keys.keys),
        std::move(after.keys.frames), m_director.currentLayer, before.tracks,
        std::move(after.tracks), true, before.markers, std::move(after.markers), before.thumbnails,
        std::move(after.thumbnails), before.sound, std::move(after.sound), withSound);
}

std::vector<int> KeyDragService::draggedKeys() const {
    std::set<int> keys;
    if (m_director.isValidLayer(m_director.currentLayer)) {
        const auto& frames = m_director.layers[std::size_t(m_director.currentLayer)].frames;
        for (const int key : m_director.selection().selectedFrames) {
            if (frames.contains(key))
                keys.insert(key);
        }
    }
    return {keys.begin(), keys.end()};
}

void KeyDragService::replaceCurrentLayerKeys(std::map<int, Frame> keys,
                                             std::map<int, QPixmap> keyThumbnails) {
    Layer& layer = m_director.layers[std::size_t(m_director.currentLayer)];
    for (const auto& [key, frame] : layer.frames)
        m_director.thumbnails.erase(key);
    layer.frames = std::move(keys);
    for (auto& [key, thumbnail] : keyThumbnails)
        m_director.thumbnails[key] = std::move(thumbnail);
    m_director.keys().ensureLayerStartKey(m_director.currentLayer);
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
    const std::map<int, Frame>& frames;
    const std::map<int, QPixmap>& thumbnails;
    std::map<int, Frame> keys;
    std::map<int, QPixmap> keyThumbnails;
    // Where each key went, for the frames whose pictures change.
    std::vector<std::pair<int, int>> moves;

    void place(int from, int to) {
        moves.emplace_back(from, to);
        keys[to] = frames.at(from);
        if (const auto thumbnail = thumbnails.find(from); thumbnail != thumbnails.end())
            keyThumbnails[to] = thumbnail->second;
    }
};

void selectMovedKeys(Hub& director, const std::vector<int>& keys) {
    director.selection().selectedFrames = keys;
    director.playback().currentKey = keys.back();
}

} // namespace

void KeyDragService::moveSelectedKeys(int targetFrame) {
    const std::vector<int> dragged = draggedKeys();
    if (m_director.selection().selectedFrames.empty() || dragged.empty())
        return;
    const int playheadBefore = m_director.playback().playhead;
    // The last dragged key stays on the time axis.
    const int target =
        std::clamp(targetFrame, 0, maxTotalFrame - (dragged.back() - dragged.front()));
    const int delta = target - dragged.front();
    const KeyDragState before = keyDragState();
    const KeyPlaces places = keyPlacesOf(m_director, m_director.currentLayer);
    const Layer& layer = m_director.layers[std::size_t(m_director.currentLayer)];

    KeyPlacement placement{layer.frames, m_director.thumbnails, {}, {}, {}};
    for (const int key : dragged)
        placement.place(key, key + delta);
    // A key in the way goes to the next free frame after it.
    for (const auto& [key, frame] : layer.frames) {
        if (!std::binary_search(dragged.begin(), dragged.end(), key))
            placement.place(key, firstFreeFrame(key, placement.keys, {}));
    }
    replaceCurrentLayerKeys(std::move(placement.keys), std::move(placement.keyThumbnails));
    std::vector<int> moved;
    for (const int key : dragged)
        moved.push_back(key + delta);
    selectMovedKeys(m_director, moved);
    pushKeyDrag(before, false);

    m_director.frames().invalidateCaches();
    soundServices().invalidateSoundCache();
    tellKeyCountChanged();
    m_director.setPlayheadFrame(std::max(0, playheadBefore + delta), true, false);
    // Moving the playhead may have replaced the selection.
    selectMovedKeys(m_director, moved);
    tellShowKey(
        m_director.frames().keyIndexOf(m_director.currentLayer, m_director.playback().currentKey));
    tellTimelineChanged();
    tellShowPlayhead();
    tellKeysMoved(m_director, m_director.currentLayer, places, placement.moves);
    m_director.updateViewer(false);
    m_director.markModified();
}

void KeyDragService::duplicateSelectedKeys(int targetFrame) {
    const std::vector<int> dragged = draggedKeys();
    if (m_director.selection().selectedFrames.empty() || dragged.empty())
        return;
    const int target =
        std::clamp(targetFrame, 0, maxTotalFrame - (dragged.back() - dragged.front()));
    if (target == dragged.front())
        return;
    const int delta = target - dragged.front();
    std::set<int> copies;
    for (const int key : dragged)
        copies.insert(key + delta);
    const KeyDragState before = keyDragState();
    const KeyPlaces places = keyPlacesOf(m_director, m_director.currentLayer);
    const Layer& layer = m_director.layers[std::size_t(m_director.currentLayer)];

    KeyPlacement placement{layer.frames, m_director.thumbnails, {}, {}, {}};
    for (const auto& [key, frame] : layer.frames) {
        if (!copies.contains(key))
            placement.place(key, key);
    }
    // Keys under the copies are pushed past them.
    for (const auto& [key, frame] : layer.frames) {
        if (copies.contains(key))
            placement.place(key, firstFreeFrame(key, placement.keys, copies));
    }
    for (const int key : dragged)
        placement.place(key, key + delta);
    replaceCurrentLayerKeys(std::move(placement.keys), std::move(placement.keyThumbnails));
    selectMovedKeys(m_director, {copies.begin(), copies.end()});
    pushKeyDrag(before, false);

    m_director.frames().invalidateCaches();
    soundServices().invalidateSoundCache();
    tellKeyCountChanged();
    tellShowKey(
        m_director.frames().keyIndexOf(m_director.currentLayer, m_director.playback().currentKey));
    tellKeysMoved(m_director, m_director.currentLayer, places, placement.moves);
    m_director.updateViewer(false);
    m_director.markModified();
}

int KeyDragService::rippleRetimeMinimum(int frame) const {
    if (!m_director.isValidLayer(m_director.currentLayer))
        return 0;
    const auto& frames = m_director.layers[std::size_t(m_director.currentLayer)].frames;
    const auto key = frames.find(frame);
    if (key == frames.end())
        return frame;
    return key == frames.begin() ? 0 : std::prev(key)->first + 1;
}

void KeyDragService::rippleRetimeKey(int targetFrame) {
    if (m_director.playback().playing || m_director.selection().selectedFrames.size() != 1 ||
        !m_director.isValidLayer(m_director.currentLayer))
        return;
    const int key = m_director.selection().selectedFrames.front();
    const auto& frames = m_director.layers[std::size_t(m_director.currentLayer)].frames;
    if (!frames.contains(key))
        return;
    // The layer's last key stays on the time axis.
    const int highest = maxTotalFrame - (frames.rbegin()->first - key);
    const int target = std::min(std::max({targetFrame, 0, rippleRetimeMinimum(key)}), highest);
    const int delta = target - key;
    if (delta == 0)
        return;
    const int playheadBefore = m_director.playback().playhead;
    const KeyDragState before = keyDragState();
    m_director.frames().shiftLayerKeys(m_director.currentLayer, key, delta);
    m_director.frames().shiftFrameThumbnails(key, delta);
    m_director.frames().shiftSceneKeys(key, delta);
    m_director.keys().ensureLayerStartKey(m_director.currentLayer);
    selectMovedKeys(m_director, {target});
    // The sound clips moved with the time axis, so undo puts them back too.
    pushKeyDrag(before, true);

    m_director.frames().invalidateCaches();
    soundServices().invalidateSoundCache();
    tellKeyCountChanged();
    tellShowKey(m_director.frames().keyIndexOf(m_director.currentLayer, target));
    m_director.setPlayheadFrame(std::max(0, playheadBefore + delta), true, false);
    // The retimed key stays selected, so that the next nudge moves it again.
    selectMovedKeys(m_director, {target});
    tellOnionSkinsChanged();
    m_director.updateViewer(false);
    m_director.markModified();
}

void KeyDragService::nudgeSelectedKeys(int step) {
    if (m_director.playback().onTweenFrame) {
        m_director.warnTweenActionBlocked();
        return;
    }
    const std::vector<int> dragged = draggedKeys();
    if (step == 0 || dragged.empty() || dragged.front() + step < 0)
        return;
    moveSelectedKeys(dragged.front() + step);
    m_director.playback().setSelectionMode(1);
}

void KeyDragService::rippleNudgeKey(int step) {
    if (m_director.playback().onTweenFrame) {
        m_director.warnTweenActionBlocked();
        return;
    }
    if (step == 0 || m_director.selection().selectedFrames.size() != 1 || draggedKeys().size() != 1)
        return;
    rippleRetimeKey(m_director.selection().selectedFrames.front() + step);
    m_director.playback().setSelectionMode(1);
}

bool KeyDragService::moveClipChangeKey(int layerIndex, int fromFrame, int toFrame) {
    if (fromFrame == toFrame || toFrame < 0 ||
        !m_director.frames().isClipOnlyChangeKey(layerIndex, fromFrame))
        return false;
    Layer& layer = m_director.layers[std::size_t(layerIndex)];
    if (layer.frames.contains(toFrame))
        return false;
    // It stays inside the tween of the full key that owns it.
    const int previous = m_director.frames().previousFullKeyAt(layerIndex, fromFrame);
    const int next = m_director.frames().nextFullKeyAfter(layerIndex, fromFrame);
    if ((previous != fromFrame && toFrame <= previous) || (next != fromFrame && toFrame >= next))
        return false;
    const LayerKeysSnapshot before = m_director.keys().snapshotLayerKeys(layerIndex);
    Frame moved = layer.frames.at(fromFrame);
    layer.frames.erase(fromFrame);
    layer.frames[toFrame] = std::move(moved);
    m_director.thumbnails.erase(fromFrame);
    m_director.keys().pushLayerKeysUndo(layerIndex, before);

    m_director.frames().invalidateCaches();
    if (layerIndex == m_director.currentLayer)
        m_director.playback().syncCurrentKeyFromPlayhead();
    m_director.markModified();
    tellTimelineChanged();
    m_director.updateViewer(false);
    return true;
}

void KeyDragService::deleteClipChangeKey(int layerIndex, int frame) {
    if (!m_director.frames().isClipOnlyChangeKey(layerIndex, frame)) {
        if (m_director.selection().timelineSelection.kind == TimelineRowSelection::ClipChangeKey)
            m_director.selection().timelineSelection.reset();
        return;
    }
    const LayerKeysSnapshot before = m_director.keys().snapshotLayerKeys(layerIndex);
    m_director.layers[std::size_t(layerIndex)].frames.erase(frame);
    m_director.thumbnails.erase(frame);
    m_director.keys().pushLayerKeysUndo(layerIndex, before);
    m_director.selection().timelineSelection.reset();
    m_director.frames().invalidateFrameCaches(frame);
    if (layerIndex == m_director.currentLayer) {
        m_director.playback().syncCurrentKeyFromPlayhead();
        m_director.selection().selectedFrames = {m_director.playback().currentKey};
        m_director.playback().setSelectionMode(1);
    }
    tellOnionSkinsChanged();
    tellTimelineChanged();
    m_director.updateProperties();
    m_director.updateViewer(false);
    m_director.markModified();
}

// ---- Scene-property and layer-effect keys
// --------------------------------------------------------

void KeyDragService::recordPropKeyMove(int fromFrame, int toFrame,
                                       const std::function<void()>& move) {
    PropKeyframeFrameSnapshot fromBefore = m_director.propKeyframes.keysAt(fromFrame);
    PropKeyframeFrameSnapshot toBefore = m_director.propKeyframes.keysAt(toFrame);
    move();
    if (!m_director.noUndo)
        Undo::instance()->addPropKeyMove(
            std::move(fromBefore), std::move(toBefore), m_director.propKeyframes.keysAt(fromFrame),
            m_director.propKeyframes.keysAt(toFrame), fromFrame, toFrame);
}

void KeyDragService::moveSceneRowKey(int rowType, int fromFrame, int toFrame) {
    if (fromFrame == toFrame || fromFrame < 0 || toFrame < 0 || toFrame > maxTotalFrame)
        return;
    PropKeyframes& tracks = m_director.propKeyframes;
    switch (rowType) {
    case TimelineRowSelection::FxRow:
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
        if (m_director.layerCommands().cameraShown)
            tellOnionSkinsChanged();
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
        return;
    }
    m_director.frames().invalidateCaches();
    m_director.markModified();
    m_director.updateViewer(false);
    m_director.updateProperties();
}

void KeyDragService::moveWindKey(int fromFrame, int toFrame) {
    if (fromFrame == toFrame || fromFrame < 0 || toFrame < 0 || toFrame > maxTotalFrame ||
        !m_director.propKeyframes.hasWindKey(fromFrame))
        return;
    recordPropKeyMove(fromFrame, toFrame, [&] {
        m_director.propKeyframes.copyWindKey(fromFrame, toFrame);
        m_director.propKeyframes.removeWindKey(fromFrame);
    });
    m_director.frames().invalidateCaches();
    m_director.markModified();
    m_director.updateViewer(false);
    m_director.updateProperties();
}

void KeyDragService::moveLayerFxKey(int layerIndex, int fromFrame, int toFrame) {
    if (fromFrame == toFrame || fromFrame < 0 || toFrame < 0 || toFrame > maxTotalFrame ||
        !m_director.isValidLayer(layerIndex))
        return;
    auto& keys = m_director.layers[std::size_t(layerIndex)].fxKeys;
    const auto found = keys.find(fromFrame);
    if (found == keys.end())
        return;
    const LayerFxKeys before = keys;
    LayerFxKey moved = std::move(found->second);
    keys.erase(found);
    keys[toFrame] = std::move(moved);
    if (!m_director.noUndo)
        Undo::instance()->addLayerFxKeys(layerIndex, before, keys);
    m_director.frames().invalidateCaches();
    m_director.markModified();
    m_director.updateThumbnail(toFrame);
    tellOnionSkinsChanged();
    m_director.updateViewer(false);
}

void KeyDragService::moveCameraKeyBetweenCells(int fromCell, int toCell) {
    const int from = m_director.frames().getKeyForFrameOrIndex(fromCell, m_director.currentLayer);
    const int to = m_director.frames().getKeyForFrameOrIndex(toCell, m_director.currentLayer);
    if (from == to || !m_director.propKeyframes.hasCameraKey(from))
        return;
    recordPropKeyMove(from, to, [&] {
        m_director.propKeyframes.copyCameraKey(from, to);
        m_director.propKeyframes.removeCameraKey(from);
    });
    m_director.frames().invalidateCaches();
    soundServices().invalidateSoundCache();
    if (m_director.layerCommands().cameraShown)
        tellOnionSkinsChanged();
    m_director.markModified();
}
