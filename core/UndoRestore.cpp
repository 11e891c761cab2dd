#include "core/SceneNotices.h"
#include "core/ToolService.h"

#include "core/Hub.h"
#include "core/MorphServices.h"
#include "core/StopMotionServices.h"
#include "core/Undo.h"
#include "core/UndoItem.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/LayerService.h"
#include "core/frames/PlaybackService.h"

#include <algorithm>

namespace {

bool layerExists(const Hub& director, int layerIndex) {
    return layerIndex >= 0 && layerIndex < int(director.layers.size());
}

// Puts a frame at a key of a layer, creating the key when it is absent.
void putFrame(Hub& director, int layerIndex, int key, const Frame& frame) {
    if (layerExists(director, layerIndex))
        director.layers[std::size_t(layerIndex)].frames[key] = frame;
}

void dropKey(Hub& director, int layerIndex, int key) {
    if (layerExists(director, layerIndex))
        director.layers[std::size_t(layerIndex)].frames.erase(key);
    director.thumbnails.erase(key);
}

// After the layer list changed: no selection, fresh caches and views.
void refreshLayers(Hub& director) {
    director.selection().selectedFigureIds.clear();
    director.selection().selectedSegmentPairs.clear();
    director.selection().selectedPolyfill = -1;
    director.selection().selectedSegment = -1;
    director.selection().primaryFigureId = -1;
    director.frames().updateLayerButtons();
    director.frames().invalidateCaches();
    tellOnionSkinsChanged();
    tellTimelineChanged();
    director.updateViewer(false);
}

void moveStopMotionCamera(Hub& director, int frame) {
    stopMotionServices().restoreCameraAt(frame);
    director.setPlayheadFrame(frame, true, false);
}

void scrollFrameStrip(Hub& director, int layerIndex, int key) {
    tellShowKey(director.frames().keyIndexOf(layerIndex, key));
}

// Keeps the figure and segment selection only while it exists in the frame.
void dropStaleSelection(Hub& director, int layerIndex, int key) {
    if (!director.selection().selectionFitsKey(keyAt(director.layers, layerIndex, key))) {
        director.selection().selectedFigureIds.clear();
        director.selection().selectedSegment = -1;
    }
}

void putFrames(Hub& director, int layerIndex, const std::vector<int>& keys,
               const std::vector<Frame>& frames) {
    const std::size_t n = std::min(keys.size(), frames.size());
    for (std::size_t i = 0; i < n; ++i) {
        putFrame(director, layerIndex, keys[i], frames[i]);
        director.updateThumbnail(keys[i]);
        tellKeyContentChanged(keys[i]);
    }
}

void restoreImagesAndClips(Hub& director, const UndoItem& item, bool undo) {
    // Either side may be empty: undoing the project's first picture leaves none.
    if (!item.imagesBefore.empty() || !item.imagesAfter.empty() ||
        !item.imageGroupsBefore.empty() || !item.imageGroupsAfter.empty()) {
        director.images = undo ? item.imagesBefore : item.imagesAfter;
        director.imageGroups = undo ? item.imageGroupsBefore : item.imageGroupsAfter;
        stopMotionServices().invalidateCaptureImages();
        stopMotionServices().updateCaptureImageCache();
        stopMotionServices().markLinkedImageCacheDirty();
        stopMotionServices().refreshLinkedImageCache();
    }
    if (!item.groupsBefore.empty() || !item.groupsAfter.empty()) {
        director.groups = undo ? item.groupsBefore : item.groupsAfter;
        director.clearGroupCache();
    }
}

void restoreFrameEdit(Hub& director, const UndoItem& item, bool undo) {
    putFrame(director, item.layerIndex, item.frameKey, undo ? item.frameBefore : item.frameAfter);
    tellKeyContentChanged(item.frameKey);
    putFrames(director, item.layerIndex, item.keys, undo ? item.framesBefore : item.framesAfter);
    director.playback().currentKey = item.frameKey;
    dropStaleSelection(director, item.layerIndex, item.frameKey);
    // The edited key's thumbnail follows both ways, not only on redo.
    director.updateThumbnail(item.frameKey);
    director.updateViewer(false);
    const int cameraAt = undo ? item.posA : item.posB;
    if (cameraAt >= 0)
        moveStopMotionCamera(director, cameraAt);
}

// Undo takes the added figure out by its id; redo puts it back at its index.
void restoreFigureInsert(Hub& director, const UndoItem& item, bool undo) {
    Frame* key = keyAt(director.layers, item.layerIndex, item.frameKey);
    if (key && !item.frameAfter.figures.empty()) {
        const Figure& added = item.frameAfter.figures.front();
        std::vector<Figure>& figures = key->figures;
        std::erase_if(figures, [&added](const Figure& figure) { return figure.id == added.id; });
        const std::size_t at = std::min(std::size_t(std::max(item.posA, 0)), figures.size());
        if (!undo)
            figures.insert(figures.begin() + std::ptrdiff_t(at), added);
    }
    tellKeyContentChanged(item.frameKey);
    director.playback().currentKey = item.frameKey;
    dropStaleSelection(director, item.layerIndex, item.frameKey);
    director.updateThumbnail(item.frameKey);
    director.updateViewer(false);
}

void restoreFrameInsert(Hub& director, const UndoItem& item, bool undo) {
    director.frames().invalidateCaches();
    if (undo) {
        dropKey(director, item.layerIndex, item.frameKey);
        int key = 0;
        if (layerExists(director, item.layerIndex)) {
            const auto& frames = director.layers[std::size_t(item.layerIndex)].frames;
            const auto after = frames.lower_bound(item.frameKey);
            if (after != frames.begin())
                key = std::prev(after)->first;
            else if (!frames.empty())
                key = frames.begin()->first;
        }
        director.playback().currentKey = key;
        director.selection().selectedFrames = {key};
        if (item.posA < 0) {
            tellKeyCountChanged();
            scrollFrameStrip(director, director.currentLayer, key);
        } else {
            moveStopMotionCamera(director, item.posA);
        }
    } else {
        putFrame(director, item.layerIndex, item.frameKey, item.frameAfter);
        director.playback().currentKey = item.frameKey;
        director.selection().selectedFrames = {item.frameKey};
        tellKeyCountChanged();
        scrollFrameStrip(director, item.layerIndex, item.frameKey);
        if (item.posB >= 0)
            moveStopMotionCamera(director, item.posB);
    }
    tellKeyCountChanged();
    director.updateViewer(false);
}

void restoreKeyMove(Hub& director, const UndoItem& item, bool undo) {
    if (!layerExists(director, item.layerIndex))
        return;
    director.currentLayer = item.layerIndex;
    director.selection().selectedFrames.clear();
    int from = item.posA;
    int to = item.posB;
    if (undo) {
        // The keys now sit where the move left them and go back.
        from = item.posA < item.posB ? std::max(item.posB - item.count, 0) : item.posB;
        to = item.posA < item.posB ? item.posA : item.posA + item.count;
    }
    for (int i = 0; i < item.count; ++i)
        director.selection().selectedFrames.push_back(
            director.frames().keyAtIndex(item.layerIndex, from + i));
    director.frames().moveSelectedKeysTo(to, false);
}

void restoreFrameRange(Hub& director, const UndoItem& item, bool undo) {
    director.frames().invalidateCaches();
    if (undo) {
        for (const int key : item.extraKeys)
            dropKey(director, item.layerIndex, key);
        director.playback().currentKey = item.frameKey;
    } else {
        const std::size_t n = std::min(item.extraKeys.size(), item.extraFrames.size());
        for (std::size_t i = 0; i < n; ++i)
            putFrame(director, item.layerIndex, item.extraKeys[i], item.extraFrames[i]);
    }
    director.updateViewer(false);
}

void restorePropKeyMove(Hub& director, const UndoItem& item, bool undo) {
    director.propKeyframes.setKeysAt(item.posA, undo ? item.snapshotABefore : item.snapshotAAfter);
    director.propKeyframes.setKeysAt(item.posB, undo ? item.snapshotBBefore : item.snapshotBAfter);
    tellKeyContentChanged(item.posA);
    tellKeyContentChanged(item.posB);
    director.updateViewer(false);
}

void restoreFramesEdit(Hub& director, const UndoItem& item, bool undo) {
    // A selected stroke stays selected by its id, even when the restored
    // frames rebuilt the stroke lists.
    int strokeSegment = -1;
    QString strokeId;
    if (item.layerIndex == director.currentLayer)
        strokeId = director.tools().activeDrawingStrokeId(&strokeSegment);
    putFrames(director, item.layerIndex, item.keys, undo ? item.framesBefore : item.framesAfter);
    if (!strokeId.isEmpty())
        director.tools().restoreActiveDrawingStroke(strokeSegment, strokeId);
    if (item.partIndex >= 0)
        director.clips().setCharacterPartOffset(item.partIndex, undo ? item.partOffsetBefore
                                                                     : item.partOffsetAfter);
    if (undo) {
        for (const int key : item.extraKeys) {
            dropKey(director, item.layerIndex, key);
            tellKeyContentChanged(key);
        }
    } else {
        putFrames(director, item.layerIndex, item.extraKeys, item.extraFrames);
    }
    if (item.playheadFlag) {
        director.playback().playhead = item.frameKey;
        director.playback().currentKey = item.frameKey;
        director.playback().displayedFrame = item.frameKey;
    }
    tellOnionSkinsChanged();
    director.updateViewer(false);
}

void restorePropKeyframes(Hub& director, const UndoItem& item, bool undo) {
    const auto& snapshots = undo ? item.propSnapshotsBefore : item.propSnapshotsAfter;
    const std::size_t n = std::min(item.propKeys.size(), snapshots.size());
    for (std::size_t i = 0; i < n; ++i) {
        director.propKeyframes.setKeysAt(item.propKeys[i], snapshots[i]);
        tellKeyContentChanged(item.propKeys[i]);
    }
    if (item.sceneFxClipsIncluded) {
        director.propKeyframes.sceneFxClips =
            undo ? item.sceneFxClipsBefore : item.sceneFxClipsAfter;
        director.propKeyframes.nextSceneFxClipId =
            undo ? item.nextSceneFxClipIdBefore : item.nextSceneFxClipIdAfter;
        director.frames().invalidateCaches();
    }
    director.updateViewer(false);
}

void restoreMarkers(Hub& director, const UndoItem& item, bool undo) {
    const auto& colors = undo ? item.markerColorsBefore : item.markerColorsAfter;
    for (std::size_t i = 0; i < item.markerFrames.size(); ++i) {
        const int frame = item.markerFrames[i];
        if (i < colors.size() && colors[i])
            director.markers[frame] = *colors[i];
        else
            director.markers.erase(frame);
    }
    director.hasMarkers = !director.markers.empty();
    director.updateViewer(false);
}

void restoreTimelineEdit(Hub& director, const UndoItem& item, bool undo) {
    director.frames().invalidateCaches();
    const std::vector<int>& keys = undo ? item.extraKeys : item.keys;
    const std::vector<Frame>& frames = undo ? item.extraFrames : item.framesAfter;
    if (layerExists(director, item.layerIndex)) {
        director.layers[std::size_t(item.layerIndex)].frames.clear();
        const std::size_t n = std::min(keys.size(), frames.size());
        for (std::size_t i = 0; i < n; ++i)
            putFrame(director, item.layerIndex, keys[i], frames[i]);
        if (item.layerNameIncluded) {
            director.layers[std::size_t(item.layerIndex)].name =
                undo ? item.layerNameBefore : item.layerNameAfter;
            director.frames().updateLayerButtons();
        }
    }
    if (item.tracksIncluded) {
        director.propKeyframes = undo ? item.tracksBefore : item.tracksAfter;
        director.markers = undo ? item.markersBefore : item.markersAfter;
        director.thumbnails = undo ? item.thumbnailsBefore : item.thumbnailsAfter;
        director.hasMarkers = !director.markers.empty();
    }
    if (item.soundIncluded) {
        director.soundClips = undo ? item.soundClipsBefore : item.soundClipsAfter;
        tellSoundClipsChanged();
    }
    if (!item.tracksIncluded) {
        for (const int key : keys)
            director.updateThumbnail(key);
    }
    tellKeyCountChanged();
    const int cameraAt = undo ? item.posA : item.posB;
    if (cameraAt >= 0)
        moveStopMotionCamera(director, cameraAt);
    director.updateViewer(false);
}

// Undo and redo alike: the entry's keys of the range go into the scene and
// the scene's into the entry.
void tradeKeyRange(Hub& director, UndoItem& item) {
    if (!layerExists(director, item.layerIndex))
        return;
    auto& frames = director.layers[std::size_t(item.layerIndex)].frames;
    const int first = item.frameKey;
    const int last = item.frameKey + item.count - 1;
    std::map<int, Frame> shown = frames.replaceRange(first, last, std::move(item.rangeKeys));
    for (const auto& [key, frame] : shown)
        if (!frames.contains(key))
            director.thumbnails.erase(key);
    item.rangeKeys = std::move(shown);
    director.frames().invalidateCaches();
    director.updateThumbnailsInTurns(item.layerIndex, first, last);
    tellKeyCountChanged();
    tellOnionSkinsChanged();
    director.updateViewer(false);
}

void insertLayer(Hub& director, const Layer& layer, int layerIndex) {
    const int index = std::clamp(layerIndex, 0, int(director.layers.size()));
    director.layers.insert(director.layers.begin() + index, layer);
}

// Erases a layer and keeps the current layer inside the list.
void eraseLayer(Hub& director, int layerIndex) {
    if (!layerExists(director, layerIndex))
        return;
    director.layers.erase(director.layers.begin() + layerIndex);
    // A layer erased below the current one leaves the same layer current.
    if (layerIndex < director.currentLayer)
        --director.currentLayer;
    director.currentLayer =
        std::clamp(director.currentLayer, 0, std::max(int(director.layers.size()) - 1, 0));
    refreshLayers(director);
}

void restoreCurrentLayer(Hub& director, int layerIndex) {
    director.currentLayer = std::clamp(layerIndex, 0, std::max(int(director.layers.size()) - 1, 0));
}

void restoreLayerFx(Hub& director, const UndoItem& item, bool undo) {
    if (!layerExists(director, item.layerIndex))
        return;
    Layer& layer = director.layers[std::size_t(item.layerIndex)];
    layer.fxKeys = undo ? item.layerFxKeysBefore : item.layerFxKeysAfter;
    if (item.layerFxClipsIncluded) {
        layer.fxClips = undo ? item.layerFxClipsBefore : item.layerFxClipsAfter;
        layer.nextFxClipId = undo ? item.nextLayerFxClipIdBefore : item.nextLayerFxClipIdAfter;
    }
    director.frames().invalidateCaches();
    tellOnionSkinsChanged();
    director.updateViewer(false);
}

} // namespace

void UndoItem::restore(Hub& director, bool undo) {
    restoreImagesAndClips(director, *this, undo);
    switch (kind) {
    case FrameEditUndo:
        restoreFrameEdit(director, *this, undo);
        break;
    case FigureInsertUndo:
        restoreFigureInsert(director, *this, undo);
        break;
    case FrameInsertUndo:
        restoreFrameInsert(director, *this, undo);
        break;
    case KeyMoveUndo:
        restoreKeyMove(director, *this, undo);
        break;
    case FrameRangeUndo:
        restoreFrameRange(director, *this, undo);
        break;
    case PropKeyMoveUndo:
        restorePropKeyMove(director, *this, undo);
        break;
    case FramesEditUndo:
        restoreFramesEdit(director, *this, undo);
        break;
    case PropKeyframesUndo:
        restorePropKeyframes(director, *this, undo);
        break;
    case MarkersUndo:
        restoreMarkers(director, *this, undo);
        break;
    case TimelineEditUndo:
        restoreTimelineEdit(director, *this, undo);
        break;
    case KeyRangeUndo:
        tradeKeyRange(director, *this);
        break;
    case LayerDeleteUndo:
        if (undo) {
            insertLayer(director, layer, layerIndex);
            restoreCurrentLayer(director, restoreLayerIndex);
            refreshLayers(director);
        } else {
            eraseLayer(director, layerIndex);
        }
        break;
    case LayerMoveUndo:
        if (undo) {
            Undo::instance()->moveLayer(posA, layerIndex);
            restoreCurrentLayer(director, restoreLayerIndex);
        } else {
            Undo::instance()->moveLayer(layerIndex, posA);
        }
        refreshLayers(director);
        break;
    case LayerInsertUndo:
        if (undo) {
            eraseLayer(director, layerIndex);
        } else {
            insertLayer(director, layer, layerIndex);
            restoreCurrentLayer(director, layerIndex);
            refreshLayers(director);
        }
        break;
    case LayerVisibilityUndo:
        director.layerCommands().restoreLayerVisibility(
            layerIndex, undo ? visibleBefore : visibleAfter,
            undo ? currentLayerBefore : currentLayerAfter);
        break;
    case LayerFxUndo:
        restoreLayerFx(director, *this, undo);
        break;
    case MorphRenameUndo:
        if (undo)
            morphServices().undoMorphRename(morphNameOld, morphNameNew);
        else
            morphServices().redoMorphRename(morphNameOld, morphNameNew);
        director.frames().invalidateCaches();
        tellOnionSkinsChanged();
        director.updateViewer(false);
        break;
    case ClipHandlesUndo:
        director.clips().setGroupHandles(clipId, undo ? handleStartBefore : handleStartAfter,
                                         undo ? handleEndBefore : handleEndAfter);
        break;
    case SoundClipsUndo:
        director.soundClips = undo ? soundClipsBefore : soundClipsAfter;
        tellSoundClipsChanged();
        director.updateViewer(false);
        break;
    default:
        break;
    }
}
