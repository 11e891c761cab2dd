/*
 * Deletes the effect keys that the timeline selection or the playhead points at. Each delete finds
 * its target first, returns untouched when there is none, copies the old state, erases, records
 * one undo step unless noUndo is set, and ends in refreshAfterFxKeyEdit. Property keys of clips
 * and emitters go through deleteFxTimelineKeys, which splits on the row: a negative row means the
 * scene, whose clips live in propKeyframes and whose emitter tracks live inside a scene-effect
 * key; other rows are layers with a clip list of their own.
 */
#include "core/frames/EffectKeyDeletes.h"

#include "canvas/Viewer.h"
#include "core/Director.h"
#include "core/Undo.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/EffectEdits.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "fx/FxClipResolve.h"
#include "model/EmitterKeys.h"

#include <algorithm>

namespace {

// The result points into the given list, so edits through it change the stored clip, and it holds
// only until clips are added or removed. The list is not const here, which is why the cast may
// drop the const of the lookup.
FxClip* clipById(std::vector<FxClip>& clips, int id) {
    return const_cast<FxClip*>(findFxClip(clips, id));
}

// Caches are dropped before the viewer is updated, so that the redraw does not pick up frames
// built with the deleted key.
void refreshAfterFxKeyEdit(Director& director) {
    director.frames().invalidateCaches();
    director.markModified();
    if (director.viewer)
        director.viewer->invalidateOnionSkins();
    director.updateViewer(false);
    director.updateProperties();
}

// Frame 0 is a real selection; only a negative frame falls back. With a selected frame of -1 and
// the playhead at 14 the result is 14.
int selectedCellFrameOrPlayhead(const Director& director) {
    const int frame = director.selection().timelineSelection.frame;
    return frame >= 0 ? frame : director.playback().playhead;
}

// Erases one scene-track key at the frame as a prop-keyframe undo step.
template <typename Has, typename Remove>
void clearPropKeyAt(Director& director, int frame, Has has, Remove remove) {
    PropKeyframes& tracks = director.propKeyframes;
    if (!(tracks.*has)(frame))
        return;
    // Has to be read before the removal: undo takes the frame's keys from both sides of the edit,
    // and the second reading below already lacks this key.
    PropKeyframeFrameSnapshot before = tracks.keysAt(frame);
    (tracks.*remove)(frame);
    if (!director.noUndo)
        Undo::instance()->addPropKeyframes({frame}, {std::move(before)}, {tracks.keysAt(frame)});
    refreshAfterFxKeyEdit(director);
}

// Removes the clip's keys at the frame: of every track for an empty name, of
// the named track otherwise. The emitter's own tracks are not clip tracks.
bool removeClipKeysAt(FxClip& clip, const QString& name, int frame) {
    if (name == QLatin1String("location") || name == QLatin1String("size") ||
        name == QLatin1String("area"))
        return false;
    bool removed = false;
    for (FxProperty& prop : clip.props) {
        if (!name.isEmpty() && prop.id != name)
            continue;
        // Takes the first key at the frame, so a track loses at most one key per call.
        const auto at = std::find_if(prop.keys.begin(), prop.keys.end(),
                                     [frame](const FxPropertyKey& k) { return k.frame == frame; });
        if (at == prop.keys.end())
            continue;
        prop.keys.erase(at);
        // A track without keys goes on with its static value.
        if (prop.keys.empty())
            prop.animated = false;
        removed = true;
    }
    return removed;
}

// Removes the key at the frame from one emitter track; its only key first
// becomes the static value, so the emitter stays where it was shown.
template <typename Key, typename Keep>
bool removeEmitterKeyAt(std::vector<Key>& keys, int frame, Keep keepAsStatic) {
    const auto at =
        std::find_if(keys.begin(), keys.end(), [frame](const Key& k) { return k.frame == frame; });
    if (at == keys.end())
        return false;
    // Runs before the erase, which would leave the iterator dangling. A sole size key with a = 4
    // and b = 9 makes the static start size 4 and the end size 9; with two or more keys the static
    // value is left alone.
    if (keys.size() == 1)
        keepAsStatic(*at);
    keys.erase(at);
    return true;
}

// An empty name tries all three tracks, and the result is true when at least one of them lost a
// key. A name that is none of the three removes nothing.
bool removeEmitterKeysAt(SceneFx& fx, const QString& name, int frame) {
    bool removed = false;
    if (name.isEmpty() || name == QLatin1String("location"))
        removed |= removeEmitterKeyAt(fx.emitterMotion, frame, [&fx](const EmitterMotionKey& k) {
            setEmitterStaticLocation(fx, {k.x, k.y, k.x2, k.y2});
        });
    if (name.isEmpty() || name == QLatin1String("size"))
        removed |= removeEmitterKeyAt(fx.emitterSize, frame, [&fx](const EmitterSizeKey& k) {
            fx.particleSizeStart = k.a;
            fx.particleSizeEnd = k.b;
        });
    if (name.isEmpty() || name == QLatin1String("area"))
        removed |= removeEmitterKeyAt(fx.emitterArea, frame, [&fx](const EmitterAreaKey& k) {
            fx.particleAreaWidth = k.width;
            fx.particleAreaHeight = k.height;
        });
    return removed;
}

void deleteSceneRowKeys(Director& director, const TimelineRowSelection& cell, int frame) {
    if (director.clips().editingClip || director.clips().characterWorkspaceActive)
        return;
    PropKeyframes& tracks = director.propKeyframes;
    // The clip list and its next id are copied up front because removeClipKeysAt edits the stored
    // clip in place.
    const std::vector<FxClip> clipsBefore = tracks.sceneFxClips;
    const int nextIdBefore = tracks.nextSceneFxClipId;
    FxClip* clip = cell.fxClipId >= 0 ? clipById(tracks.sceneFxClips, cell.fxClipId) : nullptr;
    const bool clipKeys = clip && removeClipKeysAt(*clip, cell.propertyName, frame);

    int owner = -1;
    PropKeyframeFrameSnapshot ownerBefore;
    bool emitterKeys = false;
    if (cell.emitterId >= 0) {
        // An emitter's tracks are stored in the scene-effect key that holds the emitter, usually
        // at another frame than the track key. With a scene key at 10 and a location key at 30,
        // deleting at 30 finds owner 10 and removes the entry for 30 from its stack. When no owner
        // lies at or before the frame, the search is repeated from the playhead.
        owner = findFxKeyframeOwningParticle(director, cell.emitterId, frame);
        if (owner < 0)
            owner = findFxKeyframeOwningParticle(director, cell.emitterId,
                                                 director.playback().playhead);
        if (owner >= 0 && tracks.hasFxKey(owner)) {
            ownerBefore = tracks.keysAt(owner);
            if (SceneFx* fx = emitterEntry(tracks.sceneFxKeys[owner], cell.emitterId))
                emitterKeys = removeEmitterKeysAt(*fx, cell.propertyName, frame);
        }
    }
    // With nothing removed there is no undo step, and the row stays selected.
    if (!clipKeys && !emitterKeys)
        return;
    if (!director.noUndo) {
        std::vector<int> frames;
        std::vector<PropKeyframeFrameSnapshot> before;
        std::vector<PropKeyframeFrameSnapshot> after;
        // The undo step names the owner's frame, not the selected one, since the owner's stack is
        // what changed. When only clip keys went, the three lists stay empty and the clip lists
        // alone carry the change.
        if (emitterKeys) {
            frames.push_back(owner);
            before.push_back(std::move(ownerBefore));
            after.push_back(tracks.keysAt(owner));
        }
        if (clipKeys)
            Undo::instance()->addPropKeyframesWithFx(std::move(frames), std::move(before),
                                                     std::move(after), clipsBefore, nextIdBefore,
                                                     tracks.sceneFxClips, tracks.nextSceneFxClipId);
        else
            Undo::instance()->addPropKeyframes(std::move(frames), std::move(before),
                                               std::move(after));
    }
    director.selection().deselectTimelineRow();
    refreshAfterFxKeyEdit(director);
}

void deleteLayerRowKeys(Director& director, const TimelineRowSelection& cell, int frame) {
    // Layer rows have no emitter tracks to fall back on, so a cell without a clip has nothing to
    // delete.
    if (!director.isValidLayer(cell.row) || cell.fxClipId < 0)
        return;
    Layer& layer = director.layers[std::size_t(cell.row)];
    const std::vector<FxClip> clipsBefore = layer.fxClips;
    const int nextIdBefore = layer.nextFxClipId;
    FxClip* clip = clipById(layer.fxClips, cell.fxClipId);
    if (!clip || !removeClipKeysAt(*clip, cell.propertyName, frame))
        return;
    // The layer's effect keys are passed as both old and new state because this path leaves them
    // alone; only the clip lists differ.
    if (!director.noUndo)
        Undo::instance()->addLayerFxKeysWithClips(cell.row, layer.fxKeys, layer.fxKeys, clipsBefore,
                                                  nextIdBefore, layer.fxClips, layer.nextFxClipId);
    director.selection().deselectTimelineRow();
    refreshAfterFxKeyEdit(director);
}

} // namespace

void clearLayerFxFrame(Director& director) {
    const TimelineRowSelection& cell = director.selection().timelineSelection;
    if (cell.kind != TimelineRowSelection::LayerFxKey || !director.isValidLayer(cell.row) ||
        cell.frame < 0)
        return;
    // Row and frame are copied because cell refers to the live selection, which is cleared before
    // the thumbnail update still needs the frame.
    const int layerIndex = cell.row;
    const int frame = cell.frame;
    LayerFxKeys& keys = director.layers[std::size_t(layerIndex)].fxKeys;
    if (!keys.count(frame))
        return;
    const LayerFxKeys before = keys;
    keys.erase(frame);
    if (!director.noUndo)
        Undo::instance()->addLayerFxKeys(layerIndex, before, keys);
    director.selection().deselectTimelineRow();
    director.updateThumbnail(frame);
    refreshAfterFxKeyEdit(director);
}

void clearSceneFxFrame(Director& director) {
    clearPropKeyAt(director, director.playback().playhead, &PropKeyframes::hasFxKey,
                   &PropKeyframes::removeFxKey);
}

void clearWindFrame(Director& director) {
    clearPropKeyAt(director, selectedCellFrameOrPlayhead(director), &PropKeyframes::hasWindKey,
                   &PropKeyframes::removeWindKey);
}

void clearFxRowSelection(Director& director) {
    const int frame = selectedCellFrameOrPlayhead(director);
    const PropKeyframes& tracks = director.propKeyframes;
    if (tracks.hasWindKey(frame) && !tracks.hasFxKey(frame))
        clearWindFrame(director);
    else
        clearSceneFxFrame(director);
}

void deleteFxTimelineKeys(Director& director) {
    // A copy, not a reference: the helpers clear the selection while they still hold this cell.
    const TimelineRowSelection cell = director.selection().timelineSelection;
    if (cell.kind != TimelineRowSelection::FxClipKey || cell.frame < 0)
        return;
    if (cell.row < 0)
        deleteSceneRowKeys(director, cell, cell.frame);
    else
        deleteLayerRowKeys(director, cell, cell.frame);
}
