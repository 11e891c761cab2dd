/*
 * Selects cells in the timeline's effect and sound rows, and reads and writes the tween type of
 * the selected effect key. Selecting fills timelineSelection, and the tween methods take the clip,
 * property and row from there, so they depend on a selection made earlier. A negative layer or row
 * means the scene's effects, any other a layer's. An effect can be keyed in two places, in its
 * clip's property keys and in the effect stacks; for an empty property name both are consulted.
 * finishScrub stands apart and settles the playhead after a drag.
 */
#include "core/Director.h"

#include "canvas/Viewer.h"
#include "core/Undo.h"
#include "core/frames/FxClipKeys.h"
#include "core/frames/Interpolation.h"
#include "core/frames/TrackKeys.h"
#include "fx/FxClipResolve.h"

#include <iterator>
#include <utility>

// The cells of effect-clip property rows: selecting a key or a span, the
// tween control's state for them and writing its preset back; the sound
// clip cell; and the end of a scrub of the timeline.

namespace {

// The clip list a row addresses: the scene's (layer < 0) or a layer's; null
// for a layer index out of range.
template <typename Scene> auto* clipListOf(Scene& director, int layer) {
    using List = decltype(&director.propKeyframes.sceneFxClips);
    // List takes its constness from the director, so a const Director yields a pointer to a const
    // list and one template serves both overloads of findSelectedFxClip.
    if (layer < 0)
        return List(&director.propKeyframes.sceneFxClips);
    return director.isValidLayer(layer) ? List(&director.layers[std::size_t(layer)].fxClips)
                                        : nullptr;
}

void finish(Director& director) {
    director.updateProperties();
    director.updateViewer(false);
}

} // namespace

const FxClip* Director::findSelectedFxClip(int clipId, int layer) const {
    const std::vector<FxClip>* clips = clipListOf(*this, layer);
    if (!clips)
        return nullptr;
    // The id is tried first. If it is negative or no longer found, the clip is looked up by the
    // effect kind and index of the timeline selection, which is possible only while an effect-clip
    // key is selected.
    if (clipId >= 0) {
        if (const FxClip* clip = findFxClip(*clips, clipId))
            return clip;
    }
    if (timelineSelection.kind != TimelineRowSelection::FxClipKey)
        return nullptr;
    return findFxClipByKindAndIndex(*clips, timelineSelection.effectKind,
                                    timelineSelection.effectIndex);
}

FxClip* Director::findSelectedFxClip(int clipId, int layer) {
    // as_const picks the const overload; without it this method would call itself without end.
    // Casting the const away is allowed because this object is not const here.
    return const_cast<FxClip*>(std::as_const(*this).findSelectedFxClip(clipId, layer));
}

// Finds the two neighbouring keys that enclose frame, and succeeds only strictly between them.
// With keys 0, 10 and 20, frame 14 gives key 10, while frame 10 lies on a key and frame 25 has
// none after it, so both fail. key and tweenType are written only on success.
bool Director::findFxTweenSpan(int clipId, int layer, const QString& name, int frame, int& key,
                               int& tweenType, int kind, int index) const {
    const std::vector<FxClip>* clips = clipListOf(*this, layer);
    if (!clips)
        return false;
    const FxClip* clip = clipId >= 0 ? findFxClip(*clips, clipId) : nullptr;
    if (!clip)
        clip = findFxClipByKindAndIndex(*clips, kind, index);
    std::set<int> frames;
    if (clip)
        frames = fxPropertyKeyFrames(*clip, name);
    if (name.isEmpty()) {
        // The stack keys that hold the clip's effect count as its keys too.
        if (layer < 0) {
            for (const auto& [at, stack] : propKeyframes.sceneFxKeys) {
                if (nthFxOfKind(stack, kind, index))
                    frames.insert(at);
            }
        } else {
            for (const auto& [at, stackKey] : layers[std::size_t(layer)].fxKeys) {
                if (nthFxOfKind(stackKey.stack, kind, index))
                    frames.insert(at);
            }
        }
    }
    const auto after = frames.upper_bound(frame);
    const auto at = frames.lower_bound(frame);
    if (after == frames.end() || at == frames.begin() || (at != frames.end() && *at == frame))
        return false;
    const int first = *std::prev(at);
    // A negative type means the clip has no tween type to offer at this key. For the clip's own
    // row the key may have come from the effect stack, so the stack is asked next.
    int type = fxPropertyKeyTweenType(clip, name, first);
    if (type < 0 && name.isEmpty()) {
        if (layer < 0) {
            const auto stack = propKeyframes.sceneFxKeys.find(first);
            if (stack != propKeyframes.sceneFxKeys.end())
                type = sceneFxStackTweenType(stack->second);
        } else {
            const auto& keys = layers[std::size_t(layer)].fxKeys;
            if (const auto stackKey = keys.find(first); stackKey != keys.end())
                type = stackKey->second.stackTweenType;
        }
    }
    if (type < 0)
        return false;
    key = first;
    tweenType = type;
    return true;
}

// A clip bound to a figure selects just that figure; a missing clip, another scope or a negative
// figure clears the selection. The segment and polyfill selections are reset in every case, as
// they could belong to the figure selected before.
void Director::selectFxClipFigure(int clipId, int layer) {
    const FxClip* clip = findSelectedFxClip(clipId, layer);
    if (!clip || clip->scope != FigureScope || clip->figure < 0)
        selectedFigureIds.clear();
    else if (selectedFigureIds != std::vector<int>{clip->figure})
        selectedFigureIds = {clip->figure};
    selectedSegmentPairs.clear();
    selectedSegment = -1;
    selectedPolyfill = -1;
}

namespace {

// What selecting a key and a span of an effect-clip row share: the clip's
// figure, the record and the particle emitter.
void markFxClipCell(Director& director, int fxClipId, int layerIndex, int emitterId,
                    const QString& propertyName, int frame, int effectKind, int effectIndex) {
    director.selectFxClipFigure(fxClipId, layerIndex);
    TimelineRowSelection& cell = director.timelineSelection;
    cell.sceneRow = TimelineRowSelection::NoSceneRow;
    cell.reset();
    cell.kind = TimelineRowSelection::FxClipKey;
    cell.row = layerIndex;
    cell.frame = frame;
    cell.fxClipId = fxClipId;
    cell.emitterId = emitterId;
    cell.effectKind = effectKind;
    cell.effectIndex = effectIndex;
    cell.propertyName = propertyName;
    director.setSelectionMode(0);
    // A negative emitter id leaves the selected emitter as it was and sends no signal.
    if (emitterId >= 0) {
        director.selectedEmitterId = emitterId;
        emit director.selectedEmitterChanged(emitterId);
    }
}

} // namespace

void Director::selectFxClipCell(int fxClipId, int layerIndex, int emitterId,
                                const QString& propertyName, int frame, int effectKind,
                                int effectIndex) {
    markFxClipCell(*this, fxClipId, layerIndex, emitterId, propertyName, frame, effectKind,
                   effectIndex);
    // The current key is derived from the playhead, so the jump has to come before the sync.
    goToTimelineFrame(frame);
    syncCurrentKeyFromPlayhead();
    finish(*this);
}

bool Director::selectFxClipSpan(int fxClipId, int layerIndex, int emitterId,
                                const QString& propertyName, int frame, int effectKind,
                                int effectIndex) {
    int spanKey = -1;
    int tweenType = 0;
    // The search runs before anything is changed, so a click outside a span returns false with the
    // selection intact. On success the cell stores the key that starts the span, while the
    // timeline goes to the clicked frame: between keys 10 and 20, a click at 14 selects key 10 and
    // shows frame 14.
    if (!findFxTweenSpan(fxClipId, layerIndex, propertyName, frame, spanKey, tweenType,
                         effectKind, effectIndex))
        return false;
    markFxClipCell(*this, fxClipId, layerIndex, emitterId, propertyName, spanKey, effectKind,
                   effectIndex);
    goToTimelineFrame(frame);
    syncCurrentKeyFromPlayhead();
    finish(*this);
    return true;
}

// Sends exactly one signal per call. A tween type on the property key comes first, then, for the
// clip's own row, the type on the stack key at the same frame; if neither exists, the control is
// told there is no tween.
void Director::emitFxPropertyTweenState() {
    const TimelineRowSelection& cell = timelineSelection;
    const int frame = timelineSelectionFrame();
    const FxClip* clip = findSelectedFxClip(cell.fxClipId, cell.row);
    const int keyed = fxPropertyKeyTweenType(clip, cell.propertyName, frame);
    if (keyed >= 0) {
        emit propTweenStateUpdated(true, keyed);
        return;
    }
    if (cell.propertyName.isEmpty()) {
        // The clip's own row also shows the stack key that holds its effect.
        if (cell.row < 0) {
            const auto stack = propKeyframes.sceneFxKeys.find(frame);
            if (stack != propKeyframes.sceneFxKeys.end() &&
                nthFxOfKind(stack->second, cell.effectKind, cell.effectIndex)) {
                emit propTweenStateUpdated(true, sceneFxStackTweenType(stack->second));
                return;
            }
        } else if (isValidLayer(cell.row)) {
            const auto& keys = layers[std::size_t(cell.row)].fxKeys;
            const auto stackKey = keys.find(frame);
            if (stackKey != keys.end() && stackKey->second.stackTweenType >= 0) {
                emit propTweenStateUpdated(true, stackKey->second.stackTweenType);
                return;
            }
        }
    }
    emit propTweenStateUpdated(false, 0);
}

void Director::setFxPropertyTweenType(int preset) {
    const TimelineRowSelection& cell = timelineSelection;
    if (cell.kind != TimelineRowSelection::FxClipKey)
        return;
    preset = clampTweenType(preset);
    const int frame = timelineSelectionFrame();
    const QString& name = cell.propertyName;
    if (cell.row < 0) {
        // The clips, the id counter and the keys at this frame are saved before the edit, because
        // the undo step needs both states and the edit below works in place.
        const std::vector<FxClip> clipsBefore = propKeyframes.sceneFxClips;
        const int nextIdBefore = propKeyframes.nextSceneFxClipId;
        PropKeyframeFrameSnapshot before = propKeyframes.keysAt(frame);
        bool changed = setFxPropertyKeyTweenType(findSelectedFxClip(cell.fxClipId, cell.row),
                                                 name, frame, preset);
        const auto stack = propKeyframes.sceneFxKeys.find(frame);
        if (name.isEmpty() && stack != propKeyframes.sceneFxKeys.end()) {
            SceneFx* fx = nthFxOfKind(stack->second, cell.effectKind, cell.effectIndex);
            // In the scene each effect in the stack carries its own tween type, so just the
            // selected one changes, and effects that cannot tween are passed over. A layer's stack
            // key, handled further down, has one type for the whole stack.
            if (fx && !isUntweenedSceneFx(*fx) && fx->tweenType != preset) {
                fx->tweenType = preset;
                changed = true;
            }
        }
        if (!changed)
            return;
        if (!noUndo)
            Undo::instance()->addPropKeyframesWithFx(
                {frame}, {std::move(before)}, {propKeyframes.keysAt(frame)}, clipsBefore,
                nextIdBefore, propKeyframes.sceneFxClips, propKeyframes.nextSceneFxClipId);
    } else {
        if (!isValidLayer(cell.row))
            return;
        Layer& layer = layers[std::size_t(cell.row)];
        const LayerFxKeys keysBefore = layer.fxKeys;
        const std::vector<FxClip> clipsBefore = layer.fxClips;
        bool changed = setFxPropertyKeyTweenType(findSelectedFxClip(cell.fxClipId, cell.row),
                                                 name, frame, preset);
        const auto stackKey = layer.fxKeys.find(frame);
        if (name.isEmpty() && stackKey != layer.fxKeys.end() &&
            stackKey->second.stackTweenType != preset) {
            stackKey->second.stackTweenType = preset;
            changed = true;
        }
        // Choosing the preset that is already set ends here, with no undo step and no modified
        // mark.
        if (!changed)
            return;
        // Changing a tween type creates no clip, so the same id counter serves as the value before
        // and after. noUndo suppresses just the record; the caches are still invalidated below.
        if (!noUndo)
            Undo::instance()->addLayerFxKeysWithClips(cell.row, keysBefore, layer.fxKeys,
                                                      clipsBefore, layer.nextFxClipId,
                                                      layer.fxClips, layer.nextFxClipId);
    }
    invalidateCaches();
    markModified();
    if (viewer)
        viewer->invalidateOnionSkins();
    updateViewer(false);
    updateProperties();
}

void Director::selectSoundClip(int clipId) {
    const SoundClip* clip = soundClipById(clipId);
    // An unknown id leaves the present selection and playhead alone.
    if (!clip)
        return;
    timelineSelection.reset();
    timelineSelection.sceneRow = TimelineRowSelection::SoundRow;
    timelineSelection.kind = TimelineRowSelection::SoundClip;
    timelineSelection.row = TimelineRowSelection::SoundRow;
    timelineSelection.frame = clip->startFrame;
    timelineSelection.soundClipId = clipId;
    goToTimelineFrame(clip->startFrame);
    finish(*this);
}

// Settles the view by where the drag stopped. Beyond the layer's length, or between keys, the
// displayed frame stays as it is; on a key, that key becomes the selection and the playhead is set
// to it. If no scrub was running, this refreshes the properties and the viewer.
void Director::finishScrub() {
    const auto endScrub = [this] {
        scrubbing = false;
        setLiveViewHold(false);
    };
    if (!scrubbing) {
        updateProperties();
    } else if (displayedFrame >= getCurrentLayerLength()) {
        endScrub();
        onTweenFrame = false;
        if (viewer)
            viewer->invalidateOnionSkins();
        updateViewer(false);
        updateProperties();
    } else if (const KeyPosition owner = findKeyForFrame(displayedFrame, currentLayer, true);
               owner.offset > 0) {
        // The frame lies behind the full key that owns it, so the tween controls are given that
        // key's values: with full keys 0 and 10, stopping at 4 reports the tween of key 0.
        endScrub();
        onTweenFrame = true;
        if (viewer)
            viewer->invalidateOnionSkins();
        updateViewer(false);
        updateProperties();
        emit propTweenStateUpdated(false, 0);
        const Frame& key = layers[std::size_t(currentLayer)].frames.at(owner.key);
        emit tweenStateUpdated(getTweenFrameCount(owner.key, currentLayer), key.tweenType,
                               key.tweenStepAmount);
    } else {
        onTweenFrame = false;
        const int key = resolveKeyOnCurrentLayer(displayedFrame).key;
        // The selection is replaced, not extended, so keys selected before the scrub are dropped.
        selectedFrames = {key};
        setPlayheadFrame(key, true, false);
        displayedFrame = key;
        return;
    }
    if (viewer)
        viewer->update();
}
