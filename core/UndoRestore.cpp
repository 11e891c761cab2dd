/*
 * Writes one side of an undo entry back into the scene held by the Hub, and tells which keys an
 * entry holds or changes. UndoItem::restore first puts back the project's images and groups, then
 * picks one branch by kind, which in most cases copies the before or after values according to the
 * undo flag. Data is written first in the spots where a thumbnail, selection check or redraw
 * depends on it. A key range entry ignores the flag and trades its keys with the scene's, so its
 * undos and redos have to alternate.
 */
#include "core/SceneNotices.h"
#include "core/ToolService.h"

#include "core/Hub.h"
#include "core/MorphServices.h"
#include "core/StopMotionServices.h"
#include "core/Undo.h"
#include "core/UndoItem.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/LayerService.h"
#include "core/frames/PlaybackService.h"

#include <algorithm>

namespace {

// The size is cast to int so that a negative index fails the test instead of turning into a huge
// unsigned number.
bool layerExists(const Hub& hub, int layerIndex) {
    return layerIndex >= 0 && layerIndex < int(hub.layers.size());
}

// Puts a frame at a key of a layer, creating the key when it is absent.
void putFrame(Hub& hub, int layerIndex, int key, const Frame& frame) {
    // An index that names no layer makes this a no-op, because indexing the vector with it would
    // be undefined.
    if (layerExists(hub, layerIndex))
        hub.layers[std::size_t(layerIndex)].frames[key] = frame;
}

void dropKey(Hub& hub, int layerIndex, int key) {
    if (layerExists(hub, layerIndex))
        hub.layers[std::size_t(layerIndex)].frames.erase(key);
    // Thumbnails are filed by key alone, not by layer, so this one goes even when the layer index
    // names no layer.
    hub.thumbnails.erase(key);
}

// After the layer list changed: no selection, fresh caches and views.
void refreshLayers(Hub& hub) {
    hub.selection().clearPick();
    hub.frames().updateLayerButtons();
    tellSceneFramesChanged();
    tellOnionSkinsChanged();
    tellTimelineChanged();
    hub.redrawCanvasAndTimeline();
}

// Callers test for a negative frame first: posA and posB start at -1, which here means that the
// entry has no camera position to go back to.
void moveStopMotionCamera(Hub& hub, int frame) {
    stopMotionServices().restoreCameraAt(frame);
    hub.setPlayheadFrame(frame, true, false);
}

// The notice takes the position that keyIndexOf gives for the key in its layer, not the frame
// number.
void scrollFrameStrip(Hub& hub, int layerIndex, int key) {
    tellShowKey(hub.frames().keyIndexOf(layerIndex, key));
}

// Keeps the figure and segment selection only while it exists in the frame.
void dropStaleSelection(Hub& hub, int layerIndex, int key) {
    // Has to run after the restored frame is in place, since the selection is compared with what
    // the layer holds now.
    if (!hub.selection().selectionFitsKey(keyAt(hub.layers, layerIndex, key)))
        hub.selection().clearPick();
}

void putFrames(Hub& hub, int layerIndex, const std::vector<int>& keys,
               const std::vector<Frame>& frames) {
    // Keys and frames are parallel lists, and the shorter one sets the length: three keys with two
    // frames write the first two keys and leave the third as it is.
    const std::size_t n = std::min(keys.size(), frames.size());
    for (std::size_t i = 0; i < n; ++i) {
        // The frame goes in first, so the thumbnail update and whoever hears the notice find the
        // restored content.
        putFrame(hub, layerIndex, keys[i], frames[i]);
        hub.updateThumbnail(keys[i]);
        tellKeyContentChanged(layerIndex, keys[i]);
    }
}

// Runs for every kind of entry, ahead of its own step. Lists that are empty on both sides mean the
// entry recorded nothing of that sort, and the scene's lists stay untouched.
void restoreImagesAndClips(Hub& hub, const UndoItem& item, bool undo) {
    // Either side may be empty: undoing the project's first picture leaves none.
    if (!item.imagesBefore.empty() || !item.imagesAfter.empty() ||
        !item.imageGroupsBefore.empty() || !item.imageGroupsAfter.empty()) {
        hub.images = undo ? item.imagesBefore : item.imagesAfter;
        hub.imageGroups = undo ? item.imageGroupsBefore : item.imageGroupsAfter;
        // The capture and linked image caches were filled for the previous pictures, so they are
        // invalidated and then refilled, after both lists above have been replaced.
        stopMotionServices().invalidateCaptureImages();
        stopMotionServices().updateCaptureImageCache();
        stopMotionServices().markLinkedImageCacheDirty();
        stopMotionServices().refreshLinkedImageCache();
    }
    // Groups are tested apart from the images, so an entry can carry either without overwriting
    // the other.
    if (!item.groupsBefore.empty() || !item.groupsAfter.empty()) {
        hub.groups = undo ? item.groupsBefore : item.groupsAfter;
        hub.clearGroupCache();
    }
}

// An edit has one main key, in frameKey, and may have changed more keys of the same layer, listed
// in keys. Both sets come from the same side of the entry.
void restoreFrameEdit(Hub& hub, const UndoItem& item, bool undo) {
    putFrame(hub, item.layerIndex, item.frameKey, undo ? item.frameBefore : item.frameAfter);
    tellKeyContentChanged(item.layerIndex, item.frameKey);
    putFrames(hub, item.layerIndex, item.keys, undo ? item.framesBefore : item.framesAfter);
    hub.playback().currentKey = item.frameKey;
    dropStaleSelection(hub, item.layerIndex, item.frameKey);
    // The edited key's thumbnail follows both ways, not only on redo.
    hub.updateThumbnail(item.frameKey);
    hub.redrawCanvasAndTimeline();
    // posA is the camera frame for undo and posB the one for redo. With -1 the camera and the
    // playhead stay where they are.
    const int cameraAt = undo ? item.posA : item.posB;
    if (cameraAt >= 0)
        moveStopMotionCamera(hub, cameraAt);
}

// Undo takes the added figure out by its id; redo puts it back at its index.
void restoreFigureInsert(Hub& hub, const UndoItem& item, bool undo) {
    Frame* key = keyAt(hub.layers, item.layerIndex, item.frameKey);
    // Without the key, or without a stored figure, the figures stay as they are, but the notices
    // and the redraw below still go out.
    if (key && !item.frameAfter.figures.empty()) {
        const Figure& added = item.frameAfter.figures.front();
        std::vector<Figure>& figures = key->figures;
        // The figure is erased on redo as well, so a redo cannot leave two figures with the same
        // id.
        std::erase_if(figures, [&added](const Figure& figure) { return figure.id == added.id; });
        // The index is limited after the erase, against the list the figure goes into: posA 3 with
        // two figures left inserts at 2, the end. A negative posA counts as 0.
        const std::size_t at = std::min(std::size_t(std::max(item.posA, 0)), figures.size());
        if (!undo)
            figures.insert(figures.begin() + std::ptrdiff_t(at), added);
    }
    tellKeyContentChanged(item.layerIndex, item.frameKey);
    hub.playback().currentKey = item.frameKey;
    dropStaleSelection(hub, item.layerIndex, item.frameKey);
    hub.updateThumbnail(item.frameKey);
    hub.redrawCanvasAndTimeline();
}

void restoreFrameInsert(Hub& hub, const UndoItem& item, bool undo) {
    tellLayerFramesChanged(item.layerIndex);
    if (undo) {
        dropKey(hub, item.layerIndex, item.frameKey);
        int key = 0;
        if (layerExists(hub, item.layerIndex)) {
            const auto& frames = hub.layers[std::size_t(item.layerIndex)].frames;
            // With the key gone, the nearest earlier key becomes current. For keys 0, 4 and 10,
            // undoing the insert at 4 finds 10 here and steps back to 0. Undoing an insert at 0
            // finds the first remaining key and takes that, and an empty layer gives 0.
            const auto after = frames.lower_bound(item.frameKey);
            if (after != frames.begin())
                key = std::prev(after)->first;
            else if (!frames.empty())
                key = frames.begin()->first;
        }
        hub.playback().currentKey = key;
        hub.selection().selectedFrames = {key};
        if (item.posA < 0) {
            tellKeyCountChanged();
            scrollFrameStrip(hub, hub.currentLayer, key);
        } else {
            moveStopMotionCamera(hub, item.posA);
        }
    } else {
        putFrame(hub, item.layerIndex, item.frameKey, item.frameAfter);
        hub.playback().currentKey = item.frameKey;
        hub.selection().selectedFrames = {item.frameKey};
        tellKeyCountChanged();
        scrollFrameStrip(hub, item.layerIndex, item.frameKey);
        // posB plays the part for redo that posA plays for undo: a frame of 0 or more also moves
        // the camera and the playhead.
        if (item.posB >= 0)
            moveStopMotionCamera(hub, item.posB);
    }
    tellKeyCountChanged();
    hub.redrawCanvasAndTimeline();
}

void restoreKeyMove(Hub& hub, const UndoItem& item, bool undo) {
    if (!layerExists(hub, item.layerIndex))
        return;
    // moveSelectedKeysTo is given no layer and no keys, so the current layer and the selection
    // have to be set up before the call.
    hub.currentLayer = item.layerIndex;
    hub.selection().selectedFrames.clear();
    // Positions count keys in the layer, not frames. posA is where the block of count keys began,
    // and posB is the gap it was moved to, counted with the block still in its old place.
    int from = item.posA;
    int to = item.posB;
    if (undo) {
        // The keys now sit where the move left them and go back.
        from = item.posA < item.posB ? std::max(item.posB - item.count, 0) : item.posB;
        // Forward, with posA 1, posB 5 and count 2, the block ended at positions 3 and 4, so it is
        // taken from 5 - 2 = 3 and goes to 1. Backward, with posA 4, posB 1 and count 2, it sits
        // at 1 and goes to gap 4 + 2 = 6, since the gap is again counted with the block in the
        // list.
        to = item.posA < item.posB ? item.posA : item.posA + item.count;
    }
    for (int i = 0; i < item.count; ++i)
        hub.selection().selectedFrames.push_back(
            hub.frames().keyAtIndex(item.layerIndex, from + i));
    hub.frames().moveSelectedKeysTo(to, false);
}

// extraKeys are the keys the operation added. Undo drops them and makes frameKey current; redo
// writes them from extraFrames and leaves the current key alone.
void restoreFrameRange(Hub& hub, const UndoItem& item, bool undo) {
    tellLayerFramesChanged(item.layerIndex);
    if (undo) {
        for (const int key : item.extraKeys)
            dropKey(hub, item.layerIndex, key);
        hub.playback().currentKey = item.frameKey;
    } else {
        const std::size_t n = std::min(item.extraKeys.size(), item.extraFrames.size());
        for (std::size_t i = 0; i < n; ++i)
            putFrame(hub, item.layerIndex, item.extraKeys[i], item.extraFrames[i]);
    }
    hub.redrawCanvasAndTimeline();
}

void restoreFramesEdit(Hub& hub, const UndoItem& item, bool undo) {
    // A selected stroke stays selected by its id, even when the restored
    // frames rebuilt the stroke lists.
    int strokeSegment = -1;
    QString strokeId;
    // The id has to be read before putFrames replaces the frames. For an entry of another layer it
    // stays empty, and the stroke is then not restored below.
    if (item.layerIndex == hub.currentLayer)
        strokeId = hub.tools().activeDrawingStrokeId(&strokeSegment);
    putFrames(hub, item.layerIndex, item.keys, undo ? item.framesBefore : item.framesAfter);
    if (!strokeId.isEmpty())
        hub.tools().restoreActiveDrawingStroke(strokeSegment, strokeId);
    if (item.partIndex >= 0)
        hub.characterCommands().setCharacterPartOffset(item.partIndex, undo ? item.partOffsetBefore
                                                                            : item.partOffsetAfter);
    // Keys that the edit changed were written above; extraKeys are those it created. They have no
    // before-state, so undo drops them and redo writes them.
    if (undo) {
        for (const int key : item.extraKeys) {
            dropKey(hub, item.layerIndex, key);
            tellKeyContentChanged(item.layerIndex, key);
        }
    } else {
        putFrames(hub, item.layerIndex, item.extraKeys, item.extraFrames);
    }
    // All three playback positions are set together so that they agree on the restored frame.
    if (item.playheadFlag) {
        hub.playback().playhead = item.frameKey;
        hub.playback().currentKey = item.frameKey;
        hub.playback().displayedFrame = item.frameKey;
    }
    tellOnionSkinsChanged();
    hub.redrawCanvasAndTimeline();
}

void restorePropKeyframes(Hub& hub, const UndoItem& item, bool undo) {
    const auto& snapshots = undo ? item.propSnapshotsBefore : item.propSnapshotsAfter;
    const std::size_t n = std::min(item.propKeys.size(), snapshots.size());
    for (std::size_t i = 0; i < n; ++i) {
        hub.propKeyframes.setKeysAt(item.propKeys[i], snapshots[i]);
        // Prop keys live in the Hub's propKeyframes and not in a layer, so -1 is passed where a
        // layer index would go.
        tellKeyContentChanged(-1, item.propKeys[i]);
    }
    if (item.sceneFxClipsIncluded) {
        hub.propKeyframes.sceneFxClips = undo ? item.sceneFxClipsBefore : item.sceneFxClipsAfter;
        // The id counter goes back together with the clips, so that list and counter come from the
        // same moment.
        hub.propKeyframes.nextSceneFxClipId =
            undo ? item.nextSceneFxClipIdBefore : item.nextSceneFxClipIdAfter;
        tellSceneFramesChanged();
    }
    hub.redrawCanvasAndTimeline();
}

void restoreMarkers(Hub& hub, const UndoItem& item, bool undo) {
    const auto& colors = undo ? item.markerColorsBefore : item.markerColorsAfter;
    for (std::size_t i = 0; i < item.markerFrames.size(); ++i) {
        const int frame = item.markerFrames[i];
        // An empty colour means the frame had no marker on that side. For a marker added at frame
        // 12, undo finds no colour and erases 12, and redo finds the colour and sets it. A frame
        // beyond the end of the colour list is treated as having none.
        if (i < colors.size() && colors[i])
            hub.markers[frame] = *colors[i];
        else
            hub.markers.erase(frame);
    }
    hub.hasMarkers = !hub.markers.empty();
    hub.redrawCanvasAndTimeline();
}

void restoreTimelineEdit(Hub& hub, const UndoItem& item, bool undo) {
    tellSceneFramesChanged();
    // In this kind extraKeys and extraFrames are the before side, and keys and framesAfter the
    // after side. keyFrames reads them the same way, so both have to change together.
    const std::vector<int>& keys = undo ? item.extraKeys : item.keys;
    const std::vector<Frame>& frames = undo ? item.extraFrames : item.framesAfter;
    if (layerExists(hub, item.layerIndex)) {
        // The layer is emptied first because the lists describe all of its keys. Going from keys 0
        // and 8 back to 0 and 5 would otherwise leave 8 behind.
        hub.layers[std::size_t(item.layerIndex)].frames.clear();
        const std::size_t n = std::min(keys.size(), frames.size());
        for (std::size_t i = 0; i < n; ++i)
            putFrame(hub, item.layerIndex, keys[i], frames[i]);
        if (item.layerNameIncluded) {
            hub.layers[std::size_t(item.layerIndex)].name =
                undo ? item.layerNameBefore : item.layerNameAfter;
            hub.frames().updateLayerButtons();
        }
    }
    // One flag covers the prop keyframes, the markers and the thumbnails. The thumbnails then come
    // from the stored copies, which is why they are updated key by key further down when the flag
    // is off.
    if (item.tracksIncluded) {
        hub.propKeyframes = undo ? item.tracksBefore : item.tracksAfter;
        hub.markers = undo ? item.markersBefore : item.markersAfter;
        hub.thumbnails = undo ? item.thumbnailsBefore : item.thumbnailsAfter;
        hub.hasMarkers = !hub.markers.empty();
    }
    if (item.soundIncluded) {
        hub.soundClips = undo ? item.soundClipsBefore : item.soundClipsAfter;
        tellSoundClipsChanged();
    }
    if (!item.tracksIncluded) {
        for (const int key : keys)
            hub.updateThumbnail(key);
    }
    tellKeyCountChanged();
    const int cameraAt = undo ? item.posA : item.posB;
    if (cameraAt >= 0)
        moveStopMotionCamera(hub, cameraAt);
    hub.redrawCanvasAndTimeline();
}

// Undo and redo alike: the entry's keys of the range go into the scene and
// the scene's into the entry.
void tradeKeyRange(Hub& hub, UndoItem& item) {
    if (!layerExists(hub, item.layerIndex))
        return;
    auto& frames = hub.layers[std::size_t(item.layerIndex)].frames;
    const int first = item.frameKey;
    // The range includes both ends: frameKey 10 with count 5 covers 10 to 14.
    const int last = item.frameKey + item.count - 1;
    // The entry's keys are moved into the scene, not copied, and the keys they replace come back
    // in shown. If the edit filled an empty range, the first undo passes an empty map and receives
    // the new keys.
    std::map<int, Frame> shown = frames.replaceRange(first, last, std::move(item.rangeKeys));
    // A key that was in the range before and is absent now has no frame to show, so its thumbnail
    // goes.
    for (const auto& [key, frame] : shown)
        if (!frames.contains(key))
            hub.thumbnails.erase(key);
    // From here the entry holds the opposite state, ready for the next call in the other
    // direction.
    item.rangeKeys = std::move(shown);
    tellLayerFramesChanged(item.layerIndex);
    hub.updateThumbnailsInTurns(item.layerIndex, first, last);
    tellKeyCountChanged();
    tellOnionSkinsChanged();
    hub.redrawCanvasAndTimeline();
}

void insertLayer(Hub& hub, const Layer& layer, int layerIndex) {
    // An index equal to the layer count is allowed and appends the layer; anything beyond either
    // end is pulled to the nearest valid place.
    const int index = std::clamp(layerIndex, 0, int(hub.layers.size()));
    hub.layers.insert(hub.layers.begin() + index, layer);
}

// Erases a layer and keeps the current layer inside the list.
void eraseLayer(Hub& hub, int layerIndex) {
    if (!layerExists(hub, layerIndex))
        return;
    hub.layers.erase(hub.layers.begin() + layerIndex);
    // A layer erased below the current one leaves the same layer current.
    if (layerIndex < hub.currentLayer)
        --hub.currentLayer;
    // Erasing the last layer while it is current moves to the one before: index 2 of three layers
    // becomes 1. The inner max keeps the upper bound at 0 for an empty list, as std::clamp needs a
    // low bound that is not above the high one.
    hub.currentLayer = std::clamp(hub.currentLayer, 0, std::max(int(hub.layers.size()) - 1, 0));
    refreshLayers(hub);
}

void restoreCurrentLayer(Hub& hub, int layerIndex) {
    hub.currentLayer = std::clamp(layerIndex, 0, std::max(int(hub.layers.size()) - 1, 0));
}

void restoreLayerFx(Hub& hub, const UndoItem& item, bool undo) {
    if (!layerExists(hub, item.layerIndex))
        return;
    Layer& layer = hub.layers[std::size_t(item.layerIndex)];
    layer.fxKeys = undo ? item.layerFxKeysBefore : item.layerFxKeysAfter;
    if (item.layerFxClipsIncluded) {
        layer.fxClips = undo ? item.layerFxClipsBefore : item.layerFxClipsAfter;
        // The next clip id is restored with the clips it belongs to; entries without clips leave
        // both alone.
        layer.nextFxClipId = undo ? item.nextLayerFxClipIdBefore : item.nextLayerFxClipIdAfter;
    }
    tellLayerFramesChanged(item.layerIndex);
    tellOnionSkinsChanged();
    hub.redrawCanvasAndTimeline();
}

} // namespace

// The pointers lead into the entry itself, so a change made through them alters what a later
// restore writes. They hold only while the entry and its containers stay in place.
std::vector<Frame*> UndoItem::keyFrames(int index, int key, bool after) {
    std::vector<Frame*> found;
    // Collects the frames filed under the key from two parallel lists, ignoring numbers that have
    // no frame. A key listed twice gives two pointers.
    const auto take = [&](const std::vector<int>& numbers, std::vector<Frame>& frames) {
        for (std::size_t i = 0; i < numbers.size() && i < frames.size(); ++i)
            if (numbers[i] == key)
                found.push_back(&frames[i]);
    };
    if (layerIndex != index)
        return found;
    switch (kind) {
    case FrameEditUndo:
        if (frameKey == key)
            found.push_back(after ? &frameAfter : &frameBefore);
        take(keys, after ? framesAfter : framesBefore);
        break;
    case FramesEditUndo:
        take(keys, after ? framesAfter : framesBefore);
        // Keys the edit created exist on the after side alone, matching restoreFramesEdit, which
        // drops them on undo.
        if (after)
            take(extraKeys, extraFrames);
        break;
    case TimelineEditUndo:
        if (after)
            take(keys, framesAfter);
        else
            take(extraKeys, extraFrames);
        break;
    // The range's keys after the edit are the scene's until it is undone.
    case KeyRangeUndo:
        if (const auto held = rangeKeys.find(key); !after && held != rangeKeys.end())
            found.push_back(&held->second);
        break;
    case LayerDeleteUndo:
        // The deleted layer's keys are written back by undo; redo erases the layer and writes
        // none.
        if (const auto held = layer.frames.find(key); !after && held != layer.frames.end())
            found.push_back(&held->second);
        break;
    default:
        break;
    }
    return found;
}

bool UndoItem::changesKeysOf(int index, bool undo) const {
    // Judged by kind and layer alone, without comparing frames, so an entry with equal sides still
    // counts as a change.
    switch (kind) {
    case FrameEditUndo:
    case FigureInsertUndo:
    case FrameInsertUndo:
    case KeyMoveUndo:
    case FrameRangeUndo:
    case FramesEditUndo:
    case TimelineEditUndo:
    case KeyRangeUndo:
        return layerIndex == index;
    // Only taking the layer away changes it; bringing one back moves it.
    case LayerDeleteUndo:
        return !undo && layerIndex == index;
    case LayerInsertUndo:
        return undo && layerIndex == index;
    // The channels are renamed in every layer's keys.
    case MorphRenameUndo:
        return true;
    default:
        return false;
    }
}

void UndoItem::restore(Hub& hub, bool undo) {
    restoreImagesAndClips(hub, *this, undo);
    switch (kind) {
    case FrameEditUndo:
        restoreFrameEdit(hub, *this, undo);
        break;
    case FigureInsertUndo:
        restoreFigureInsert(hub, *this, undo);
        break;
    case FrameInsertUndo:
        restoreFrameInsert(hub, *this, undo);
        break;
    case KeyMoveUndo:
        restoreKeyMove(hub, *this, undo);
        break;
    case FrameRangeUndo:
        restoreFrameRange(hub, *this, undo);
        break;
    case FramesEditUndo:
        restoreFramesEdit(hub, *this, undo);
        break;
    case PropKeyframesUndo:
        restorePropKeyframes(hub, *this, undo);
        break;
    case MarkersUndo:
        restoreMarkers(hub, *this, undo);
        break;
    case TimelineEditUndo:
        restoreTimelineEdit(hub, *this, undo);
        break;
    case KeyRangeUndo:
        tradeKeyRange(hub, *this);
        break;
    case LayerDeleteUndo:
        if (undo) {
            insertLayer(hub, layer, layerIndex);
            // The current layer is set after the insert, so that its index is limited against the
            // list that includes the returned layer.
            restoreCurrentLayer(hub, restoreLayerIndex);
            refreshLayers(hub);
        } else {
            eraseLayer(hub, layerIndex);
        }
        break;
    case LayerMoveUndo:
        if (undo) {
            // layerIndex is the place before the move and posA the place after it, so undo passes
            // them the other way round.
            Undo::instance()->moveLayer(posA, layerIndex);
            restoreCurrentLayer(hub, restoreLayerIndex);
        } else {
            Undo::instance()->moveLayer(layerIndex, posA);
        }
        refreshLayers(hub);
        break;
    case LayerInsertUndo:
        if (undo) {
            eraseLayer(hub, layerIndex);
        } else {
            insertLayer(hub, layer, layerIndex);
            // A redone insert makes the new layer current. The undo branch needs no refresh of its
            // own, as eraseLayer does it.
            restoreCurrentLayer(hub, layerIndex);
            refreshLayers(hub);
        }
        break;
    case LayerVisibilityUndo:
        hub.layerCommands().restoreLayerVisibility(layerIndex, undo ? visibleBefore : visibleAfter,
                                                   undo ? currentLayerBefore : currentLayerAfter);
        break;
    case LayerFxUndo:
        restoreLayerFx(hub, *this, undo);
        break;
    case LayerLookUndo:
        hub.layerCommands().restoreLayerLook(layerIndex, undo ? layerNameBefore : layerNameAfter,
                                             undo ? layerColorBefore : layerColorAfter);
        break;
    case MorphRenameUndo:
        // Both calls take the names in the same order, old and then new; the function chosen
        // decides the direction.
        if (undo)
            morphServices().undoMorphRename(morphNameOld, morphNameNew);
        else
            morphServices().redoMorphRename(morphNameOld, morphNameNew);
        tellSceneFramesChanged();
        tellOnionSkinsChanged();
        hub.redrawCanvasAndTimeline();
        break;
    case ClipHandlesUndo:
        hub.clips().setGroupHandles(clipId, undo ? handleStartBefore : handleStartAfter,
                                    undo ? handleEndBefore : handleEndAfter);
        break;
    case SoundClipsUndo:
        hub.soundClips = undo ? soundClipsBefore : soundClipsAfter;
        tellSoundClipsChanged();
        hub.redrawCanvasAndTimeline();
        break;
    // An entry without a kind ends here, having restored no more than the images and groups it
    // carries.
    default:
        break;
    }
}
