// The effect rows of the advanced timeline: deleting and moving their keys,
// trimming their clips.
#include "core/SceneNotices.h"
#include "fx/FxService.h"

#include "core/Hub.h"
#include "core/Undo.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/EffectEdits.h"
#include "core/frames/FrameService.h"
#include "core/frames/FxClipKeys.h"
#include "core/frames/FxClipResolve.h"
#include "core/frames/LayerService.h"
#include "core/frames/PlaybackService.h"
#include "model/EmitterKeys.h"

#include <algorithm>
#include <utility>

namespace {

// Shared last step of the key edits here. Callers run it once the data has changed and the undo
// entry, if there is one, is recorded, so the listeners and redraws see the finished state. Edits
// that changed nothing return before it and leave the document unmarked.
void refreshAfterFxKeyEdit(Hub& hub) {
    tellSceneFramesChanged();
    hub.markModified();
    tellOnionSkinsChanged();
    hub.redrawCanvasAndTimeline();
    hub.updateProperties();
}

bool isEmitterTrack(const QString& name) {
    return name == QLatin1String("location") || name == QLatin1String("size") ||
           name == QLatin1String("area");
}

// The keys at `from` go away (`to` negative) or move to `to`, where they
// replace any key already there.
struct KeyEdit {
    // {12, -1} deletes the key at 12 and {12, 20} moves it to 20. One value carries both
    // operations through the clip and emitter helpers, which branch on the sign of `to`.
    int from = -1;
    int to = -1;
};

// Frame 0 is a valid selection, so only a negative frame falls back to the playhead.
int selectedCellFrameOrPlayhead(const Hub& hub) {
    const int frame = hub.selection().timelineSelection.frame;
    return frame >= 0 ? frame : hub.playback().playhead;
}

// Erases one scene-track key at the frame as a prop-keyframe undo step.
template <typename Has, typename Remove>
void clearPropKeyAt(Hub& hub, int frame, Has has, Remove remove) {
    PropKeyframes& tracks = hub.propKeyframes;
    // Without a key there is nothing to undo, so this returns before an empty undo step or a
    // modified mark can arise.
    if (!(tracks.*has)(frame))
        return;
    // The snapshot has to be taken before the removal, since the undo entry pairs it with a second
    // one read afterwards.
    PropKeyframeFrameSnapshot before = tracks.keysAt(frame);
    (tracks.*remove)(frame);
    if (!hub.noUndo)
        Undo::instance()->addPropKeyframes({frame}, {std::move(before)}, {tracks.keysAt(frame)});
    refreshAfterFxKeyEdit(hub);
}

// The clip's keys at the frame: of every track for an empty name, of the
// named track otherwise. The emitter's own tracks are not clip tracks.
bool editClipKeys(FxClip& clip, const QString& name, KeyEdit edit) {
    if (isEmitterTrack(name))
        return false;
    // The |= below does not short-circuit, so with an empty name the remaining tracks are still
    // edited after one has reported a change.
    bool changed = false;
    for (FxProperty& prop : clip.props) {
        if (!name.isEmpty() && prop.id != name)
            continue;
        // A track without keys goes on with its static value.
        changed |=
            edit.to < 0 ? prop.removeKeyAt(edit.from) : moveFxPropertyKey(prop, edit.from, edit.to);
    }
    return changed;
}

// Removes the key at the frame from one emitter track; its only key first
// becomes the static value, so the emitter stays where it was shown.
template <typename Key, typename Keep>
bool removeEmitterKeyAt(std::vector<Key>& keys, int frame, Keep keepAsStatic) {
    const auto at =
        std::find_if(keys.begin(), keys.end(), [frame](const Key& k) { return k.frame == frame; });
    if (at == keys.end())
        return false;
    // This must run before the erase, because the key is passed by reference into the vector. With
    // a single size key at 12, a delete copies its a and b to the static start and end size; with
    // keys at 5 and 12, deleting 12 leaves the static values alone.
    if (keys.size() == 1)
        keepAsStatic(*at);
    keys.erase(at);
    return true;
}

// The key at `from` replaces the key at `to` or becomes a new one there.
template <typename Key> bool moveEmitterKey(std::vector<Key>& keys, int from, int to) {
    // Builds the search for a given frame, used for the source first and for the target once the
    // source is gone.
    const auto byFrame = [](int frame) {
        return [frame](const Key& k) { return k.frame == frame; };
    };
    const auto at = std::find_if(keys.begin(), keys.end(), byFrame(from));
    // A move onto itself is refused as well, so callers see no change and record no undo step.
    if (from == to || from < 0 || to < 0 || at == keys.end())
        return false;
    // Copied by value because the erase below destroys the original and invalidates `at`.
    Key moved = *at;
    moved.frame = to;
    keys.erase(at);
    // Searched only after the erase, since an iterator taken earlier could be invalid by now. With
    // keys at 3, 8 and 12, moving 3 to 8 leaves 8 and 12, where 8 holds the moved values.
    const auto target = std::find_if(keys.begin(), keys.end(), byFrame(to));
    if (target != keys.end()) {
        *target = moved;
        return true;
    }
    // The new key goes to the end and the sort restores frame order: with keys at 3, 8 and 12,
    // moving 3 to 10 gives first 8, 12, 10 and then 8, 10, 12.
    keys.push_back(moved);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Key& a, const Key& b) { return a.frame < b.frame; });
    return true;
}

// `keepAsStatic` matters only for a delete; a move leaves the track with at least the moved key,
// so its static value is not needed.
template <typename Key, typename Keep>
bool editEmitterKeys(std::vector<Key>& keys, KeyEdit edit, Keep keepAsStatic) {
    return edit.to < 0 ? removeEmitterKeyAt(keys, edit.from, keepAsStatic)
                       : moveEmitterKey(keys, edit.from, edit.to);
}

// Applies one edit to the emitter's three tracks, or to the single named one. Each lambda says
// where that track's static value lives. A name that is not an emitter track, such as a clip
// property id, matches no branch and returns false.
bool editEmitterKeys(SceneFx& fx, const QString& name, KeyEdit edit) {
    bool changed = false;
    if (name.isEmpty() || name == QLatin1String("location"))
        changed |= editEmitterKeys(fx.emitterMotion, edit, [&fx](const EmitterMotionKey& k) {
            setEmitterStaticLocation(fx, {k.x, k.y, k.x2, k.y2});
        });
    if (name.isEmpty() || name == QLatin1String("size"))
        changed |= editEmitterKeys(fx.emitterSize, edit, [&fx](const EmitterSizeKey& k) {
            fx.particleSizeStart = k.a;
            fx.particleSizeEnd = k.b;
        });
    if (name.isEmpty() || name == QLatin1String("area"))
        changed |= editEmitterKeys(fx.emitterArea, edit, [&fx](const EmitterAreaKey& k) {
            fx.particleAreaWidth = k.width;
            fx.particleAreaHeight = k.height;
        });
    return changed;
}

} // namespace

// Returns false and leaves the property untouched when the frames are equal, either is negative,
// or no key sits at `from`. On success value and tween travel together to the new frame.
bool moveFxPropertyKey(FxProperty& prop, int from, int to) {
    const int index = prop.keyIndexAt(from);
    if (from == to || from < 0 || to < 0 || index < 0)
        return false;
    // Taken by value, because removeKeyAt changes the vector this key lives in.
    const FxPropertyKey key = prop.keys[std::size_t(index)];
    prop.removeKeyAt(from);
    prop.setKey(to, key.value, key.tween);
    return true;
}

// Edits clip keys and emitter keys of a scene row in one go and records them as one undo step. A
// negative clipId or emitterId leaves that side out. It returns true if either side changed and
// leaves the refresh to the caller, which also handles deselection.
bool FxService::editSceneRowKeys(int clipId, int emitterId, const QString& name, int from, int to) {
    if (sceneEditsBlocked())
        return false;
    const KeyEdit edit{from, to};
    PropKeyframes& tracks = m_hub.propKeyframes;
    // The whole clip list is copied before anything is touched, as the undo entry stores full
    // lists from before and after.
    const std::vector<FxClip> clipsBefore = tracks.sceneFxClips;
    const int nextIdBefore = tracks.nextSceneFxClipId;
    FxClip* clip = clipId >= 0 ? findFxClip(tracks.sceneFxClips, clipId) : nullptr;
    const bool clipKeys = clip && editClipKeys(*clip, name, edit);

    // Emitter tracks live inside an effect keyframe, not in a clip, so the keyframe that holds the
    // emitter has to be found first. `owner` is that keyframe's frame, which can differ from the
    // frame of the edited key.
    int owner = -1;
    PropKeyframeFrameSnapshot ownerBefore;
    bool emitterKeys = false;
    if (emitterId >= 0) {
        // The search starts from the edited key's frame and tries the playhead only if that finds
        // nothing.
        owner = findFxKeyframeOwningParticle(m_hub, emitterId, from);
        if (owner < 0)
            owner = findFxKeyframeOwningParticle(m_hub, emitterId, m_hub.playback().playhead);
        // Checking hasFxKey first means the subscript below reaches an existing keyframe. The
        // snapshot is read before editEmitterKeys changes the entry in place.
        if (owner >= 0 && tracks.hasFxKey(owner)) {
            ownerBefore = tracks.keysAt(owner);
            if (SceneFx* fx = emitterEntry(tracks.sceneFxKeys[owner], emitterId))
                emitterKeys = editEmitterKeys(*fx, name, edit);
        }
    }
    // Nothing matched on either side, so no undo step is recorded and the caller skips its
    // refresh.
    if (!clipKeys && !emitterKeys)
        return false;
    if (!m_hub.noUndo) {
        std::vector<int> frames;
        std::vector<PropKeyframeFrameSnapshot> before;
        std::vector<PropKeyframeFrameSnapshot> after;
        // The frame lists are filled only for an emitter edit. They stay empty when just the clip
        // changed, and the entry then carries only the clip lists.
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
    return true;
}

// The layer counterpart of editSceneRowKeys. It handles clip keys only, so a valid clipId is
// required and there is no emitter to look up.
bool FxService::editLayerRowKeys(int layerIndex, int clipId, const QString& name, int from,
                                 int to) {
    if (!m_hub.isValidLayer(layerIndex) || clipId < 0)
        return false;
    Layer& layer = m_hub.layers[std::size_t(layerIndex)];
    const std::vector<FxClip> clipsBefore = layer.fxClips;
    const int nextIdBefore = layer.nextFxClipId;
    FxClip* clip = findFxClip(layer.fxClips, clipId);
    if (!clip || !editClipKeys(*clip, name, {from, to}))
        return false;
    // The layer's keyed stacks are passed as both before and after because this edit changes clips
    // alone.
    if (!m_hub.noUndo)
        Undo::instance()->addLayerFxKeysWithClips(layerIndex, layer.fxKeys, layer.fxKeys,
                                                  clipsBefore, nextIdBefore, layer.fxClips,
                                                  layer.nextFxClipId);
    return true;
}

// Removes the layer's whole effect key at the selected cell, in contrast to deleteFxTimelineKeys,
// which works on the keys inside a clip or emitter.
void FxService::clearLayerFxFrame() {
    const TimelineRowSelection& cell = m_hub.selection().timelineSelection;
    if (cell.kind != TimelineRowSelection::LayerFxKey || !m_hub.isValidLayer(cell.row) ||
        cell.frame < 0)
        return;
    // Row and frame are copied out because `cell` refers to the live selection, which is
    // deselected below while `frame` is still needed for the thumbnail.
    const int layerIndex = cell.row;
    const int frame = cell.frame;
    LayerFxKeys& keys = m_hub.layers[std::size_t(layerIndex)].fxKeys;
    if (!keys.count(frame))
        return;
    const LayerFxKeys before = keys;
    keys.erase(frame);
    if (!m_hub.noUndo)
        Undo::instance()->addLayerFxKeys(layerIndex, before, keys);
    m_hub.selection().deselectTimelineRow();
    m_hub.updateThumbnail(frame);
    refreshAfterFxKeyEdit(m_hub);
}

void FxService::clearSceneFxFrame() {
    clearPropKeyAt(m_hub, m_hub.playback().playhead, &PropKeyframes::hasFxKey,
                   &PropKeyframes::removeFxKey);
}

void FxService::clearWindFrame() {
    clearPropKeyAt(m_hub, selectedCellFrameOrPlayhead(m_hub), &PropKeyframes::hasWindKey,
                   &PropKeyframes::removeWindKey);
}

void FxService::clearFxRowSelection() {
    const int frame = selectedCellFrameOrPlayhead(m_hub);
    const PropKeyframes& tracks = m_hub.propKeyframes;
    if (tracks.hasWindKey(frame) && !tracks.hasFxKey(frame))
        clearWindFrame();
    else
        clearSceneFxFrame();
}

void FxService::deleteFxTimelineKeys() {
    // A copy, not a reference, so the row, ids and name passed on below do not depend on the live
    // selection.
    const TimelineRowSelection cell = m_hub.selection().timelineSelection;
    if (cell.kind != TimelineRowSelection::FxClipKey || cell.frame < 0)
        return;
    // A negative row stands for the scene and any other row is a layer index. The final -1 is the
    // target frame that turns the edit into a delete.
    const bool deleted =
        cell.row < 0
            ? editSceneRowKeys(cell.fxClipId, cell.emitterId, cell.propertyName, cell.frame, -1)
            : editLayerRowKeys(cell.row, cell.fxClipId, cell.propertyName, cell.frame, -1);
    if (!deleted)
        return;
    m_hub.selection().deselectTimelineRow();
    refreshAfterFxKeyEdit(m_hub);
}

// A negative layerIndex means a scene row. Negative target frames are turned away up front,
// because the edit helpers would read one as a delete: a key dragged from 5 to -1 must not vanish.
void FxService::retimeFxTimelineKeys(int clipId, int layerIndex, int emitterId,
                                     const QString& propertyId, int fromFrame, int toFrame) {
    if (fromFrame == toFrame || fromFrame < 0 || toFrame < 0)
        return;
    const bool moved = layerIndex < 0
                           ? editSceneRowKeys(clipId, emitterId, propertyId, fromFrame, toFrame)
                           : editLayerRowKeys(layerIndex, clipId, propertyId, fromFrame, toFrame);
    if (moved)
        refreshAfterFxKeyEdit(m_hub);
}

// ---- Clip trims --------------------------------------------------------------------------------

namespace {

// The id of the occurrence-th entry of a kind in a stack, else of the
// occurrence-th owned clip of that kind by stack index; -1 when none.
template <typename Stack, typename Owned>
int clipForTrim(const Stack& stack, const std::vector<FxClip>& clips, int kind, int occurrence,
                Owned owned) {
    // The stack entry is preferred because its order is the one `occurrence` counts in. The clip
    // list is searched only when the stack has no such entry.
    if (const auto* fx = nthFxOfKind(stack, kind, occurrence))
        return fx->clipId;
    std::vector<const FxClip*> ordered;
    for (const FxClip& clip : clips)
        if (owned(clip) && clip.type == kind)
            ordered.push_back(&clip);
    // Sorted by stack index so that occurrences count in stack order, with ties kept in list
    // order. For clips of one kind at stack 4 and 1, occurrence 0 gives the clip at 1.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const FxClip* a, const FxClip* b) { return a->stack < b->stack; });
    return occurrence >= 0 && occurrence < int(ordered.size())
               ? ordered[std::size_t(occurrence)]->id
               : -1;
}

// In never below 0; a closed out never before in.
bool setTrim(std::vector<FxClip>& clips, int clipId, int in, int out) {
    in = std::max(in, 0);
    // A negative out is an open end and passes through unclamped. In 10 with out 4 becomes 10 to
    // 10, while in -3 with out -1 becomes 0 with the end still open.
    if (out >= 0)
        out = std::max(out, in);
    FxClip* clip = findFxClip(clips, clipId);
    // An unknown clip or unchanged bounds give false, so a drag that stays on the same frame
    // triggers no refresh.
    if (!clip || (clip->in == in && clip->out == out))
        return false;
    clip->in = in;
    clip->out = out;
    return true;
}

} // namespace

// Returns the id of the clip to trim, or -1 if there is none, after syncing the figure's effects
// with the layer's clips. No undo entry is made here; that is left to the commit at the end of the
// trim.
int FxService::ensureFigureFxClipForTrim(int layerIndex, int figureId, int typeId, int occurrence) {
    if (!m_hub.isValidLayer(layerIndex) || figureId < 0)
        return -1;
    Layer& layer = m_hub.layers[std::size_t(layerIndex)];
    const int playhead = m_hub.playback().playhead;
    std::vector<FigureFx> stack;
    for (const Figure& figure : m_hub.frames().getFiguresAt(playhead, layerIndex))
        if (figure.id == figureId)
            stack = figure.fxStack;
    // The figure has no effects at the playhead, so its stack is taken from the key frame at or
    // before it and resolved against the clips.
    if (stack.empty()) {
        const Frame* key = layer.frameAtOrBefore(playhead);
        if (const Figure* figure = key ? key->findFigure(figureId) : nullptr) {
            stack = figure->fxStack;
            resolveFigureFxClips(stack, layer.fxClips, playhead, figureId);
        }
    }
    syncFigureFxClips(stack, layer.fxClips, layer.nextFxClipId, layerIndex, figureId, true);
    return clipForTrim(stack, layer.fxClips, typeId, occurrence, [figureId](const FxClip& c) {
        return c.scope == FigureScope && c.figure == figureId;
    });
}

int FxService::ensureLayerFxClipForTrim(int layerIndex, int typeId, int occurrence) {
    if (sceneEditsBlocked() || !m_hub.isValidLayer(layerIndex))
        return -1;
    Layer& layer = m_hub.layers[std::size_t(layerIndex)];
    std::vector<FigureFx> stack =
        m_hub.layerCommands().getResolvedLayerFxStack(m_hub.playback().playhead, layerIndex);
    // Compared after the stacks are cleared, to tell whether this call converted anything, and
    // kept as the state an undo or a cancel returns to.
    const LayerFxKeys keysBefore = layer.fxKeys;
    syncLayerFxClips(stack, layer.fxClips, layer.nextFxClipId, layerIndex, true);
    // The keys themselves stay in place and only their stacks are emptied. This comes after the
    // sync, which works from the stack resolved while the keys still held their effects.
    for (auto& [frame, key] : layer.fxKeys)
        key.stack.clear();
    // The trim's undo entry takes the keyed stacks back too.
    if (layer.fxKeys != keysBefore)
        m_trimConversion = {layerIndex, keysBefore, {}};
    return clipForTrim(stack, layer.fxClips, typeId, occurrence,
                       [](const FxClip& c) { return c.scope == LayerScope; });
}

int FxService::ensureSceneFxClipForTrim(int typeId, int occurrence) {
    if (sceneEditsBlocked())
        return -1;
    PropKeyframes& keys = m_hub.propKeyframes;
    std::vector<SceneFx> stack = sceneFxStackAtPlayhead();
    // Captured before the sync and the strip, as both work on scene data that a cancel must be
    // able to restore.
    SceneFxState before = sceneFxState({});
    const auto keysBefore = keys.sceneFxKeys;
    syncSceneFxClips(stack, keys.sceneFxClips, keys.nextSceneFxClipId, true);
    stripClipEffectsFromFxKeys();
    // Recorded only if stripping changed a keyframe. The layer is set to -1 so that no valid layer
    // index matches this scene conversion.
    if (keys.sceneFxKeys != keysBefore)
        m_trimConversion = {-1, {}, std::move(before)};
    return clipForTrim(stack, keys.sceneFxClips, typeId, occurrence,
                       [](const FxClip&) { return true; });
}

void FxService::setLayerFxClipTrim(int layerIndex, int clipId, int inFrame, int outFrame,
                                   bool dragging) {
    if (!m_hub.isValidLayer(layerIndex) ||
        !setTrim(m_hub.layers[std::size_t(layerIndex)].fxClips, clipId, inFrame, outFrame))
        return;
    refreshAfterTrim(dragging);
}

void FxService::setSceneFxClipTrim(int clipId, int inFrame, int outFrame, bool dragging) {
    if (!setTrim(m_hub.propKeyframes.sceneFxClips, clipId, inFrame, outFrame))
        return;
    refreshAfterTrim(dragging);
}

// During a drag the notices go out at every change, but the full redraw is left to the release,
// where the commit or cancel does it.
void FxService::refreshAfterTrim(bool dragging) {
    tellSceneFramesChanged();
    m_hub.markModified();
    tellOnionSkinsChanged();
    if (!dragging)
        m_hub.redrawCanvasAndTimeline();
}

// Ends a layer trim with one undo entry. The old clips and next id come from the caller and must
// date from before the ensure call if undo is to remove clips created there too.
void FxService::commitLayerFxClipTrimUndo(int layerIndex, std::vector<FxClip> oldClips,
                                          int oldNextClipId) {
    if (!m_hub.isValidLayer(layerIndex))
        return;
    const Layer& layer = m_hub.layers[std::size_t(layerIndex)];
    // Taken and reset in one step, even if nothing is recorded below, so a later trim cannot pick
    // up this conversion.
    const TrimConversion conversion = std::exchange(m_trimConversion, {});
    // Without a conversion for this layer the current keys serve as the old ones, which makes the
    // key comparison below come out equal.
    const LayerFxKeys keysBefore =
        conversion.layer == layerIndex ? conversion.layerKeys : layer.fxKeys;
    if (oldClips == layer.fxClips && oldNextClipId == layer.nextFxClipId &&
        keysBefore == layer.fxKeys)
        return;
    if (!m_hub.noUndo)
        Undo::instance()->addLayerFxKeysWithClips(layerIndex, keysBefore, layer.fxKeys,
                                                  std::move(oldClips), oldNextClipId, layer.fxClips,
                                                  layer.nextFxClipId);
    m_hub.redrawCanvasAndTimeline();
}

void FxService::commitSceneFxClipTrimUndo(std::vector<FxClip> oldClips, int oldNextClipId) {
    const PropKeyframes& keys = m_hub.propKeyframes;
    // Only the scene part is used. A conversion with frames counts as a change of its own, even if
    // the clip bounds ended where they began.
    SceneFxState conversion = std::exchange(m_trimConversion, {}).scene;
    if (oldClips == keys.sceneFxClips && oldNextClipId == keys.nextSceneFxClipId &&
        conversion.frames.empty())
        return;
    if (!m_hub.noUndo) {
        // The `after` list is built in the order of conversion.frames, since the three lists are
        // matched by position. It must be filled before the frames are moved into the call.
        std::vector<PropKeyframeFrameSnapshot> after;
        for (const int frame : conversion.frames)
            after.push_back(keys.keysAt(frame));
        Undo::instance()->addPropKeyframesWithFx(
            std::move(conversion.frames), std::move(conversion.snapshots), std::move(after),
            std::move(oldClips), oldNextClipId, keys.sceneFxClips, keys.nextSceneFxClipId);
    }
    m_hub.redrawCanvasAndTimeline();
}

// Puts back the clips, the next id and any keyframes converted at the start of the trim. No undo
// entry is written, as the data is again what it was before.
void FxService::cancelFxClipTrim(bool scene, int layerIndex, std::vector<FxClip> oldClips,
                                 int oldNextClipId) {
    const TrimConversion conversion = std::exchange(m_trimConversion, {});
    if (scene) {
        PropKeyframes& keys = m_hub.propKeyframes;
        keys.sceneFxClips = std::move(oldClips);
        keys.nextSceneFxClipId = oldNextClipId;
        // Frames and snapshots run in parallel: snapshot i belongs to frame i.
        for (std::size_t i = 0; i < conversion.scene.frames.size(); ++i)
            keys.setKeysAt(conversion.scene.frames[i], conversion.scene.snapshots[i]);
    } else if (m_hub.isValidLayer(layerIndex)) {
        Layer& layer = m_hub.layers[std::size_t(layerIndex)];
        layer.fxClips = std::move(oldClips);
        layer.nextFxClipId = oldNextClipId;
        if (conversion.layer == layerIndex)
            layer.fxKeys = conversion.layerKeys;
    }
    refreshAfterTrim(false);
}
