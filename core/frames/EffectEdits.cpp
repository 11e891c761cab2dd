/*
 * Finds particle emitter entries in effect stacks and the keyframes that hold them.
 */
#include "core/frames/EffectEdits.h"

#include "core/Hub.h"
#include "core/frames/PlaybackService.h"

#include <algorithm>

namespace {

bool isEmitterEntry(const SceneFx& fx, int emitterId) {
    return isEmitterFx(fx) && fx.particleEmitterId == emitterId;
}

} // namespace

// Returns the first match, or null. The pointer refers into the caller's vector and goes stale if
// the stack is resized.
SceneFx* emitterEntry(std::vector<SceneFx>& stack, int emitterId) {
    for (SceneFx& fx : stack)
        if (isEmitterEntry(fx, emitterId))
            return &fx;
    return nullptr;
}

int emitterEditFrame(const Hub& hub) {
    // During playback edits follow the frame on display, not the playhead.
    return hub.playback().playing || hub.playback().inPlayLoop ? hub.playback().displayedFrame
                                                               : hub.playback().playhead;
}

int findFxKeyframeOwningParticle(const Hub& hub, int emitterId, int frame) {
    const auto& keys = hub.propKeyframes.sceneFxKeys;
    // Walks back from the last key at or before the frame: with keys 5, 12 and 20, frame 15 tries
    // 12, then 5.
    for (auto it = keys.upper_bound(frame); it != keys.begin();) {
        --it;
        for (const SceneFx& fx : it->second)
            if (isEmitterEntry(fx, emitterId))
                return it->first;
    }
    return -1;
}
