// Effect-clip cells and spans on the timeline and their property tweens,
// the sound clip picked on its row, and the end of a scrub.
#include "core/Director.h"

#include "core/SceneNotices.h"
#include "core/SoundServices.h"
#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/FxClipKeys.h"
#include "core/frames/FxClipResolve.h"
#include "core/frames/Interpolation.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/SceneKeyService.h"
#include "core/frames/TimelineCellService.h"
#include "core/frames/TrackKeys.h"

#include <iterator>
#include <utility>

// The cells of effect-clip property rows: selecting a key or a span, the
// tween control's state for them and writing its preset back; the sound
// clip cell; and the end of a scrub of the timeline.

namespace {

// The clip list a row addresses: the scene's (layer < 0) or a layer's; null
// for a layer index out of range.
template <typename Scene> auto* clipListOf(Scene& hub, int layer) {
    using List = decltype(&hub.propKeyframes.sceneFxClips);
    // List takes its constness from Scene, so a const Hub yields a pointer to const clips and a
    // plain Hub a writable one.
    if (layer < 0)
        return List(&hub.propKeyframes.sceneFxClips);
    return hub.isValidLayer(layer) ? List(&hub.layers[std::size_t(layer)].fxClips) : nullptr;
}

// The properties are updated first, then canvas and timeline are redrawn; the selecting methods
// call this last, once record and playhead agree.
void finish(Hub& hub) {
    hub.updateProperties();
    hub.redrawCanvasAndTimeline();
}

} // namespace

// Looks the clip up by id first. A negative id, or one the list no longer holds, falls back to the
// effect kind and index in the timeline selection. The result is null when the layer is out of
// range or neither way finds a clip, so callers have to expect null.
const FxClip* TimelineCellService::findSelectedFxClip(int clipId, int layer) const {
    const std::vector<FxClip>* clips = clipListOf(m_hub, layer);
    if (!clips)
        return nullptr;
    if (clipId >= 0) {
        if (const FxClip* clip = findFxClip(*clips, clipId))
            return clip;
    }
    // The kind and index in the record are used only while an effect-clip key is selected; for
    // another kind of cell they would not describe a clip.
    if (m_hub.selection().timelineSelection.kind != TimelineRowSelection::FxClipKey)
        return nullptr;
    return findFxClipByKindAndIndex(*clips, m_hub.selection().timelineSelection.effectKind,
                                    m_hub.selection().timelineSelection.effectIndex);
}

FxClip* TimelineCellService::findSelectedFxClip(int clipId, int layer) {
    // std::as_const picks the const overload; without it this call would recurse into itself. The
    // pointer leads into the clip vector, so it must not be kept across an insertion or removal
    // there.
    return const_cast<FxClip*>(std::as_const(*this).findSelectedFxClip(clipId, layer));
}

// Merges the key frames of the clip's property with those of the effect stacks, then looks for two
// neighbouring keys with the frame strictly between them. key and tweenType are written only on
// success, so a caller's defaults survive a false result.
bool TimelineCellService::findFxTweenSpan(int clipId, int layer, const QString& name, int frame,
                                          int& key, int& tweenType, int kind, int index) const {
    const std::vector<FxClip>* clips = clipListOf(m_hub, layer);
    // This also catches an invalid layer index, which is why the code below may index layers
    // without checking again.
    if (!clips)
        return false;
    const FxClip* clip = clipId >= 0 ? findFxClip(*clips, clipId) : nullptr;
    if (!clip)
        clip = findFxClipByKindAndIndex(*clips, kind, index);
    std::set<int> frames;
    if (clip)
        frames = fxPropertyKeyFrames(*clip, name);
    // An empty name stands for the clip's own row rather than for one property. Stack keys are
    // merged in even when no clip was found, so an effect keyed only in stacks still has spans.
    if (name.isEmpty()) {
        // The stack keys that hold the clip's effect count as its keys too.
        if (layer < 0) {
            for (const auto& [at, stack] : m_hub.propKeyframes.sceneFxKeys) {
                if (nthFxOfKind(stack, kind, index))
                    frames.insert(at);
            }
        } else {
            for (const auto& [at, stackKey] : m_hub.layers[std::size_t(layer)].fxKeys) {
                if (nthFxOfKind(stackKey.stack, kind, index))
                    frames.insert(at);
            }
        }
    }
    // With keys 10 and 20, frame 15 gives 20 for both bounds and the span starts at 10. Frame 10
    // is refused because it is a key, 5 because no key precedes it, and 20 because none follows.
    const auto after = frames.upper_bound(frame);
    const auto at = frames.lower_bound(frame);
    if (after == frames.end() || at == frames.begin() || (at != frames.end() && *at == frame))
        return false;
    // Stepping back is valid here, since the test above has ruled out at == begin().
    const int first = *std::prev(at);
    int type = fxPropertyKeyTweenType(clip, name, first);
    // The starting frame may have come from a stack key alone, in which case the clip has no tween
    // type there and the stack supplies it. The clip's own key wins when both exist.
    if (type < 0 && name.isEmpty()) {
        if (layer < 0) {
            const auto stack = m_hub.propKeyframes.sceneFxKeys.find(first);
            if (stack != m_hub.propKeyframes.sceneFxKeys.end())
                type = sceneFxStackTweenType(stack->second);
        } else {
            const auto& keys = m_hub.layers[std::size_t(layer)].fxKeys;
            if (const auto stackKey = keys.find(first); stackKey != keys.end())
                type = stackKey->second.stackTweenType;
        }
    }
    // Without a tween type at the starting key the gap does not count as a span, even though keys
    // lie on both sides.
    if (type < 0)
        return false;
    key = first;
    tweenType = type;
    return true;
}

// Picks the figure only for a clip of figure scope with a figure set; in all other cases, a
// missing clip included, the earlier pick is cleared so that it does not linger beside the new
// cell.
void TimelineCellService::selectFxClipFigure(int clipId, int layer) {
    const FxClip* clip = findSelectedFxClip(clipId, layer);
    if (!clip || clip->scope != FigureScope || clip->figure < 0)
        m_hub.selection().clearPick();
    else
        m_hub.selection().pickFigure(clip->figure);
}

namespace {

// What selecting a key and a span of an effect-clip row share: the clip's
// figure, the record and the particle emitter.
void markFxClipCell(Hub& hub, int fxClipId, int layerIndex, int emitterId,
                    const QString& propertyName, int frame, int effectKind, int effectIndex) {
    hub.timelineCells().selectFxClipFigure(fxClipId, layerIndex);
    TimelineRowSelection& cell = hub.selection().timelineSelection;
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
    hub.playback().setSelectionMode(0);
    // A negative emitter id leaves the selected emitter as it was and sends no signal.
    if (emitterId >= 0) {
        hub.selection().selectedEmitterId = emitterId;
        emit hub.asDirector().selectedEmitterChanged(emitterId);
    }
}

} // namespace

// Fills the selection record before moving the playhead, then brings the current key in line with
// it. During playback goToTimelineFrame returns at once, so the record changes but that call moves
// nothing.
void TimelineCellService::selectFxClipCell(int fxClipId, int layerIndex, int emitterId,
                                           const QString& propertyName, int frame, int effectKind,
                                           int effectIndex) {
    markFxClipCell(m_hub, fxClipId, layerIndex, emitterId, propertyName, frame, effectKind,
                   effectIndex);
    goToTimelineFrame(frame);
    m_hub.playback().syncCurrentKeyFromPlayhead();
    finish(m_hub);
}

// The record gets the key that starts the span while the playhead goes to the frame asked for:
// with keys 10 and 20, frame 15 records 10 and shows 15. Outside a span it returns false and the
// selection stays untouched.
bool TimelineCellService::selectFxClipSpan(int fxClipId, int layerIndex, int emitterId,
                                           const QString& propertyName, int frame, int effectKind,
                                           int effectIndex) {
    int spanKey = -1;
    int tweenType = 0;
    if (!findFxTweenSpan(fxClipId, layerIndex, propertyName, frame, spanKey, tweenType, effectKind,
                         effectIndex))
        return false;
    markFxClipCell(m_hub, fxClipId, layerIndex, emitterId, propertyName, spanKey, effectKind,
                   effectIndex);
    goToTimelineFrame(frame);
    m_hub.playback().syncCurrentKeyFromPlayhead();
    finish(m_hub);
    return true;
}

// Tries the clip's property key first, then, on the clip's own row, the stack key at the same
// frame. The first one found sets the control; if neither exists the control is switched off.
void TimelineCellService::emitFxPropertyTweenState() {
    const TimelineRowSelection& cell = m_hub.selection().timelineSelection;
    const int frame = m_hub.sceneKeys().timelineSelectionFrame();
    const FxClip* clip = findSelectedFxClip(cell.fxClipId, cell.row);
    const int keyed = fxPropertyKeyTweenType(clip, cell.propertyName, frame);
    // Zero is a valid tween type, so only a negative value means that there is no key here.
    if (keyed >= 0) {
        m_hub.showPropTweenState(true, keyed);
        return;
    }
    if (cell.propertyName.isEmpty()) {
        // The clip's own row also shows the stack key that holds its effect.
        if (cell.row < 0) {
            const auto stack = m_hub.propKeyframes.sceneFxKeys.find(frame);
            if (stack != m_hub.propKeyframes.sceneFxKeys.end() &&
                nthFxOfKind(stack->second, cell.effectKind, cell.effectIndex)) {
                // Effects in a scene stack carry their own tween types, so the one shown is that
                // of the first tweened effect in the stack.
                m_hub.showPropTweenState(true, sceneFxStackTweenType(stack->second));
                return;
            }
        } else if (m_hub.isValidLayer(cell.row)) {
            const auto& keys = m_hub.layers[std::size_t(cell.row)].fxKeys;
            const auto stackKey = keys.find(frame);
            // A layer's stack key holds one tween type for the whole stack; a negative one is
            // treated as none.
            if (stackKey != keys.end() && stackKey->second.stackTweenType >= 0) {
                m_hub.showPropTweenState(true, stackKey->second.stackTweenType);
                return;
            }
        }
    }
    m_hub.showPropTweenState(false, 0);
}

// Writes the preset to the clip's property key and, on the clip's own row, to the stack key at
// that frame. The lists are copied beforehand so that one undo entry can cover both edits.
void TimelineCellService::setFxPropertyTweenType(int preset) {
    const TimelineRowSelection& cell = m_hub.selection().timelineSelection;
    if (cell.kind != TimelineRowSelection::FxClipKey)
        return;
    // Clamping comes before the comparisons below, so they test the value that would really be
    // stored.
    preset = clampTweenType(preset);
    const int frame = m_hub.sceneKeys().timelineSelectionFrame();
    const QString& name = cell.propertyName;
    if (cell.row < 0) {
        // These copies must precede the edit, which changes the clips and keys in place.
        const std::vector<FxClip> clipsBefore = m_hub.propKeyframes.sceneFxClips;
        const int nextIdBefore = m_hub.propKeyframes.nextSceneFxClipId;
        PropKeyframeFrameSnapshot before = m_hub.propKeyframes.keysAt(frame);
        bool changed = setFxPropertyKeyTweenType(findSelectedFxClip(cell.fxClipId, cell.row), name,
                                                 frame, preset);
        const auto stack = m_hub.propKeyframes.sceneFxKeys.find(frame);
        if (name.isEmpty() && stack != m_hub.propKeyframes.sceneFxKeys.end()) {
            SceneFx* fx = nthFxOfKind(stack->second, cell.effectKind, cell.effectIndex);
            // Only the effect matching the clip's kind and index takes the preset, and only if
            // tweening governs it; the other effects of the stack keep their types.
            if (fx && !isUntweenedSceneFx(*fx) && fx->tweenType != preset) {
                fx->tweenType = preset;
                changed = true;
            }
        }
        // Choosing the preset already in place leaves no undo entry and does not mark the document
        // modified.
        if (!changed)
            return;
        // noUndo skips just the record; the edit itself and the notices below still happen.
        if (!m_hub.noUndo)
            Undo::instance()->addPropKeyframesWithFx(
                {frame}, {std::move(before)}, {m_hub.propKeyframes.keysAt(frame)}, clipsBefore,
                nextIdBefore, m_hub.propKeyframes.sceneFxClips,
                m_hub.propKeyframes.nextSceneFxClipId);
    } else {
        if (!m_hub.isValidLayer(cell.row))
            return;
        Layer& layer = m_hub.layers[std::size_t(cell.row)];
        const LayerFxKeys keysBefore = layer.fxKeys;
        const std::vector<FxClip> clipsBefore = layer.fxClips;
        bool changed = setFxPropertyKeyTweenType(findSelectedFxClip(cell.fxClipId, cell.row), name,
                                                 frame, preset);
        const auto stackKey = layer.fxKeys.find(frame);
        // No search by kind is needed as in the scene branch, because the type belongs to the
        // stack key and not to a single effect.
        if (name.isEmpty() && stackKey != layer.fxKeys.end() &&
            stackKey->second.stackTweenType != preset) {
            stackKey->second.stackTweenType = preset;
            changed = true;
        }
        if (!changed)
            return;
        // The next clip id is passed for both sides since no clip is created here.
        if (!m_hub.noUndo)
            Undo::instance()->addLayerFxKeysWithClips(cell.row, keysBefore, layer.fxKeys,
                                                      clipsBefore, layer.nextFxClipId,
                                                      layer.fxClips, layer.nextFxClipId);
    }
    tellSceneFramesChanged();
    m_hub.markModified();
    tellOnionSkinsChanged();
    m_hub.redrawCanvasAndTimeline();
    m_hub.updateProperties();
}

void TimelineCellService::selectSoundClip(int clipId) {
    const SoundClip* clip = soundServices().soundClipById(clipId);
    // An unknown id returns before the reset, so the current selection is kept.
    if (!clip)
        return;
    m_hub.selection().timelineSelection.reset();
    m_hub.selection().timelineSelection.sceneRow = TimelineRowSelection::SoundRow;
    m_hub.selection().timelineSelection.kind = TimelineRowSelection::SoundClip;
    m_hub.selection().timelineSelection.row = TimelineRowSelection::SoundRow;
    m_hub.selection().timelineSelection.frame = clip->startFrame;
    m_hub.selection().timelineSelection.soundClipId = clipId;
    goToTimelineFrame(clip->startFrame);
    finish(m_hub);
}

// Handles four situations: no scrub in progress, a stop past the layer's end, a stop on an
// in-between frame, and a stop on a key. The last one selects that key and returns before the
// picture notice at the end.
void TimelineCellService::finishScrub() {
    const auto endScrub = [this] {
        m_hub.playback().scrubbing = false;
        m_hub.playback().setLiveViewHold(false);
    };
    if (!m_hub.playback().scrubbing) {
        // Frames count from 0, so in a layer of length 24 a displayed frame of 24 is already past
        // the end.
        m_hub.updateProperties();
    } else if (m_hub.playback().displayedFrame >= m_hub.frames().getCurrentLayerLength()) {
        endScrub();
        m_hub.playback().onTweenFrame = false;
        tellOnionSkinsChanged();
        m_hub.redrawCanvasAndTimeline();
        m_hub.updateProperties();
    } else if (const KeyPosition owner = m_hub.frames().findKeyForFrame(
                   m_hub.playback().displayedFrame, m_hub.currentLayer, true);
               owner.offset > 0) {
        // A positive offset means the frame lies after its key, inside the tween, so the key's own
        // tween data is sent out below.
        endScrub();
        m_hub.playback().onTweenFrame = true;
        tellOnionSkinsChanged();
        m_hub.redrawCanvasAndTimeline();
        m_hub.updateProperties();
        m_hub.showPropTweenState(false, 0);
        // at() throws for a missing key, so owner.key has to be a key of the current layer.
        const Frame& key = m_hub.layers[std::size_t(m_hub.currentLayer)].frames.at(owner.key);
        emit m_hub.asDirector().tweenStateUpdated(
            m_hub.frames().getTweenFrameCount(owner.key, m_hub.currentLayer), key.tweenType,
            key.tweenStepAmount);
    } else {
        m_hub.playback().onTweenFrame = false;
        const int key =
            m_hub.frames().resolveKeyOnCurrentLayer(m_hub.playback().displayedFrame).key;
        // The key replaces any earlier multiple selection, and the displayed frame is then set to
        // the same key.
        m_hub.selection().selectedFrames = {key};
        m_hub.setPlayheadFrame(key, true, false);
        m_hub.playback().displayedFrame = key;
        return;
    }
    tellPictureChanged();
}
