#include "core/frames/FxStackBlend.h"

#include "core/frames/Interpolation.h"
#include "model/GradientData.h"

#include <map>

namespace {

// A flag switches once the blend is past the middle.
bool blendFlag(bool a, bool b, double t) {
    return (1.0 - t) * (a ? 1.0 : 0.0) + t * (b ? 1.0 : 0.0) > 0.5;
}

// Degrees the shorter way, not wrapped.
double shorterWay(double a, double b, double t) {
    double d = b - a;
    while (d > 180.0)
        d -= 360.0;
    while (d < -180.0)
        d += 360.0;
    return a + t * d;
}

double foldOnce(double d) {
    if (d > 180.0)
        d -= 360.0;
    if (d < -180.0)
        d += 360.0;
    return d;
}

} // namespace

void mixFxParameters(FigureFx& r, const FigureFx& a, const FigureFx& b, double t, FxMix rules) {
    const bool stack = rules == FxMix::EffectStack;
    const auto mix = [t](double& field, double x, double y) { field = lerp(x, y, t); };
    const auto paint = [t, stack](QColor& color, GradientData& gradient, const QColor& ca,
                                  const QColor& cb, const GradientData& ga,
                                  const GradientData& gb) {
        color = lerpColor(ca, cb, t);
        gradient = stack ? lerpGradient(ga, gb, t) : GradientData::fromColor(color);
    };
    // Degrees: a stack takes the shorter way; a keyed figure folds the turn
    // once (and some results once more).
    const auto turn = [t, stack](double x, double y, bool foldResult) {
        if (stack)
            return shorterWay(x, y, t);
        const double v = x + t * foldOnce(y - x);
        return foldResult ? foldOnce(v) : v;
    };
    const bool nearB = t >= 0.5;
    switch (a.kind) {
    case FigureFx::Blur:
        mix(r.blurRadius, a.blurRadius, b.blurRadius);
        mix(r.blurCenterX, a.blurCenterX, b.blurCenterX);
        mix(r.blurCenterY, a.blurCenterY, b.blurCenterY);
        r.blurAngle = turn(a.blurAngle, b.blurAngle, false);
        r.blurZoom = blendFlag(a.blurZoom, b.blurZoom, t);
        r.blurSpin = blendFlag(a.blurSpin, b.blurSpin, t);
        r.blurDirectional = blendFlag(a.blurDirectional, b.blurDirectional, t);
        break;
    case FigureFx::Glow:
        mix(r.glowBlurRadius, a.glowBlurRadius, b.glowBlurRadius);
        mix(r.glowStrength, a.glowStrength, b.glowStrength);
        paint(r.glowColor, r.glowGradient, a.glowColor, b.glowColor, a.glowGradient,
              b.glowGradient);
        break;
    case FigureFx::Outline:
        mix(r.outlineWidth, a.outlineWidth, b.outlineWidth);
        paint(r.outlineColor, r.outlineGradient, a.outlineColor, b.outlineColor,
              a.outlineGradient, b.outlineGradient);
        r.outlinePosition = nearB ? b.outlinePosition : a.outlinePosition;
        break;
    case FigureFx::DropShadow:
        mix(r.dropXOffset, a.dropXOffset, b.dropXOffset);
        mix(r.dropYOffset, a.dropYOffset, b.dropYOffset);
        mix(r.dropBlurRadius, a.dropBlurRadius, b.dropBlurRadius);
        mix(r.dropSpread, a.dropSpread, b.dropSpread);
        paint(r.dropColor, r.dropGradient, a.dropColor, b.dropColor, a.dropGradient,
              b.dropGradient);
        r.dropInner = nearB ? b.dropInner : a.dropInner;
        break;
    case FigureFx::Colorize:
        mix(r.colorizeStrength, a.colorizeStrength, b.colorizeStrength);
        paint(r.colorizeColor, r.colorizeGradient, a.colorizeColor, b.colorizeColor,
              a.colorizeGradient, b.colorizeGradient);
        break;
    case FigureFx::DirectionalBlur:
        mix(r.motionBlurLength, a.motionBlurLength, b.motionBlurLength);
        r.motionBlurAngle = turn(a.motionBlurAngle, b.motionBlurAngle, true);
        break;
    case FigureFx::LightHighlight:
        mix(r.lightPosX, a.lightPosX, b.lightPosX);
        mix(r.lightPosY, a.lightPosY, b.lightPosY);
        mix(r.lightHeight, a.lightHeight, b.lightHeight);
        mix(r.lightIntensity, a.lightIntensity, b.lightIntensity);
        mix(r.ambientStrength, a.ambientStrength, b.ambientStrength);
        mix(r.specularStrength, a.specularStrength, b.specularStrength);
        mix(r.lightBevelRadius, a.lightBevelRadius, b.lightBevelRadius);
        mix(r.lightCoverage, a.lightCoverage, b.lightCoverage);
        mix(r.lightColorInfluence, a.lightColorInfluence, b.lightColorInfluence);
        r.lightColor = lerpColor(a.lightColor, b.lightColor, t);
        break;
    case FigureFx::ChromaKey:
        mix(r.chromaKeyTolerance, a.chromaKeyTolerance, b.chromaKeyTolerance);
        mix(r.chromaKeySoftness, a.chromaKeySoftness, b.chromaKeySoftness);
        r.chromaKeyColor = lerpColor(a.chromaKeyColor, b.chromaKeyColor, t);
        break;
    case FigureFx::TurbulentDisplace:
        mix(r.turbAmount, a.turbAmount, b.turbAmount);
        mix(r.turbSize, a.turbSize, b.turbSize);
        mix(r.turbOffsetX, a.turbOffsetX, b.turbOffsetX);
        mix(r.turbOffsetY, a.turbOffsetY, b.turbOffsetY);
        mix(r.turbSpeedX, a.turbSpeedX, b.turbSpeedX);
        mix(r.turbSpeedY, a.turbSpeedY, b.turbSpeedY);
        mix(r.turbComplexity, a.turbComplexity, b.turbComplexity);
        mix(r.turbEvolution, a.turbEvolution, b.turbEvolution);
        mix(r.turbEvolutionSpeed, a.turbEvolutionSpeed, b.turbEvolutionSpeed);
        break;
    case FigureFx::Pixelate:
        mix(r.pixelateSize, a.pixelateSize, b.pixelateSize);
        break;
    case FigureFx::Bloom:
        mix(r.bloomRadius, a.bloomRadius, b.bloomRadius);
        mix(r.bloomStrength, a.bloomStrength, b.bloomStrength);
        mix(r.bloomThreshold, a.bloomThreshold, b.bloomThreshold);
        paint(r.bloomColor, r.bloomGradient, a.bloomColor, b.bloomColor, a.bloomGradient,
              b.bloomGradient);
        r.bloomLimitOverflow = nearB ? b.bloomLimitOverflow : a.bloomLimitOverflow;
        break;
    case FigureFx::Energy:
        mix(r.auraColorVariance, a.auraColorVariance, b.auraColorVariance);
        mix(r.auraIntensity, a.auraIntensity, b.auraIntensity);
        mix(r.auraEnergy, a.auraEnergy, b.auraEnergy);
        mix(r.auraSpread, a.auraSpread, b.auraSpread);
        mix(r.auraLength, a.auraLength, b.auraLength);
        mix(r.auraOrigin, a.auraOrigin, b.auraOrigin);
        r.auraTarget = QPointF(lerp(a.auraTarget.x(), b.auraTarget.x(), t),
                               lerp(a.auraTarget.y(), b.auraTarget.y(), t));
        paint(r.auraColor, r.auraGradient, a.auraColor, b.auraColor, a.auraGradient,
              b.auraGradient);
        paint(r.auraLightningColor, r.auraLightningGradient, a.auraLightningColor,
              b.auraLightningColor, a.auraLightningGradient, b.auraLightningGradient);
        r.auraAngle = lerpAngle(a.auraAngle, b.auraAngle, t);
        r.auraTargetSet = nearB ? b.auraTargetSet : a.auraTargetSet;
        break;
    case FigureFx::Wave:
        mix(r.waveHeight, a.waveHeight, b.waveHeight);
        mix(r.waveWidth, a.waveWidth, b.waveWidth);
        mix(r.wavePhase, a.wavePhase, b.wavePhase);
        mix(r.waveSpeed, a.waveSpeed, b.waveSpeed);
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
    std::map<int, std::vector<std::size_t>> partnersByKind;
    for (std::size_t i = 0; i < b.size(); ++i)
        partnersByKind[b[i].kind].push_back(i);
    std::map<int, std::size_t> seen;
    std::vector<FigureFx> result = a;
    for (FigureFx& fx : result) {
        const std::size_t occurrence = seen[fx.kind]++;
        const auto& partners = partnersByKind[fx.kind];
        if (occurrence >= partners.size())
            continue;
        const FigureFx& partner = b[partners[occurrence]];
        if (rules == FxMix::EffectStack) {
            fx = blendFx(fx, partner, t);
        } else {
            const FigureFx from = fx;
            mixFxParameters(fx, from, partner, t, rules);
        }
    }
    return result;
}

std::vector<FigureFx> blendFxStacks(const std::vector<FigureFx>& a,
                                    const std::vector<FigureFx>& b, double t) {
    if (t <= 0.0)
        return a;
    if (t >= 1.0)
        return b;
    if (a.empty() || b.empty())
        return a.empty() ? b : a;
    return mixPairedFx(a, b, t, FxMix::EffectStack);
}
