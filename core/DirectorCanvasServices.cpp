// What the canvas asks of the Director beyond the frames: its floating
// buttons' sessions, layer effects and the live state of a recording.
#include "core/Director.h"

#include "core/ToolService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/FxStackBlend.h"
#include "core/frames/LayerService.h"
#include "core/frames/TrackKeys.h"
#include "core/motion/MotionService.h"
#include "fx/FxClipResolve.h"

#include "core/LayerFxState.h"

#include <QTimer>

namespace {

// How long, in milliseconds, homeSetRecently stays true after its clock is started.
constexpr std::int64_t homeSetShownMs = 1500;

} // namespace

// The effect stack comes from the layer's effect clips if it has some, and from its effect keys
// otherwise; the stack opacity comes from the keys in both cases. Before the first effect key the
// opacity keeps its default, and the stack is whatever the clips gave, or empty.
LayerFxResolved LayerService::getResolvedLayerFxState(const Layer& layer, int layerIndex,
                                                      int frame) const {
    LayerFxResolved resolved;
    const bool fromClips = hasLayerFxClips(layer.fxClips, layerIndex);
    if (fromClips)
        resolved.stack = buildLayerFxStackFromClips(layer.fxClips, layerIndex, frame);
    const int first = keyAtOrBefore(layer.fxKeys, frame);
    if (first < 0)
        return resolved;
    const LayerFxKey& key = layer.fxKeys.at(first);
    if (!fromClips)
        resolved.stack = key.stack;
    resolved.stackOpacity = key.stackOpacity;
    const int next = keyAfter(layer.fxKeys, frame);
    // Tween type 0 holds the key's values unchanged up to the next key.
    if (next >= 0 && key.stackTweenType != 0) {
        const auto keyframe = layer.frames.find(first);
        // The step amount belongs to the drawing key on the same frame as the effect key; with no
        // drawing key there, 1 is used.
        const int step = keyframe == layer.frames.end() ? 1 : keyframe->second.tweenStepAmount;
        // The distance between the keys is the span, as on the scene tracks.
        const double p = m_director.frames().getTweenProgress(next - first, frame - first,
                                                              key.stackTweenType, step);
        const LayerFxKey& nextKey = layer.fxKeys.at(next);
        // With keys at 10 and 20 and frame 15, the progress is asked for 5 of 10 frames. If that
        // gives 0.5, opacities of 1.0 and 0.5 blend to 0.75.
        resolved.stackOpacity = key.stackOpacity + (nextKey.stackOpacity - key.stackOpacity) * p;
        if (!fromClips)
            resolved.stack = blendFxStacks(key.stack, nextKey.stack, p);
    }
    // Comes after the blend, so the clips act on the tweened stack. A stack built from clips skips
    // this, as its clips are already in it.
    if (!fromClips)
        applyFxClipsInPlace(resolved.stack, layer.fxClips, frame, -1);
    return resolved;
}

LayerFxResolved LayerService::getResolvedLayerFxState(int frame, int layerIndex) const {
    if (!m_director.isValidLayer(layerIndex))
        return {};
    return getResolvedLayerFxState(m_director.layers[std::size_t(layerIndex)], layerIndex, frame);
}

std::vector<FigureFx> LayerService::getResolvedLayerFxStack(int frame, int layerIndex) const {
    return getResolvedLayerFxState(frame, layerIndex).stack;
}

// Returns the key that frame shows, counting a recording that runs past the layer's end. On false,
// key and offset are left untouched and only extra is reset, so callers must test the result
// first.
bool FrameService::findKeyForFrameLive(int layerIndex, int frame, int& key, int& offset,
                                       bool& extra) const {
    extra = false;
    if (!m_director.isValidLayer(layerIndex))
        return false;
    const Layer& layer = m_director.layers[std::size_t(layerIndex)];
    KeyPosition position = findKeyInLayer(layer, frame, false);
    // With the last key at 24 and frame 30 being recorded, the lookup is repeated for frame 24 and
    // extra is set.
    if (position.key < 0 && m_director.motion().isRecordingPastLayerEnd(layerIndex, frame) &&
        !layer.frames.empty()) {
        // The frame being recorded shows the last key as it stands there,
        // as the key the recording writes will.
        position = findKeyInLayer(layer, layer.frames.rbegin()->first, false);
        extra = position.key >= 0;
    }
    if (position.key < 0)
        return false;
    key = position.key;
    offset = position.offset;
    return true;
}

// Hub is a plain base without signals, so this and the two methods below emit through the Director
// that it is part of.
void Hub::showTransientStatus(const QString& text, int timeoutMs) {
    emit asDirector().transientStatusMessage(text, timeoutMs);
}

void Hub::showPropTweenState(bool show, int tweenType) {
    emit asDirector().propTweenStateUpdated(show, tweenType);
}

void Hub::notifyCharacterWorkspaceChanged() {
    emit asDirector().characterWorkspaceChanged();
}

bool MotionService::homeSetRecently() const {
    // isValid comes first because the elapsed time of a clock that was never started means
    // nothing.
    return homeSetClock.isValid() && homeSetClock.elapsed() < homeSetShownMs;
}
