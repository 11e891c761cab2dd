// A layer's effects at a frame: its effect keys tweened, or its effect clips.
#include "core/frames/LayerService.h"

#include "core/Hub.h"
#include "core/LayerFxState.h"
#include "core/frames/FrameService.h"
#include "core/frames/FxClipResolve.h"
#include "core/frames/FxStackBlend.h"
#include "core/frames/TrackKeys.h"

// A layer that has fx clips takes its stack from them alone and its key stacks are passed over.
// The stack opacity comes from the fx keys in both cases.
LayerFxResolved LayerService::getResolvedLayerFxState(const Layer& layer, int layerIndex,
                                                      int frame) const {
    LayerFxResolved resolved;
    const bool fromClips = hasLayerFxClips(layer.fxClips, layerIndex);
    if (fromClips)
        resolved.stack = buildLayerFxStackFromClips(layer.fxClips, layerIndex, frame);
    const int first = keyAtOrBefore(layer.fxKeys, frame);
    // Before the first fx key there is nothing to hold or tween, so the clip stack, or an empty
    // one, goes out with the default opacity.
    if (first < 0)
        return resolved;
    const LayerFxKey& key = layer.fxKeys.at(first);
    if (!fromClips)
        resolved.stack = key.stack;
    resolved.stackOpacity = key.stackOpacity;
    const int next = keyAfter(layer.fxKeys, frame);
    if (next >= 0 && key.stackTweenType != 0) {
        // The step amount belongs to the drawing keyframe on the same frame as the fx key; an fx
        // key without such a keyframe uses 1.
        const auto keyframe = layer.frames.find(first);
        const int step = keyframe == layer.frames.end() ? 1 : keyframe->second.tweenStepAmount;
        // The distance between the keys is the span, as on the scene tracks.
        const double p =
            m_hub.frames().getTweenProgress(next - first, frame - first, key.stackTweenType, step);
        const LayerFxKey& nextKey = layer.fxKeys.at(next);
        // A linear mix: opacity 1.0 at this key and 0.5 at the next gives 0.75 when p is 0.5.
        resolved.stackOpacity = key.stackOpacity + (nextKey.stackOpacity - key.stackOpacity) * p;
        if (!fromClips)
            resolved.stack = blendFxStacks(key.stack, nextKey.stack, p);
    }
    if (!fromClips)
        applyFxClipsInPlace(resolved.stack, layer.fxClips, frame, -1);
    return resolved;
}

// An invalid index yields a default result, so the layer list is indexed only after the check.
LayerFxResolved LayerService::getResolvedLayerFxState(int frame, int layerIndex) const {
    if (!m_hub.isValidLayer(layerIndex))
        return {};
    return getResolvedLayerFxState(m_hub.layers[std::size_t(layerIndex)], layerIndex, frame);
}

std::vector<FigureFx> LayerService::getResolvedLayerFxStack(int frame, int layerIndex) const {
    return getResolvedLayerFxState(frame, layerIndex).stack;
}
