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
template <typename Scene> auto* clipListOf(Scene& director, int layer) {
    using List = decltype(&director.propKeyframes.sceneFxClips);
    if (layer < 0)
        return List(&director.propKeyframes.sceneFxClips);
    return director.isValidLayer(layer) ? List(&director.layers[std::size_t(layer)].fxClips)
                                        : nullptr;
}

void finish(Hub& director) {
    director.updateProperties();
    director.updateViewer(false);
}

} // namespace

const FxClip* TimelineCellService::findSelectedFxClip(int clipId, int layer) const {
    const std::vector<FxClip>* clips = clipListOf(m_director, layer);
    if (!clips)
        return nullptr;
    if (clipId >= 0) {
        if (const FxClip* clip = findFxClip(*clips, clipId))
            return clip;
    }
    if (m_director.selection().timelineSelection.kind != TimelineRowSelection::FxClipKey)
        return nullptr;
    return findFxClipByKindAndIndex(*clips, m_director.selection().timelineSelection.effectKind,
                                    m_director.selection().timelineSelection.effectIndex);
}

FxClip* TimelineCellService::findSelectedFxClip(int clipId, int layer) {
    return const_cast<FxClip*>(std::as_const(*this).findSelectedFxClip(clipId, layer));
}

bool TimelineCellService::findFxTweenSpan(int clipId, int layer, const QString& name, int frame,
                                          int& key, int& tweenType, int kind, int index) const {
    const std::vector<FxClip>* clips = clipListOf(m_director, layer);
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
            for (const auto& [at, stack] : m_director.propKeyframes.sceneFxKeys) {
                if (nthFxOfKind(stack, kind, index))
                    frames.insert(at);
            }
        } else {
            for (const auto& [at, stackKey] : m_director.layers[std::size_t(layer)].fxKeys) {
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
    int type = fxPropertyKeyTweenType(clip, name, first);
    if (type < 0 && name.isEmpty()) {
        if (layer < 0) {
            const auto stack = m_director.propKeyframes.sceneFxKeys.find(first);
            if (stack != m_director.propKeyframes.sceneFxKeys.end())
                type = sceneFxStackTweenType(stack->second);
        } else {
            const auto& keys = m_director.layers[std::size_t(layer)].fxKeys;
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

void TimelineCellService::selectFxClipFigure(int clipId, int layer) {
    const FxClip* clip = findSelectedFxClip(clipId, layer);
    if (!clip || clip->scope != FigureScope || clip->figure < 0)
        m_director.selection().selectedFigureIds.clear();
    else if (m_director.selection().selectedFigureIds != std::vector<int>{clip->figure})
        m_director.selection().selectedFigureIds = {clip->figure};
    m_director.selection().selectedSegmentPairs.clear();
    m_director.selection().selectedSegment = -1;
    m_director.selection().selectedPolyfill = -1;
}

namespace {

// What selecting a key and a span of an effect-clip row share: the clip's
// figure, the record and the particle emitter.
void markFxClipCell(Hub& director, int fxClipId, int layerIndex, int emitterId,
                    const QString& propertyName, int frame, int effectKind, int effectIndex) {
    director.timelineCells().selectFxClipFigure(fxClipId, layerIndex);
    TimelineRowSelection& cell = director.selection().timelineSelection;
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
    director.playback().setSelectionMode(0);
    if (emitterId >= 0) {
        director.selection().selectedEmitterId = emitterId;
        emit director.asDirector().selectedEmitterChanged(emitterId);
    }
}

} // namespace

void TimelineCellService::selectFxClipCell(int fxClipId, int layerIndex, int emitterId,
                                           const QString& propertyName, int frame, int effectKind,
                                           int effectIndex) {
    markFxClipCell(m_director, fxClipId, layerIndex, emitterId, propertyName, frame, effectKind,
                   effectIndex);
    goToTimelineFrame(frame);
    m_director.playback().syncCurrentKeyFromPlayhead();
    finish(m_director);
}

bool TimelineCellService::selectFxClipSpan(int fxClipId, int layerIndex, int emitterId,
                                           const QString& propertyName, int frame, int effectKind,
                                           int effectIndex) {
    int spanKey = -1;
    int tweenType = 0;
    if (!findFxTweenSpan(fxClipId, layerIndex, propertyName, frame, spanKey, tweenType, effectKind,
                         effectIndex))
        return false;
    markFxClipCell(m_director, fxClipId, layerIndex, emitterId, propertyName, spanKey, effectKind,
                   effectIndex);
    goToTimelineFrame(frame);
    m_director.playback().syncCurrentKeyFromPlayhead();
    finish(m_director);
    return true;
}

void TimelineCellService::emitFxPropertyTweenState() {
    const TimelineRowSelection& cell = m_director.selection().timelineSelection;
    const int frame = m_director.sceneKeys().timelineSelectionFrame();
    const FxClip* clip = findSelectedFxClip(cell.fxClipId, cell.row);
    const int keyed = fxPropertyKeyTweenType(clip, cell.propertyName, frame);
    if (keyed >= 0) {
        m_director.showPropTweenState(true, keyed);
        return;
    }
    if (cell.propertyName.isEmpty()) {
        // The clip's own row also shows the stack key that holds its effect.
        if (cell.row < 0) {
            const auto stack = m_director.propKeyframes.sceneFxKeys.find(frame);
            if (stack != m_director.propKeyframes.sceneFxKeys.end() &&
                nthFxOfKind(stack->second, cell.effectKind, cell.effectIndex)) {
                m_director.showPropTweenState(true, sceneFxStackTweenType(stack->second));
                return;
            }
        } else if (m_director.isValidLayer(cell.row)) {
            const auto& keys = m_director.layers[std::size_t(cell.row)].fxKeys;
            const auto stackKey = keys.find(frame);
            if (stackKey != keys.end() && stackKey->second.stackTweenType >= 0) {
                m_director.showPropTweenState(true, stackKey->second.stackTweenType);
                return;
            }
        }
    }
    m_director.showPropTweenState(false, 0);
}

void TimelineCellService::setFxPropertyTweenType(int preset) {
    const TimelineRowSelection& cell = m_director.selection().timelineSelection;
    if (cell.kind != TimelineRowSelection::FxClipKey)
        return;
    preset = clampTweenType(preset);
    const int frame = m_director.sceneKeys().timelineSelectionFrame();
    const QString& name = cell.propertyName;
    if (cell.row < 0) {
        const std::vector<FxClip> clipsBefore = m_director.propKeyframes.sceneFxClips;
        const int nextIdBefore = m_director.propKeyframes.nextSceneFxClipId;
        PropKeyframeFrameSnapshot before = m_director.propKeyframes.keysAt(frame);
        bool changed = setFxPropertyKeyTweenType(findSelectedFxClip(cell.fxClipId, cell.row), name,
                                                 frame, preset);
        const auto stack = m_director.propKeyframes.sceneFxKeys.find(frame);
        if (name.isEmpty() && stack != m_director.propKeyframes.sceneFxKeys.end()) {
            SceneFx* fx = nthFxOfKind(stack->second, cell.effectKind, cell.effectIndex);
            if (fx && !isUntweenedSceneFx(*fx) && fx->tweenType != preset) {
                fx->tweenType = preset;
                changed = true;
            }
        }
        if (!changed)
            return;
        if (!m_director.noUndo)
            Undo::instance()->addPropKeyframesWithFx(
                {frame}, {std::move(before)}, {m_director.propKeyframes.keysAt(frame)}, clipsBefore,
                nextIdBefore, m_director.propKeyframes.sceneFxClips,
                m_director.propKeyframes.nextSceneFxClipId);
    } else {
        if (!m_director.isValidLayer(cell.row))
            return;
        Layer& layer = m_director.layers[std::size_t(cell.row)];
        const LayerFxKeys keysBefore = layer.fxKeys;
        const std::vector<FxClip> clipsBefore = layer.fxClips;
        bool changed = setFxPropertyKeyTweenType(findSelectedFxClip(cell.fxClipId, cell.row), name,
                                                 frame, preset);
        const auto stackKey = layer.fxKeys.find(frame);
        if (name.isEmpty() && stackKey != layer.fxKeys.end() &&
            stackKey->second.stackTweenType != preset) {
            stackKey->second.stackTweenType = preset;
            changed = true;
        }
        if (!changed)
            return;
        if (!m_director.noUndo)
            Undo::instance()->addLayerFxKeysWithClips(cell.row, keysBefore, layer.fxKeys,
                                                      clipsBefore, layer.nextFxClipId,
                                                      layer.fxClips, layer.nextFxClipId);
    }
    m_director.frames().invalidateCaches();
    m_director.markModified();
    tellOnionSkinsChanged();
    m_director.updateViewer(false);
    m_director.updateProperties();
}

void TimelineCellService::selectSoundClip(int clipId) {
    const SoundClip* clip = soundServices().soundClipById(clipId);
    if (!clip)
        return;
    m_director.selection().timelineSelection.reset();
    m_director.selection().timelineSelection.sceneRow = TimelineRowSelection::SoundRow;
    m_director.selection().timelineSelection.kind = TimelineRowSelection::SoundClip;
    m_director.selection().timelineSelection.row = TimelineRowSelection::SoundRow;
    m_director.selection().timelineSelection.frame = clip->startFrame;
    m_director.selection().timelineSelection.soundClipId = clipId;
    goToTimelineFrame(clip->startFrame);
    finish(m_director);
}

void TimelineCellService::finishScrub() {
    const auto endScrub = [this] {
        m_director.playback().scrubbing = false;
        m_director.playback().setLiveViewHold(false);
    };
    if (!m_director.playback().scrubbing) {
        m_director.updateProperties();
    } else if (m_director.playback().displayedFrame >=
               m_director.frames().getCurrentLayerLength()) {
        endScrub();
        m_director.playback().onTweenFrame = false;
        tellOnionSkinsChanged();
        m_director.updateViewer(false);
        m_director.updateProperties();
    } else if (const KeyPosition owner = m_director.frames().findKeyForFrame(
                   m_director.playback().displayedFrame, m_director.currentLayer, true);
               owner.offset > 0) {
        endScrub();
        m_director.playback().onTweenFrame = true;
        tellOnionSkinsChanged();
        m_director.updateViewer(false);
        m_director.updateProperties();
        m_director.showPropTweenState(false, 0);
        const Frame& key =
            m_director.layers[std::size_t(m_director.currentLayer)].frames.at(owner.key);
        emit m_director.asDirector().tweenStateUpdated(
            m_director.frames().getTweenFrameCount(owner.key, m_director.currentLayer),
            key.tweenType, key.tweenStepAmount);
    } else {
        m_director.playback().onTweenFrame = false;
        const int key =
            m_director.frames().resolveKeyOnCurrentLayer(m_director.playback().displayedFrame).key;
        m_director.selection().selectedFrames = {key};
        m_director.setPlayheadFrame(key, true, false);
        m_director.playback().displayedFrame = key;
        return;
    }
    tellPictureChanged();
}
