#include "core/frames/SceneState.h"

#include "core/Hub.h"
#include "core/PhysicsServices.h"
#include "core/ProjectPalette.h"
#include "core/SoundServices.h"
#include "core/frames/FrameService.h"
#include "core/frames/FxClipResolve.h"
#include "core/frames/FxPairing.h"
#include "core/frames/Interpolation.h"
#include "core/frames/SceneKeyService.h"
#include "settings/SceneDefaults.h"

#include <algorithm>
#include <iterator>
#include <set>

namespace {

bool isEmitter(const SceneFx& fx) {
    return fx.kind == SceneFx::Particles || fx.kind == SceneFx::Light;
}

// A strength that counts as 0 on a side whose effect is off.
double strengthOf(const SceneFx& fx, double SceneFx::*field) {
    return fx.enabled ? fx.*field : 0.0;
}

void interpolateSceneFx(SceneFx& e, const SceneFx& m, double p) {
    const SceneFx from = e;
    const auto mix = [&](double SceneFx::*field) { e.*field = lerp(from.*field, m.*field, p); };
    const auto strength = [&](double SceneFx::*field) {
        e.*field = lerp(strengthOf(from, field), strengthOf(m, field), p);
        e.enabled = e.*field > 0.001;
    };
    switch (from.kind) {
    case SceneFx::Grain:
        strength(&SceneFx::grainStrength);
        break;
    case SceneFx::Noise:
        for (auto field : {&SceneFx::noiseSize, &SceneFx::noiseColor, &SceneFx::noiseEvolution,
                           &SceneFx::noiseEvolutionSpeed})
            mix(field);
        strength(&SceneFx::noiseStrength);
        break;
    case SceneFx::Pixelate:
        e.pixelSize = lerp(from.enabled ? from.pixelSize : 1.0, m.enabled ? m.pixelSize : 1.0, p);
        e.pixelateHardAlpha = from.enabled && from.pixelateHardAlpha;
        e.enabled = e.pixelSize > 1.001 || e.pixelateHardAlpha;
        break;
    case SceneFx::Crt:
        for (auto field : {&SceneFx::crtScanlines, &SceneFx::crtLineSpacing, &SceneFx::crtCurvature,
                           &SceneFx::crtRgbFringe, &SceneFx::crtPhase})
            mix(field);
        e.crtLineColor = QColor::fromRgbF(
            float(lerp(from.crtLineColor.redF(), m.crtLineColor.redF(), p)),
            float(lerp(from.crtLineColor.greenF(), m.crtLineColor.greenF(), p)),
            float(lerp(from.crtLineColor.blueF(), m.crtLineColor.blueF(), p)), 1.0f);
        strength(&SceneFx::crtStrength);
        break;
    case SceneFx::ChromaticAberration:
        strength(&SceneFx::chromaAmount);
        break;
    case SceneFx::Vhs:
        for (auto field :
             {&SceneFx::vhsTracking, &SceneFx::vhsBand, &SceneFx::vhsStagger, &SceneFx::vhsChroma,
              &SceneFx::vhsNoise, &SceneFx::vhsDropouts, &SceneFx::vhsFade, &SceneFx::vhsSpeed})
            mix(field);
        strength(&SceneFx::vhsStrength);
        break;
    case SceneFx::ColorAdjust:
        for (auto field :
             {&SceneFx::colorExposure, &SceneFx::colorBrightness, &SceneFx::colorContrast,
              &SceneFx::colorGamma, &SceneFx::colorShadows, &SceneFx::colorHighlights,
              &SceneFx::colorTemperature, &SceneFx::colorTint, &SceneFx::colorSaturation,
              &SceneFx::colorVibrance, &SceneFx::colorFade, &SceneFx::colorSplit})
            mix(field);
        e.colorHue =
            foldDegreesOnce(from.colorHue + foldDegreesOnce(m.colorHue - from.colorHue) * p);
        strength(&SceneFx::colorStrength);
        break;
    default:
        break; // Invert, Particles and Light hold
    }
}

} // namespace

ResolvedSceneState::ResolvedSceneState()
    : background(fallbackCanvasBackground()) {}

std::vector<SceneFx> interpolateSceneFxStack(const std::vector<SceneFx>& from,
                                             const std::vector<SceneFx>& to, int span, int offset,
                                             int stepAmount) {
    std::vector<SceneFx> result = from;
    mixPairedByKind(result, to, [&](SceneFx& fx, const SceneFx& partner) {
        if (fx.kind == SceneFx::Invert || isEmitter(fx))
            return;
        interpolateSceneFx(fx, partner, tweenProgress(span, offset, fx.tweenType, stepAmount));
    });
    return result;
}

std::vector<SceneFx> collectEmitterEffects(const std::map<int, std::vector<SceneFx>>& keys) {
    std::vector<SceneFx> emitters;
    std::set<int> ids;
    for (const auto& [frame, stack] : keys) {
        for (const SceneFx& fx : stack) {
            if (isEmitter(fx) && ids.insert(fx.particleEmitterId).second)
                emitters.push_back(fx);
        }
    }
    return emitters;
}

ResolvedSceneState SceneKeyService::getResolvedSceneState(int frame) const {
    ResolvedSceneState state;
    const PropKeyframes& keys = m_hub.propKeyframes;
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
        if (from.tweenType != 0 && background != keys.backgroundKeys.end()) {
            const BackgroundKey& to = background->second;
            const GradientData paintB = resolveLinkedPaint(to.link, to.paint, &projectPalette());
            const double p =
                m_hub.frames().getTweenProgress(background->first - key->first, frame - key->first,
                                                from.tweenType, stepAt(key->first));
            state.background = lerpGradient(paintA, paintB, p);
            state.background.setColor(lerpColor(paintA.firstColor(), paintB.firstColor(), p));
        } else {
            state.background = paintA;
        }
        state.backgroundId = from.backgroundId;
        state.backgroundFlag = from.flag;
    }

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
    int lastEmitter = -1;
    for (std::size_t i = 0; i < state.fxStack.size(); ++i) {
        if (isEmitter(state.fxStack[i])) {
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
    for (SceneFx& fx : state.fxStack) {
        if (isEmitter(fx))
            fx.active = fx.isEmitterActiveAt(frame);
    }
    applySceneFxClipsInPlace(state.fxStack, keys.sceneFxClips, frame);
    wind();
    return state;
}
