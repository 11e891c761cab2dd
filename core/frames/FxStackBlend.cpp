/*
 * Blends figure effects between two keys. blendFxStacks settles the ends and the empty stacks,
 * then leaves the rest to mixPairedFx, which copies a, pairs that copy with b by kind and mixes
 * each pair in place. Under EffectStack rules a pair goes through blendFx, which also switches the
 * enabled flag; under KeyedFigure rules it goes straight to mixFxParameters, so enabled stays as
 * in a. mixFxParameters selects the fields of one effect kind and hands each to a small helper for
 * its sort of value. No state is kept between calls.
 */
#include "core/frames/FxStackBlend.h"

#include "core/frames/FxPairing.h"
#include "core/frames/Interpolation.h"
#include "model/GradientData.h"

#include <initializer_list>

namespace {

// A flag switches once the blend is past the middle.
bool blendFlag(bool a, bool b, double t) {
    // When a and b differ, t = 0.5 gives false whichever way the flag goes, since 0.5 is not above
    // 0.5. The choices in mixFxParameters already take b's value at that point.
    return (1.0 - t) * (a ? 1.0 : 0.0) + t * (b ? 1.0 : 0.0) > 0.5;
}

} // namespace

void mixFxParameters(FigureFx& r, const FigureFx& a, const FigureFx& b, double t, FxMix rules) {
    const bool stack = rules == FxMix::EffectStack;
    using Number = double FigureFx::*;
    // Fields are named by pointers to members, so a numeric parameter moves only if it is listed
    // under its kind in the switch; one left out keeps the value r came with.
    const auto mix = [&](std::initializer_list<Number> fields) {
        for (const Number field : fields)
            r.*field = lerp(a.*field, b.*field, t);
    };
    const auto paint = [&](QColor FigureFx::*color, GradientData FigureFx::*gradient) {
        // The colour has to be mixed before the gradient, because a keyed figure's gradient is
        // built from the new r colour.
        r.*color = lerpColor(a.*color, b.*color, t);
        r.*gradient =
            stack ? lerpGradient(a.*gradient, b.*gradient, t) : GradientData::fromColor(r.*color);
    };
    // Degrees: a stack takes the shorter way; a keyed figure folds the turn
    // once (and some results once more).
    const auto turn = [&](Number field, bool foldResult) {
        const double x = a.*field;
        const double y = b.*field;
        // The two rules part once the angles lie more than a turn and a half apart: from 0 to 800
        // a stack folds the difference to 80 and stands at 40 halfway, while a single fold leaves
        // 440 and gives 220.
        if (stack) {
            r.*field = lerpAngleShortest(x, y, t);
            return;
        }
        const double v = x + t * foldDegreesOnce(y - x);
        // From 350 to 10 the turn is 20, so halfway v is 360; with foldResult it becomes 0,
        // without it 360 is stored.
        r.*field = foldResult ? foldDegreesOnce(v) : v;
    };
    const auto flag = [&](bool FigureFx::*field) { r.*field = blendFlag(a.*field, b.*field, t); };
    // Choices switch to b's past the middle.
    const auto choose = [&](auto field) { r.*field = t >= 0.5 ? b.*field : a.*field; };
    const auto colour = [&](QColor FigureFx::*field) {
        r.*field = lerpColor(a.*field, b.*field, t);
    };
    // Only a's kind is looked at, so b must be of the same kind or unrelated fields would be read.
    // Fields of other kinds are left as they are in r.
    switch (a.kind) {
    case FigureFx::Blur:
        mix({&FigureFx::blurRadius, &FigureFx::blurCenterX, &FigureFx::blurCenterY});
        turn(&FigureFx::blurAngle, false);
        flag(&FigureFx::blurZoom);
        flag(&FigureFx::blurSpin);
        flag(&FigureFx::blurDirectional);
        break;
    case FigureFx::Glow:
        mix({&FigureFx::glowBlurRadius, &FigureFx::glowStrength});
        paint(&FigureFx::glowColor, &FigureFx::glowGradient);
        break;
    case FigureFx::Outline:
        mix({&FigureFx::outlineWidth});
        paint(&FigureFx::outlineColor, &FigureFx::outlineGradient);
        choose(&FigureFx::outlinePosition);
        break;
    case FigureFx::DropShadow:
        mix({&FigureFx::dropXOffset, &FigureFx::dropYOffset, &FigureFx::dropBlurRadius,
             &FigureFx::dropSpread});
        paint(&FigureFx::dropColor, &FigureFx::dropGradient);
        choose(&FigureFx::dropInner);
        break;
    case FigureFx::Colorize:
        mix({&FigureFx::colorizeStrength});
        paint(&FigureFx::colorizeColor, &FigureFx::colorizeGradient);
        break;
    case FigureFx::DirectionalBlur:
        mix({&FigureFx::motionBlurLength});
        turn(&FigureFx::motionBlurAngle, true);
        break;
    case FigureFx::LightHighlight:
        mix({&FigureFx::lightPosX, &FigureFx::lightPosY, &FigureFx::lightHeight,
             &FigureFx::lightIntensity, &FigureFx::ambientStrength, &FigureFx::specularStrength,
             &FigureFx::lightBevelRadius, &FigureFx::lightCoverage,
             &FigureFx::lightColorInfluence});
        colour(&FigureFx::lightColor);
        break;
    case FigureFx::ChromaKey:
        mix({&FigureFx::chromaKeyTolerance, &FigureFx::chromaKeySoftness});
        colour(&FigureFx::chromaKeyColor);
        break;
    case FigureFx::TurbulentDisplace:
        mix({&FigureFx::turbAmount, &FigureFx::turbSize, &FigureFx::turbOffsetX,
             &FigureFx::turbOffsetY, &FigureFx::turbSpeedX, &FigureFx::turbSpeedY,
             &FigureFx::turbComplexity, &FigureFx::turbEvolution, &FigureFx::turbEvolutionSpeed});
        break;
    case FigureFx::Pixelate:
        mix({&FigureFx::pixelateSize});
        break;
    case FigureFx::Bloom:
        mix({&FigureFx::bloomRadius, &FigureFx::bloomStrength, &FigureFx::bloomThreshold});
        paint(&FigureFx::bloomColor, &FigureFx::bloomGradient);
        choose(&FigureFx::bloomLimitOverflow);
        break;
    case FigureFx::Energy:
        mix({&FigureFx::auraColorVariance, &FigureFx::auraIntensity, &FigureFx::auraEnergy,
             &FigureFx::auraSpread, &FigureFx::auraLength, &FigureFx::auraOrigin});
        // A point is not a double member, so mix cannot take it and its coordinates are mixed one
        // by one. The point glides even though auraTargetSet switches in one step.
        r.auraTarget = QPointF(lerp(a.auraTarget.x(), b.auraTarget.x(), t),
                               lerp(a.auraTarget.y(), b.auraTarget.y(), t));
        paint(&FigureFx::auraColor, &FigureFx::auraGradient);
        paint(&FigureFx::auraLightningColor, &FigureFx::auraLightningGradient);
        // This angle ignores the rules: lerpAngle folds the difference once and wraps the result
        // to 0 or more and below 360 for stacks and keyed figures alike. waveAngle does the same.
        r.auraAngle = lerpAngle(a.auraAngle, b.auraAngle, t);
        choose(&FigureFx::auraTargetSet);
        break;
    case FigureFx::Wave:
        mix({&FigureFx::waveHeight, &FigureFx::waveWidth, &FigureFx::wavePhase,
             &FigureFx::waveSpeed});
        r.waveAngle = lerpAngle(a.waveAngle, b.waveAngle, t);
        break;
    default:
        break;
    }
}

FigureFx blendFx(const FigureFx& a, const FigureFx& b, double t) {
    FigureFx r = a;
    if (a.kind != b.kind)
        return r;
    r.enabled = blendFlag(a.enabled, b.enabled, t);
    mixFxParameters(r, a, b, t, FxMix::EffectStack);
    return r;
}

std::vector<FigureFx> mixPairedFx(const std::vector<FigureFx>& a, const std::vector<FigureFx>& b,
                                  double t, FxMix rules) {
    // Starting from a copy of a fixes the count and order of the result. With blur, glow, blur in
    // a and one blur in b, only the first blur is mixed; effects that only b holds do not appear.
    std::vector<FigureFx> result = a;
    mixPairedByKind(result, b, [t, rules](FigureFx& fx, const FigureFx& partner) {
        if (rules == FxMix::EffectStack) {
            fx = blendFx(fx, partner, t);
        } else {
            // fx is written in place, so its start values are copied first and stay constant
            // during the mix.
            const FigureFx from = fx;
            mixFxParameters(fx, from, partner, t, rules);
        }
    });
    return result;
}

std::vector<FigureFx> blendFxStacks(const std::vector<FigureFx>& a, const std::vector<FigureFx>& b,
                                    double t) {
    // The ends return a whole stack, so b's unpaired effects and b's order appear only once t
    // reaches 1.
    if (t <= 0.0)
        return a;
    if (t >= 1.0)
        return b;
    // With one side empty there is nothing to pair, so the other stack shows unmixed at every t
    // strictly between 0 and 1.
    if (a.empty() || b.empty())
        return a.empty() ? b : a;
    return mixPairedFx(a, b, t, FxMix::EffectStack);
}
