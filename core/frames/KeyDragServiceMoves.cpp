// Dragging keys on the timeline: moving, duplicating, nudging and ripple
// retiming them, and moving clip-change, scene-row, wind and effect keys.
#include "core/Hub.h"

#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyDragService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/KeySpans.h"
#include "core/frames/LayerService.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/SceneKeyService.h"
#include "model/GlobalConstants.h"

#include <algorithm>
#include <set>

// Dropping the current layer's keys on other frames: move, duplicate, ripple
// retime and the nudges, and moving a clip-only-change key inside its tween.

KeyDragService::KeyDragState KeyDragService::keyDragState() const {
    // The initialisers follow the field order of KeyDragState. The markers and thumbnails are
    // copies of the hub's maps, so later edits to the hub do not reach a state already taken.
    return {m_hub.keys().snapshotLayerKeys(m_hub.currentLayer), m_hub.propKeyframes, m_hub.markers,
            m_hub.thumbnails, m_hub.soundClips};
}

// Call it once the edit is complete, with a state that keyDragState() gave before the edit began.
// With noUndo set it does nothing, and the edit itself stands.
void KeyDragService::pushKeyDrag(const KeyDragState& before, bool withSound) {
    if (m_hub.noUndo)
        return;
    // The after-state is read from the hub here, so a change made to keys, markers or thumbnails
    // after this call is not part of the step.
    KeyDragState after = keyDragState();
    Undo::instance()->addTimelineEdit(
        before.keys.keys, before.keys.frames, std::move(after.keys.keys),
        std::move(after.keys.frames), m_hub.currentLayer, before.tracks, std::move(after.tracks),
        true, before.markers, std::move(after.markers), before.thumbnails,
        std::move(after.thumbnails), before.sound, std::move(after.sound), withSound);
}

// The set sorts the frames and drops duplicates, whatever order they were selected in. Callers
// rely on that: front() is the earliest key, back() the latest, and moveSelectedKeys runs a binary
// search over the result. An invalid current layer gives an empty list.
std::vector<int> KeyDragService::draggedKeys() const {
    std::set<int> keys;
    if (m_hub.isValidLayer(m_hub.currentLayer)) {
        const auto& frames = m_hub.layers[std::size_t(m_hub.currentLayer)].frames;
        for (const int key : m_hub.selection().selectedFrames) {
            // The selection may hold frames that are not keys of this layer; they are left out, so
            // that KeyPlacement::place can look up each dragged key.
            if (frames.contains(key))
                keys.insert(key);
        }
    }
    return {keys.begin(), keys.end()};
}

void KeyDragService::replaceCurrentLayerKeys(std::map<int, Frame> keys,
                                             std::map<int, QPixmap> keyThumbnails) {
    Layer& layer = m_hub.layers[std::size_t(m_hub.currentLayer)];
    // Thumbnails are stored by frame number, so those of the old keys go first, while layer.frames
    // still lists them. Otherwise a key moved from 5 to 8 would leave its picture behind at 5.
    for (const auto& [key, frame] : layer.frames)
        m_hub.thumbnails.erase(key);
    layer.frames = std::move(keys);
    // A key that had no thumbnail before the drag has no entry here and gets none now.
    for (auto& [key, thumbnail] : keyThumbnails)
        m_hub.thumbnails[key] = std::move(thumbnail);
    m_hub.keys().ensureLayerStartKey(m_hub.currentLayer);
}

namespace {

// The first frame at or after `frame` that neither map holds.
int firstFreeFrame(int frame, const std::map<int, Frame>& taken, const std::set<int>& reserved) {
    // With 5 and 6 taken or reserved, a key at 5 goes to 7; a free frame is returned unchanged.
    while (taken.contains(frame) || reserved.contains(frame))
        ++frame;
    return frame;
}

// The new key map of a drag, built key by key, with each key's thumbnail.
struct KeyPlacement {
    // These are references to the live maps, so all placing must be done before
    // replaceCurrentLayerKeys overwrites what they refer to.
    const std::map<int, Frame>& frames;
    const std::map<int, QPixmap>& thumbnails;
    std::map<int, Frame> keys;
    std::map<int, QPixmap> keyThumbnails;
    // Where each key went, for the frames whose pictures change.
    std::vector<std::pair<int, int>> moves;

    // The source frame must be a key, since at() throws otherwise. A second key placed on the same
    // frame replaces the first, so callers pick a free frame or place in an order that prevents
    // it. Keys that stay put are recorded in moves too, with both numbers equal.
    void place(int from, int to) {
        moves.emplace_back(from, to);
        keys[to] = frames.at(from);
        if (const auto thumbnail = thumbnails.find(from); thumbnail != thumbnails.end())
            keyThumbnails[to] = thumbnail->second;
    }
};

// The list must not be empty, because back() is read from it. Callers pass ascending frames, so
// the latest moved key becomes the current one.
void selectMovedKeys(Hub& hub, const std::vector<int>& keys) {
    hub.selection().selectedFrames = keys;
    hub.playback().currentKey = keys.back();
}

} // namespace

// Moves all dragged keys by one common distance, so their spacing is kept, and makes the other
// keys give way. With keys 3, 5 and 8, dragging 3 and 5 to frame 6 gives a distance of 3: they
// land on 6 and 8, and the old key 8 steps aside to 9.
void KeyDragService::moveSelectedKeys(int targetFrame) {
    const std::vector<int> dragged = draggedKeys();
    if (m_hub.selection().selectedFrames.empty() || dragged.empty())
        return;
    // Remembered now because the playhead later travels the same distance as the keys, counted
    // from where it stood before the edit.
    const int playheadBefore = m_hub.playback().playhead;
    // The last dragged key stays on the time axis.
    const int target =
        std::clamp(targetFrame, 0, maxTotalFrame - (dragged.back() - dragged.front()));
    const int delta = target - dragged.front();
    const KeyDragState before = keyDragState();
    // Taken while the keys are still at their old frames; tellKeysMoved gets it at the end
    // together with the list of moves.
    const KeyPlaces places = keyPlacesOf(m_hub, m_hub.currentLayer);
    const Layer& layer = m_hub.layers[std::size_t(m_hub.currentLayer)];

    KeyPlacement placement{layer.frames, m_hub.thumbnails, {}, {}, {}};
    for (const int key : dragged)
        placement.place(key, key + delta);
    // A key in the way goes to the next free frame after it.
    for (const auto& [key, frame] : layer.frames) {
        // The dragged keys were placed first and hold their exact frames. The rest follow in
        // ascending order, so a push can pass along: if 8 is taken, key 8 goes to 9 and a key at 9
        // goes on to 10.
        if (!std::binary_search(dragged.begin(), dragged.end(), key))
            placement.place(key, firstFreeFrame(key, placement.keys, {}));
    }
    replaceCurrentLayerKeys(std::move(placement.keys), std::move(placement.keyThumbnails));
    std::vector<int> moved;
    for (const int key : dragged)
        moved.push_back(key + delta);
    selectMovedKeys(m_hub, moved);
    // No sound restore is asked for, since this move shifts only keys and their thumbnails.
    pushKeyDrag(before, false);

    tellLayerFramesChanged(m_hub.currentLayer);
    tellKeyCountChanged();
    // A playhead standing before the dragged keys could end up below zero: at frame 2, with a key
    // dragged from 4 to 1, it would reach -1 and is held at 0.
    m_hub.setPlayheadFrame(std::max(0, playheadBefore + delta), true, false);
    // Moving the playhead may have replaced the selection.
    selectMovedKeys(m_hub, moved);
    tellShowKey(m_hub.frames().keyIndexOf(m_hub.currentLayer, m_hub.playback().currentKey));
    tellTimelineChanged();
    tellShowPlayhead();
    // Only the key and thumbnail maps were moved out of placement, so its list of moves is still
    // whole here.
    tellKeysMoved(m_hub, m_hub.currentLayer, places, placement.moves);
    m_hub.redrawCanvasAndTimeline();
    m_hub.markModified();
}

// Leaves the originals in the layer and puts copies at the target, in three passes: keys clear of
// the copies, keys that must give way, then the copies. With keys 2, 4 and 6, duplicating 2 and 4
// to frame 4 reserves 4 and 6. Key 2 stays, 4 goes to 5, 6 goes to 7, and the copies fill 4 and 6.
void KeyDragService::duplicateSelectedKeys(int targetFrame) {
    const std::vector<int> dragged = draggedKeys();
    if (m_hub.selection().selectedFrames.empty() || dragged.empty())
        return;
    const int target =
        std::clamp(targetFrame, 0, maxTotalFrame - (dragged.back() - dragged.front()));
    // At distance zero the copies would fall on their own originals, so nothing is done and no
    // undo step is made.
    if (target == dragged.front())
        return;
    const int delta = target - dragged.front();
    std::set<int> copies;
    for (const int key : dragged)
        copies.insert(key + delta);
    const KeyDragState before = keyDragState();
    const KeyPlaces places = keyPlacesOf(m_hub, m_hub.currentLayer);
    const Layer& layer = m_hub.layers[std::size_t(m_hub.currentLayer)];

    KeyPlacement placement{layer.frames, m_hub.thumbnails, {}, {}, {}};
    for (const auto& [key, frame] : layer.frames) {
        if (!copies.contains(key))
            placement.place(key, key);
    }
    // Keys under the copies are pushed past them.
    for (const auto& [key, frame] : layer.frames) {
        // The copies' frames are passed as reserved although nothing is placed there yet. Without
        // that, a pushed key could settle on one of them and be overwritten by the last pass.
        if (copies.contains(key))
            placement.place(key, firstFreeFrame(key, placement.keys, copies));
    }
    // The content is read from the layer's untouched map, so a key that was itself pushed aside is
    // still copied from its old frame. A duplicated key therefore has two entries in moves, one
    // for the original and one for the copy.
    for (const int key : dragged)
        placement.place(key, key + delta);
    replaceCurrentLayerKeys(std::move(placement.keys), std::move(placement.keyThumbnails));
    selectMovedKeys(m_hub, {copies.begin(), copies.end()});
    pushKeyDrag(before, false);

    tellLayerFramesChanged(m_hub.currentLayer);
    tellKeyCountChanged();
    tellShowKey(m_hub.frames().keyIndexOf(m_hub.currentLayer, m_hub.playback().currentKey));
    tellKeysMoved(m_hub, m_hub.currentLayer, places, placement.moves);
    m_hub.redrawCanvasAndTimeline();
    m_hub.markModified();
}

// The earliest frame a key can be retimed to without reaching the key before it. With keys 0, 5
// and 9, key 9 can go down to 6, while the first key can go down to 0. A frame that is not a key
// is returned as it is.
int KeyDragService::rippleRetimeMinimum(int frame) const {
    if (!m_hub.isValidLayer(m_hub.currentLayer))
        return 0;
    const auto& frames = m_hub.layers[std::size_t(m_hub.currentLayer)].frames;
    const auto key = frames.find(frame);
    if (key == frames.end())
        return frame;
    return key == frames.begin() ? 0 : std::prev(key)->first + 1;
}

// Moves the one selected key and shifts what follows by the same distance, so the later spacing is
// kept. It does nothing during playback or when the selected frame is not a key of the current
// layer.
void KeyDragService::rippleRetimeKey(int targetFrame) {
    if (m_hub.playback().playing || m_hub.selection().selectedFrames.size() != 1 ||
        !m_hub.isValidLayer(m_hub.currentLayer))
        return;
    const int key = m_hub.selection().selectedFrames.front();
    const auto& frames = m_hub.layers[std::size_t(m_hub.currentLayer)].frames;
    if (!frames.contains(key))
        return;
    // The layer's last key stays on the time axis.
    const int highest = maxTotalFrame - (frames.rbegin()->first - key);
    // The lower bounds are applied first and the upper one last. With a last key 15 frames after
    // the retimed one, the target can be at most maxTotalFrame - 15.
    const int target = std::min(std::max({targetFrame, 0, rippleRetimeMinimum(key)}), highest);
    const int delta = target - key;
    if (delta == 0)
        return;
    const int playheadBefore = m_hub.playback().playhead;
    const KeyDragState before = keyDragState();
    // The three shifts get the same start and distance, so that keys, thumbnails and scene keys
    // stay in line. The before-state has to be taken ahead of the first of them.
    m_hub.frames().shiftLayerKeys(m_hub.currentLayer, key, delta);
    m_hub.frames().shiftFrameThumbnails(key, delta);
    m_hub.frames().shiftSceneKeys(key, delta);
    m_hub.keys().ensureLayerStartKey(m_hub.currentLayer);
    selectMovedKeys(m_hub, {target});
    // The sound clips moved with the time axis, so undo puts them back too.
    pushKeyDrag(before, true);

    tellSceneFramesChanged();
    tellKeyCountChanged();
    tellShowKey(m_hub.frames().keyIndexOf(m_hub.currentLayer, target));
    m_hub.setPlayheadFrame(std::max(0, playheadBefore + delta), true, false);
    // The retimed key stays selected, so that the next nudge moves it again.
    selectMovedKeys(m_hub, {target});
    tellOnionSkinsChanged();
    m_hub.redrawCanvasAndTimeline();
    m_hub.markModified();
}

// A step that would take the first key below frame 0 is refused as a whole, not shortened: keys 1
// and 4 nudged by -2 stay where they are.
void KeyDragService::nudgeSelectedKeys(int step) {
    if (m_hub.playback().onTweenFrame) {
        m_hub.warnTweenActionBlocked();
        return;
    }
    const std::vector<int> dragged = draggedKeys();
    if (step == 0 || dragged.empty() || dragged.front() + step < 0)
        return;
    moveSelectedKeys(dragged.front() + step);
    m_hub.playback().setSelectionMode(1);
}

void KeyDragService::rippleNudgeKey(int step) {
    if (m_hub.playback().onTweenFrame) {
        m_hub.warnTweenActionBlocked();
        return;
    }
    // The single selected frame must also be a key of this layer. The range is left to
    // rippleRetimeKey: with keys 5 and 6, nudging 6 by -1 is raised back to 6 and changes nothing.
    if (step == 0 || m_hub.selection().selectedFrames.size() != 1 || draggedKeys().size() != 1)
        return;
    rippleRetimeKey(m_hub.selection().selectedFrames.front() + step);
    m_hub.playback().setSelectionMode(1);
}

// Returns true only when the key was moved; a refused move leaves layer, undo and views untouched.
// The kind of key is checked before the layer is indexed.
bool KeyDragService::moveClipChangeKey(int layerIndex, int fromFrame, int toFrame) {
    if (fromFrame == toFrame || toFrame < 0 ||
        !m_hub.frames().isClipOnlyChangeKey(layerIndex, fromFrame))
        return false;
    Layer& layer = m_hub.layers[std::size_t(layerIndex)];
    if (layer.frames.contains(toFrame))
        return false;
    // It stays inside the tween of the full key that owns it.
    const int previous = m_hub.frames().previousFullKeyAt(layerIndex, fromFrame);
    const int next = m_hub.frames().nextFullKeyAfter(layerIndex, fromFrame);
    // A neighbour equal to fromFrame sets no limit on that side. Otherwise both limits are
    // exclusive: between full keys at 10 and 20, a change key can go to 11 through 19.
    if ((previous != fromFrame && toFrame <= previous) || (next != fromFrame && toFrame >= next))
        return false;
    const LayerKeysSnapshot before = m_hub.keys().snapshotLayerKeys(layerIndex);
    // Taken out before the erase, which destroys the entry it comes from.
    Frame moved = layer.frames.at(fromFrame);
    layer.frames.erase(fromFrame);
    layer.frames[toFrame] = std::move(moved);
    m_hub.thumbnails.erase(fromFrame);
    m_hub.keys().pushLayerKeysUndo(layerIndex, before);

    tellLayerFramesChanged(layerIndex);
    if (layerIndex == m_hub.currentLayer)
        m_hub.playback().syncCurrentKeyFromPlayhead();
    m_hub.markModified();
    tellTimelineChanged();
    m_hub.redrawCanvasAndTimeline();
    return true;
}

void KeyDragService::deleteClipChangeKey(int layerIndex, int frame) {
    if (!m_hub.frames().isClipOnlyChangeKey(layerIndex, frame)) {
        // The key may have gone or become a full key since its row was selected, so a selection of
        // that kind is dropped instead of pointing at it.
        if (m_hub.selection().timelineSelection.kind == TimelineRowSelection::ClipChangeKey)
            m_hub.selection().timelineSelection.reset();
        return;
    }
    const LayerKeysSnapshot before = m_hub.keys().snapshotLayerKeys(layerIndex);
    m_hub.layers[std::size_t(layerIndex)].frames.erase(frame);
    m_hub.thumbnails.erase(frame);
    m_hub.keys().pushLayerKeysUndo(layerIndex, before);
    m_hub.selection().timelineSelection.reset();
    tellKeyContentChanged(layerIndex, frame);
    if (layerIndex == m_hub.currentLayer) {
        // The current key may be the one just erased, so it is found again from the playhead
        // before the selection is set to it.
        m_hub.playback().syncCurrentKeyFromPlayhead();
        m_hub.selection().selectedFrames = {m_hub.playback().currentKey};
        m_hub.playback().setSelectionMode(1);
    }
    tellOnionSkinsChanged();
    tellTimelineChanged();
    m_hub.updateProperties();
    m_hub.redrawCanvasAndTimeline();
    m_hub.markModified();
}

// ---- Scene-property and layer-effect keys
// --------------------------------------------------------

void KeyDragService::moveSceneRowKey(int rowType, int fromFrame, int toFrame) {
    // Frame numbers are checked here and the key's presence in each case, so a refused move
    // returns before anything is recorded or told.
    if (fromFrame == toFrame || fromFrame < 0 || toFrame < 0 || toFrame > maxTotalFrame)
        return;
    PropKeyframes& tracks = m_hub.propKeyframes;
    switch (rowType) {
    case TimelineRowSelection::FxRow:
        // This row stands for effect and wind keys together. Either one is enough to start the
        // move, and both travel in one recorded edit.
        if (!tracks.hasFxKey(fromFrame) && !tracks.hasWindKey(fromFrame))
            return;
        // Both frames are named because the edit changes both: one loses its key and the other
        // receives it. Inside, the copy comes before the removal, since it reads the source key.
        m_hub.sceneKeys().recordPropKeysAt({fromFrame, toFrame}, [&] {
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
        m_hub.sceneKeys().recordPropKeysAt({fromFrame, toFrame}, [&] {
            tracks.copyCameraKey(fromFrame, toFrame);
            tracks.removeCameraKey(fromFrame);
        });
        if (m_hub.layerCommands().cameraShown)
            tellOnionSkinsChanged();
        break;
    case TimelineRowSelection::BackgroundRow:
        if (!tracks.hasBackgroundKey(fromFrame))
            return;
        m_hub.sceneKeys().recordPropKeysAt({fromFrame, toFrame}, [&] {
            tracks.copyBackgroundKey(fromFrame, toFrame);
            tracks.removeBackgroundKey(fromFrame);
        });
        break;
    default:
        return;
    }
    tellSceneFramesChanged();
    m_hub.markModified();
    m_hub.redrawCanvasAndTimeline();
    m_hub.updateProperties();
}

// Moves the wind key alone; an effect key on the same frame stays, unlike in a move of the whole
// effect row.
void KeyDragService::moveWindKey(int fromFrame, int toFrame) {
    if (fromFrame == toFrame || fromFrame < 0 || toFrame < 0 || toFrame > maxTotalFrame ||
        !m_hub.propKeyframes.hasWindKey(fromFrame))
        return;
    m_hub.sceneKeys().recordPropKeysAt({fromFrame, toFrame}, [&] {
        m_hub.propKeyframes.copyWindKey(fromFrame, toFrame);
        m_hub.propKeyframes.removeWindKey(fromFrame);
    });
    tellSceneFramesChanged();
    m_hub.markModified();
    m_hub.redrawCanvasAndTimeline();
    m_hub.updateProperties();
}

void KeyDragService::moveLayerFxKey(int layerIndex, int fromFrame, int toFrame) {
    if (fromFrame == toFrame || fromFrame < 0 || toFrame < 0 || toFrame > maxTotalFrame ||
        !m_hub.isValidLayer(layerIndex))
        return;
    auto& keys = m_hub.layers[std::size_t(layerIndex)].fxKeys;
    const auto found = keys.find(fromFrame);
    if (found == keys.end())
        return;
    // The whole map is kept, so a key already at toFrame, which the move overwrites, is also in
    // the before-state.
    const LayerFxKeys before = keys;
    LayerFxKey moved = std::move(found->second);
    keys.erase(found);
    keys[toFrame] = std::move(moved);
    if (!m_hub.noUndo)
        Undo::instance()->addLayerFxKeys(layerIndex, before, keys);
    tellLayerFramesChanged(layerIndex);
    m_hub.markModified();
    m_hub.updateThumbnail(toFrame);
    tellOnionSkinsChanged();
    m_hub.redrawCanvasAndTimeline();
}

// Cells are first turned into frames of the current layer. Two different cells can give the same
// frame, and then there is nothing to move.
void KeyDragService::moveCameraKeyBetweenCells(int fromCell, int toCell) {
    const int from = m_hub.frames().getKeyForFrameOrIndex(fromCell, m_hub.currentLayer);
    const int to = m_hub.frames().getKeyForFrameOrIndex(toCell, m_hub.currentLayer);
    if (from == to || !m_hub.propKeyframes.hasCameraKey(from))
        return;
    m_hub.sceneKeys().recordPropKeysAt({from, to}, [&] {
        m_hub.propKeyframes.copyCameraKey(from, to);
        m_hub.propKeyframes.removeCameraKey(from);
    });
    if (m_hub.layerCommands().cameraShown)
        tellOnionSkinsChanged();
    m_hub.markModified(sceneFramesChange());
}
