/*
 * Answers the questions the rest of the model asks of a scene effect: what its kind is called,
 * whether two effects are equal, whether an emitter runs at a frame and whether an effect changes
 * the picture. One effect object has the parameters of all kinds side by side, and `kind` decides
 * which of them matter. The methods therefore switch on `kind` and ignore fields of unrelated
 * kinds. Names and default tweens come from a table indexed by `kind`. Particles and lights are
 * the special case: they are compared together and answer for their visibility by frame.
 */
#include "model/SceneFx.h"

#include <cmath>
#include <cstdint>

namespace {

// One row of the kind table: the name used for lookups in both directions and the tween type that
// goes with the kind by default.
struct KindInfo {
    const char* typeName;
    int defaultTweenType;
};

// Indexed directly by `kind`, so the rows must stay in the order of the kind values. The size is
// fixed by `KindCount`: if a kind is added without a row, this still compiles and the last row has
// a null name.
constexpr KindInfo kinds[SceneFx::KindCount] = {
    {"Invert", 0},      {"Grain", 1}, {"Noise", 1},
    {"Pixelate", 1},    {"Crt", 1},   {"ChromaticAberration", 1},
    {"Particles", 0},   {"Light", 0}, {"Vhs", 1},
    {"ColorAdjust", 1},
};

// Guards each index into the table, as `kind` is a plain int that can hold any number.
bool validKind(int kind) {
    return kind >= 0 && kind < SceneFx::KindCount;
}

// Particle and light entries compare on everything they carry: both kinds are
// edited through one panel and share the emitter keys.
bool sameGenerator(const SceneFx& a, const SceneFx& b) {
    // A new particle or light field has to be added to this chain; otherwise two effects that
    // differ in it alone compare equal and a change to it goes unnoticed by comparisons.
    return a.particleEmitterId == b.particleEmitterId &&
           a.particleStartFrame == b.particleStartFrame &&
           a.particleEndFrame == b.particleEndFrame && a.particleEmitRate == b.particleEmitRate &&
           a.particleBurstCount == b.particleBurstCount &&
           a.particleMaxCount == b.particleMaxCount && a.particlePosX == b.particlePosX &&
           a.particlePosY == b.particlePosY && a.particleAreaWidth == b.particleAreaWidth &&
           a.particleAreaHeight == b.particleAreaHeight &&
           a.particleSpeedMin == b.particleSpeedMin && a.particleSpeedMax == b.particleSpeedMax &&
           a.particleDirectionDeg == b.particleDirectionDeg &&
           a.particleSpreadDeg == b.particleSpreadDeg && a.particleLifeMin == b.particleLifeMin &&
           a.particleLifeMax == b.particleLifeMax && a.particleGravityX == b.particleGravityX &&
           a.particleGravityY == b.particleGravityY && a.particleWindX == b.particleWindX &&
           a.particleWindY == b.particleWindY && a.particleTurbulence == b.particleTurbulence &&
           a.particleTurbulenceScale == b.particleTurbulenceScale &&
           a.particleColor == b.particleColor &&
           a.particleColorGradient == b.particleColorGradient &&
           a.particleColorLink == b.particleColorLink && a.particleColorEnd == b.particleColorEnd &&
           a.particleColorEndGradient == b.particleColorEndGradient &&
           a.particleColorEndLink == b.particleColorEndLink && a.particleShape == b.particleShape &&
           a.particleRenderPlacement == b.particleRenderPlacement &&
           a.particleRenderLayer == b.particleRenderLayer &&
           a.particleStreakLength == b.particleStreakLength &&
           a.particleSizeStart == b.particleSizeStart && a.particleSizeEnd == b.particleSizeEnd &&
           a.particleSizeVariance == b.particleSizeVariance &&
           a.particleColorVariance == b.particleColorVariance &&
           a.particleOpacityStart == b.particleOpacityStart &&
           a.particleOpacityEnd == b.particleOpacityEnd &&
           a.particleIsPerpetual == b.particleIsPerpetual &&
           a.particlePerpetualDurationFrames == b.particlePerpetualDurationFrames &&
           a.particlePreWarmFrames == b.particlePreWarmFrames &&
           a.particleSpriteRef == b.particleSpriteRef &&
           a.particleFrameMode == b.particleFrameMode &&
           a.particleFlipbookFps == b.particleFlipbookFps && a.particleFrame == b.particleFrame &&
           a.particleTintMode == b.particleTintMode && a.particleBlendMode == b.particleBlendMode &&
           a.particleRotationDeg == b.particleRotationDeg &&
           a.particleRotationVariance == b.particleRotationVariance &&
           a.particleSpinMin == b.particleSpinMin && a.particleSpinMax == b.particleSpinMax &&
           a.particleAlignToVelocity == b.particleAlignToVelocity &&
           a.particleStretchByVelocity == b.particleStretchByVelocity &&
           a.particleDrag == b.particleDrag && a.particleSwayAmount == b.particleSwayAmount &&
           a.particleSwayFrequency == b.particleSwayFrequency &&
           a.particleDepthVariance == b.particleDepthVariance &&
           a.particleGroundEnabled == b.particleGroundEnabled &&
           a.particleGroundY == b.particleGroundY &&
           a.particleSplashCount == b.particleSplashCount &&
           a.particleSplashSize == b.particleSplashSize
           // Curves use QPointF's fuzzy equality; every other number is exact.
           && a.particleSizeCurve == b.particleSizeCurve &&
           a.particleOpacityCurve == b.particleOpacityCurve &&
           a.particleColorCurve == b.particleColorCurve &&
           a.particleStretchStart == b.particleStretchStart &&
           a.particleStretchEnd == b.particleStretchEnd &&
           a.particleStretchCurve == b.particleStretchCurve &&
           a.particleMergeEnabled == b.particleMergeEnabled &&
           a.particleMergeThreshold == b.particleMergeThreshold &&
           a.particleMergeSoftness == b.particleMergeSoftness &&
           a.particleOutlineWidth == b.particleOutlineWidth &&
           a.particleOutlineGradient == b.particleOutlineGradient &&
           a.particleOutlineLink == b.particleOutlineLink &&
           a.particleShadeAmount == b.particleShadeAmount &&
           a.particleShadeOffsetX == b.particleShadeOffsetX &&
           a.particleShadeOffsetY == b.particleShadeOffsetY && a.lightMode == b.lightMode &&
           a.lightStartX == b.lightStartX && a.lightStartY == b.lightStartY &&
           a.lightEndX == b.lightEndX && a.lightEndY == b.lightEndY &&
           a.lightDetail == b.lightDetail && a.lightJaggedness == b.lightJaggedness &&
           a.lightBranches == b.lightBranches && a.lightBranchLength == b.lightBranchLength &&
           a.lightRegenFrames == b.lightRegenFrames && a.lightStrikeFrames == b.lightStrikeFrames &&
           a.lightStrikeInterval == b.lightStrikeInterval && a.lightFlicker == b.lightFlicker &&
           a.lightArcCircle == b.lightArcCircle && a.lightArcRadius == b.lightArcRadius &&
           a.lightPulseRadius == b.lightPulseRadius && a.lightRingWidth == b.lightRingWidth &&
           a.lightPulsePeriod == b.lightPulsePeriod && a.lightOrbRadius == b.lightOrbRadius &&
           a.lightOrbPulse == b.lightOrbPulse && a.lightCoreWidth == b.lightCoreWidth &&
           a.lightGlowWidth == b.lightGlowWidth && a.lightIntensity == b.lightIntensity &&
           a.lightCoreGradient == b.lightCoreGradient && a.lightCoreLink == b.lightCoreLink &&
           a.lightGlowGradient == b.lightGlowGradient && a.lightGlowLink == b.lightGlowLink &&
           a.lightSparksEnabled == b.lightSparksEnabled && a.lightSparkCount == b.lightSparkCount &&
           a.lightSparkSpeed == b.lightSparkSpeed && a.lightSparkLife == b.lightSparkLife &&
           a.lightSparkSize == b.lightSparkSize && a.lightFlashEnabled == b.lightFlashEnabled &&
           a.lightFlashStrength == b.lightFlashStrength &&
           a.lightFlashFrames == b.lightFlashFrames && a.emitterMotion == b.emitterMotion &&
           a.emitterSize == b.emitterSize && a.emitterArea == b.emitterArea;
}

} // namespace

// An unknown kind gives an empty name, which `kindFromTypeName` turns into `Invert`, so such a
// kind does not survive the round trip.
QString SceneFx::typeName(int kind) {
    return validKind(kind) ? QString::fromLatin1(kinds[kind].typeName) : QString();
}

int SceneFx::kindFromTypeName(const QString& name) {
    // The comparison is exact and case-sensitive, and the table's own names are tried before the
    // alternative spellings below.
    for (int k = 0; k < KindCount; ++k) {
        if (name == QLatin1String(kinds[k].typeName))
            return k;
    }
    // These spellings differ from the table, so the loop misses them: "CRT" is not "Crt", yet both
    // must give the same kind.
    if (name == QLatin1String("CRT") || name == QLatin1String("CrtScanlines"))
        return Crt;
    if (name == QLatin1String("VHS"))
        return Vhs;
    if (name == QLatin1String("Color"))
        return ColorAdjust;
    // Any other text, such as "vhs" in lower case, ends up as `Invert`. A caller cannot tell this
    // from a real "Invert" by the result and has to check the name itself if that matters.
    return Invert;
}

int SceneFx::defaultTweenType(int kind) {
    return validKind(kind) ? kinds[kind].defaultTweenType : 0;
}

bool SceneFx::operator==(const SceneFx& o) const {
    // An effect with a kind outside the table equals nothing, not even itself. `active` is not
    // compared, so two effects that differ just in that flag are equal.
    if (kind != o.kind || enabled != o.enabled || tweenType != o.tweenType || !validKind(kind))
        return false;
    // Just the parameters of the shared kind count: two `Grain` effects with the same strength are
    // equal even if their `pixelSize` differs. Numbers are compared exactly, without a tolerance.
    switch (kind) {
    case Grain:
        return grainStrength == o.grainStrength;
    case Noise:
        return noiseStrength == o.noiseStrength && noiseSize == o.noiseSize &&
               noiseColor == o.noiseColor && noiseEvolution == o.noiseEvolution &&
               noiseEvolutionSpeed == o.noiseEvolutionSpeed;
    case Pixelate:
        return pixelSize == o.pixelSize && pixelateHardAlpha == o.pixelateHardAlpha;
    case Crt:
        return crtScanlines == o.crtScanlines && crtLineSpacing == o.crtLineSpacing &&
               crtCurvature == o.crtCurvature && crtRgbFringe == o.crtRgbFringe &&
               crtPhase == o.crtPhase && crtLineColor == o.crtLineColor &&
               crtStrength == o.crtStrength;
    case ChromaticAberration:
        return chromaAmount == o.chromaAmount;
    // Both kinds check the full set of fields, so two particle effects that differ only in
    // `lightArcRadius` are unequal.
    case Particles:
    case Light:
        return sameGenerator(*this, o);
    case Vhs:
        return vhsTracking == o.vhsTracking && vhsBand == o.vhsBand && vhsStagger == o.vhsStagger &&
               vhsChroma == o.vhsChroma && vhsNoise == o.vhsNoise && vhsDropouts == o.vhsDropouts &&
               vhsFade == o.vhsFade && vhsSpeed == o.vhsSpeed && vhsStrength == o.vhsStrength;
    case ColorAdjust:
        return colorExposure == o.colorExposure && colorBrightness == o.colorBrightness &&
               colorContrast == o.colorContrast && colorGamma == o.colorGamma &&
               colorShadows == o.colorShadows && colorHighlights == o.colorHighlights &&
               colorTemperature == o.colorTemperature && colorTint == o.colorTint &&
               colorHue == o.colorHue && colorSaturation == o.colorSaturation &&
               colorVibrance == o.colorVibrance && colorFade == o.colorFade &&
               colorSplit == o.colorSplit && colorStrength == o.colorStrength;
    default: // Invert has no parameters
        return true;
    }
}

// Looks at the timing alone; whether the effect is enabled, or is an emitter at all, is for the
// caller to check.
bool SceneFx::isEmitterActiveAt(int frame) const {
    const int start = particleStartFrame;
    const int end = particleEndFrame;
    if (frame < start)
        return false;
    // The end frame itself is still active: with start 10 and end 20, frame 20 passes and 21 does
    // not. An end before the start, such as -1, sets no limit.
    if (end >= start && end < frame)
        return false;
    // The duration is a second limit on top of the end frame, so whichever comes first stops the
    // emitter. A duration of 0 or less means no such limit.
    if (particleIsPerpetual && particlePerpetualDurationFrames > 0)
        return std::int64_t(frame) < std::int64_t(start) + particlePerpetualDurationFrames;
    return true;
}

// Each value is measured from 0, gamma included, so a gamma of 1 is an adjustment and not the
// neutral setting. The values are tested one by one and do not add up: all of them at 0.0004 are
// still neutral. `colorStrength` is left out, because `hasVisibleEffect` tests it separately.
bool SceneFx::isNeutralColorAdjust() const {
    for (double value : {colorExposure, colorBrightness, colorContrast, colorGamma, colorShadows,
                         colorHighlights, colorTemperature, colorTint, colorHue, colorSaturation,
                         colorVibrance, colorFade, colorSplit})
        if (std::abs(value) > 5e-4)
            return false;
    return true;
}

bool SceneFx::hasVisibleEffect() const {
    // Both flags must be set before any parameter is looked at.
    if (!enabled || !active)
        return false;
    switch (kind) {
    // The strengths are compared with a small threshold rather than 0, so a value that a tween has
    // brought almost to nothing counts as off.
    case Grain:
        return grainStrength > 0.001;
    case Noise:
        return noiseStrength > 0.001;
    case Pixelate:
        // A pixel size of 1 is the neutral value here, not 0. Hard alpha counts as an effect of
        // its own, even at size 1.
        return pixelSize > 1.001 || pixelateHardAlpha;
    case Crt:
        return crtStrength > 0.001;
    case ChromaticAberration:
        return chromaAmount > 0.001;
    // Emitters report false even while they run; ask `isEmitterActiveAt` about them, which needs a
    // frame that this method does not have.
    case Particles:
    case Light:
        return false;
    case Vhs:
        return vhsStrength > 0.001;
    case ColorAdjust:
        return colorStrength > 0.001 && !isNeutralColorAdjust();
    // `Invert` has no strength to test, so the two flags alone decide.
    default:
        return true;
    }
}

// Sets the plain colours and the gradients together, so that readers of either see the same
// colour. Earlier gradient stops are lost, and the two colour links stay as they are.
void SceneFx::setParticleColors(const QColor& start, const QColor& end) {
    particleColor = start;
    particleColorEnd = end;
    particleColorGradient = GradientData::fromColor(start);
    particleColorEndGradient = GradientData::fromColor(end);
}

// Derives the shape number from the reference, so both should be set through here to stay in step.
// A reference that is not one of the three names below is still stored as given, but gets shape 0.
void SceneFx::setParticleSprite(const QString& ref) {
    particleSpriteRef = ref;
    if (ref == QLatin1String("builtin:square"))
        particleShape = 1;
    else if (ref == QLatin1String("builtin:diamond"))
        particleShape = 2;
    else if (ref == QLatin1String("builtin:line"))
        particleShape = 3;
    else
        particleShape = 0;
}
