#include "core/frames/EffectEdits.h"

#include "core/Hub.h"
#include "core/frames/PlaybackService.h"

#include <algorithm>

namespace {

bool isEmitterEntry(const SceneFx& fx, int emitterId) {
    return (fx.kind == SceneFx::Particles || fx.kind == SceneFx::Light) &&
           fx.particleEmitterId == emitterId;
}

} // namespace

SceneFx* emitterEntry(std::vector<SceneFx>& stack, int emitterId) {
    for (SceneFx& fx : stack)
        if (isEmitterEntry(fx, emitterId))
            return &fx;
    return nullptr;
}

int emitterEditFrame(const Hub& director) {
    return director.playback().playing || director.playback().inPlayLoop
               ? director.playback().displayedFrame
               : director.playback().playhead;
}

int findFxKeyframeOwningParticle(const Hub& director, int emitterId, int frame) {
    const auto& keys = director.propKeyframes.sceneFxKeys;
    for (auto it = keys.upper_bound(frame); it != keys.begin();) {
        --it;
        for (const SceneFx& fx : it->second)
            if (isEmitterEntry(fx, emitterId))
                return it->first;
    }
    return -1;
}
