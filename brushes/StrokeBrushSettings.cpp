#include "brushes/StrokeBrushSettings.h"

StrokeBrushSettings::StrokeBrushSettings(int index)
    : brushIndex(index)
{
}

namespace {
template <typename T>
bool sameOverride(bool hasA, T a, bool hasB, T b)
{
    return hasA == hasB && (!hasA || a == b);
}
} // namespace

bool StrokeBrushSettings::operator==(const StrokeBrushSettings& o) const
{
    return brushIndex == o.brushIndex
           && sameOverride(hasSpacing, spacing, o.hasSpacing, o.spacing)
           && sameOverride(hasAngleOffset, angleOffset, o.hasAngleOffset, o.angleOffset)
           && sameOverride(hasSizeMultiplier, sizeMultiplier, o.hasSizeMultiplier,
                           o.sizeMultiplier)
           && sameOverride(hasTileScale, tileScale, o.hasTileScale, o.tileScale)
           && sameOverride(hasRotation, rotation, o.hasRotation, o.rotation)
           && sameOverride(hasScatterAmount, scatterAmount, o.hasScatterAmount, o.scatterAmount)
           && sameOverride(hasAngleJitter, angleJitter, o.hasAngleJitter, o.angleJitter)
           && sameOverride(hasScaleJitter, scaleJitter, o.hasScaleJitter, o.scaleJitter)
           && sameOverride(hasCountPerStep, countPerStep, o.hasCountPerStep, o.countPerStep)
           && sameOverride(hasOrientationMode, orientationMode, o.hasOrientationMode,
                           o.orientationMode)
           && sameOverride(hasHueJitter, hueJitter, o.hasHueJitter, o.hueJitter)
           && sameOverride(hasLightnessJitter, lightnessJitter, o.hasLightnessJitter,
                           o.lightnessJitter)
           && sameOverride(hasSaturationJitter, saturationJitter, o.hasSaturationJitter,
                           o.saturationJitter)
           && sameOverride(hasAlphaJitter, alphaJitter, o.hasAlphaJitter, o.alphaJitter)
           && sameOverride(hasAspectRatio, aspectRatio, o.hasAspectRatio, o.aspectRatio)
           && sameOverride(hasEndFade, endFade, o.hasEndFade, o.endFade)
           && sameOverride(hasWidthJitterAmount, widthJitterAmount, o.hasWidthJitterAmount,
                           o.widthJitterAmount)
           && sameOverride(hasWidthJitterSpacing, widthJitterSpacing, o.hasWidthJitterSpacing,
                           o.widthJitterSpacing);
}

bool StrokeBrushSettings::hasOverrides() const
{
    return hasSpacing || hasAngleOffset || hasSizeMultiplier || hasTileScale || hasRotation
           || hasScatterAmount || hasAngleJitter || hasScaleJitter || hasCountPerStep
           || hasOrientationMode || hasHueJitter || hasLightnessJitter || hasSaturationJitter
           || hasAlphaJitter || hasAspectRatio || hasEndFade || hasWidthJitterAmount
           || hasWidthJitterSpacing;
}
