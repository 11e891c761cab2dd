/*
 * Moves the effect stack of one scene key toward that of the next, and gathers the emitters found
 * across the keys. The blend starts from a copy of the earlier stack, pairs its effects with those
 * of the later one, and gives each pair a progress from its own tween type. A switch on the effect
 * kind then decides which fields mix and how the on/off state follows from the result. Emitters
 * are left out of the blend; they are collected separately, one per id, for the resolved scene
 * state to merge in.
 */
#include "core/frames/SceneState.h"

#include "core/frames/FxClipResolve.h"
#include "core/frames/FxPairing.h"
#include "core/frames/Interpolation.h"
#include "settings/SceneDefaults.h"

#include <algorithm>
#include <set>

namespace {

// A strength that counts as 0 on a side whose effect is off.
double strengthOf(const SceneFx& fx, double SceneFx::*field) {
    return fx.enabled ? fx.*field : 0.0;
}

// On entry e is the earlier key's effect, so a field that no case touches holds its earlier value.
// The copy is needed because e is overwritten while the start values are still being read.
void interpolateSceneFx(SceneFx& e, const SceneFx& m, double p) {
    const SceneFx from = e;
    const auto mix = [&](double SceneFx::*field) { e.*field = lerp(from.*field, m.*field, p); };
    // The on/off state follows the blended strength, so an effect can fade in or out. From an off
    // side with 0.8 stored to an on side with 0.6, p = 0.5 gives 0.3 and the effect is on.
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
        // An off side counts as pixel size 1 rather than 0. From off to size 9 at p = 0.25 the
        // size is 3.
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
        // The hue difference is folded before it is scaled by p, and the sum is folded again, so
        // the blend follows the folded difference and not the raw one.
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
        // These are kept exactly as the earlier key has them.
        if (fx.kind == SceneFx::Invert || isEmitterFx(fx))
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
            // The kind test comes first, so the id of an effect that is not an emitter never
            // claims a place in the set. The map runs in frame order: an emitter keyed at 10 and
            // 30 is returned as it stands at 10.
            if (isEmitterFx(fx) && ids.insert(fx.particleEmitterId).second)
                emitters.push_back(fx);
        }
    }
    return emitters;
}
