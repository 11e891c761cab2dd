// The scene's resolved state at a frame: its background, camera, sound,
// effect stack and wind, from the scene's keys.
#include "core/frames/SceneKeyService.h"

#include "core/Hub.h"
#include "core/PhysicsServices.h"
#include "core/ProjectPalette.h"
#include "core/SoundServices.h"
#include "core/frames/FrameService.h"
#include "core/frames/FxClipResolve.h"
#include "core/frames/Interpolation.h"
#include "core/frames/SceneState.h"

#include <iterator>
#include <set>

// Each track is read from its own ordered key map: upper_bound finds the first key after the
// frame, so the entry before it is the key in force, and a key on the frame itself already counts.
// If upper_bound returns begin, no key has started yet and the state's defaults stay. There are
// three exits, and wind is resolved on each of them.
ResolvedSceneState SceneKeyService::getResolvedSceneState(int frame) const {
    ResolvedSceneState state;
    const PropKeyframes& keys = m_hub.propKeyframes;
    // The step amount is read from the current layer's key at the scene key's frame, not from the
    // scene key, with 1 as the fallback.
    const auto stepAt = [this](int key) {
        const Frame* layerKey = keyAt(m_hub.layers, m_hub.currentLayer, key);
        return layerKey ? layerKey->tweenStepAmount : 1;
    };
    const auto wind = [&] {
        const WindState blowing = physicsServices().resolveWindAt(frame);
        state.windAngle = blowing.angle;
        state.windStrength = blowing.strength;
        state.windTurbulence = blowing.turbulence;
        state.windKeyHere = keys.hasWindKey(frame);
    };
    if (keys.isEmpty()) {
        state.background = m_hub.defaultCanvasBackground();
        wind();
        return state;
    }

    const auto background = keys.backgroundKeys.upper_bound(frame);
    if (background != keys.backgroundKeys.begin()) {
        const auto key = std::prev(background);
        const BackgroundKey& from = key->second;
        const GradientData paintA = resolveLinkedPaint(from.link, from.paint, &projectPalette());
        // A blend needs a tween type on the earlier key and a later key to move to; otherwise the
        // earlier paint holds.
        if (from.tweenType != 0 && background != keys.backgroundKeys.end()) {
            const BackgroundKey& to = background->second;
            const GradientData paintB = resolveLinkedPaint(to.link, to.paint, &projectPalette());
            // Span and offset count from the key in force: with keys at 10 and 30, frame 15 gives
            // span 20 and offset 5.
            const double p =
                m_hub.frames().getTweenProgress(background->first - key->first, frame - key->first,
                                                from.tweenType, stepAt(key->first));
            state.background = lerpGradient(paintA, paintB, p);
            // This must follow the assignment above, which replaces the whole paint and would
            // discard the colour.
            state.background.setColor(lerpColor(paintA.firstColor(), paintB.firstColor(), p));
        } else {
            state.background = paintA;
        }
        state.backgroundId = from.backgroundId;
        state.backgroundFlag = from.flag;
    }

    // The camera is not blended here: the key's values hold, and its tween type is passed on with
    // them.
    const auto camera = keys.cameraKeys.upper_bound(frame);
    if (camera != keys.cameraKeys.begin()) {
        const CameraKey& key = std::prev(camera)->second;
        state.hasCamera = true;
        state.cameraOffset = QPointF(key.offsetX, key.offsetY);
        state.cameraScale = key.scale;
        state.cameraRotation = key.rotation;
        state.cameraTweenType = key.tweenType;
    }

    const std::vector<int> sounding = soundServices().soundClipsAtFrame(frame);
    if (!sounding.empty()) {
        if (const SoundClip* clip = soundServices().soundClipById(sounding.front())) {
            state.soundFile = clip->soundFile;
            state.soundVolume = clip->volume;
        }
    }

    // With effect clips present, only the emitters are taken from the keyed stacks; other keyed
    // effects do not enter the result.
    if (hasSceneFxClips(keys.sceneFxClips)) {
        state.fxStack =
            mergeSceneFxClips(keys.sceneFxClips, collectEmitterEffects(keys.sceneFxKeys), frame);
        state.hasFx = !state.fxStack.empty();
        wind();
        return state;
    }

    const auto fxNext = keys.sceneFxKeys.upper_bound(frame);
    if (fxNext != keys.sceneFxKeys.begin()) {
        const auto key = std::prev(fxNext);
        state.fxStack =
            fxNext == keys.sceneFxKeys.end()
                ? key->second
                : interpolateSceneFxStack(key->second, fxNext->second, fxNext->first - key->first,
                                          frame - key->first, stepAt(key->first));
        state.hasFx = true;
    }
    // Emitters keyed anywhere run in the stack, each at its own frames.
    std::set<int> present;
    // Starting at -1 makes the insertion index 0 when the stack has no emitter. For grain,
    // emitter, noise it ends at 1, so missing emitters go in at index 2, before the noise.
    int lastEmitter = -1;
    for (std::size_t i = 0; i < state.fxStack.size(); ++i) {
        if (isEmitterFx(state.fxStack[i])) {
            present.insert(state.fxStack[i].particleEmitterId);
            lastEmitter = int(i);
        }
    }
    std::vector<SceneFx> missing;
    for (const SceneFx& fx : collectEmitterEffects(keys.sceneFxKeys)) {
        if (!present.contains(fx.particleEmitterId))
            missing.push_back(fx);
    }
    if (!missing.empty()) {
        state.fxStack.insert(state.fxStack.begin() + (lastEmitter + 1), missing.begin(),
                             missing.end());
        state.hasFx = true;
    }
    // This runs after the insertion so that the added emitters also get their active flag for this
    // frame.
    for (SceneFx& fx : state.fxStack) {
        if (isEmitterFx(fx))
            fx.active = fx.isEmitterActiveAt(frame);
    }
    applySceneFxClipsInPlace(state.fxStack, keys.sceneFxClips, frame);
    wind();
    return state;
}
