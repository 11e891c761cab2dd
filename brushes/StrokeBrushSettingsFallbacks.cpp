// What the brush settings record gives for an unset override: the pack
// preset of its brush, else the per-brush default.
#include "model/StrokeBrushSettings.h"

#include "brushes/BrushCatalogue.h"
#include "brushes/BrushDefaults.h"
#include "geometry/LivelyInk.h"

#include <cmath>

namespace {

using B = BrushSetting;

constexpr double kDefaultTolerance = 1e-6;

double perBrushDefault(BrushSetting setting, int brushIndex) {
    switch (setting) {
    case B::Spacing:
        return defaultSpacing(brushIndex);
    case B::AngleOffset:
        return defaultAngleOffset(brushIndex);
    case B::SizeMultiplier:
        return defaultSizeMultiplier(brushIndex);
    case B::TileScale:
        return brushTextureTileSize(brushIndex);
    case B::Rotation:
        return 0.0;
    case B::ScatterAmount:
        return defaultScatterAmount(brushIndex);
    case B::AngleJitter:
        return defaultAngleJitter(brushIndex);
    case B::ScaleJitter:
        return defaultScaleJitter(brushIndex);
    case B::CountPerStep:
        return defaultCountPerStep(brushIndex);
    case B::OrientationMode:
        return defaultOrientationMode(brushIndex);
    case B::HueJitter:
        return defaultHueJitter(brushIndex);
    case B::LightnessJitter:
        return defaultLightnessJitter(brushIndex);
    case B::SaturationJitter:
        return defaultSaturationJitter(brushIndex);
    case B::AlphaJitter:
        return defaultAlphaJitter(brushIndex);
    case B::AspectRatio:
        return defaultAspectRatio(brushIndex);
    case B::EndFade:
        return defaultEndFade(brushIndex);
    case B::WidthJitterAmount:
        return defaultWidthJitterAmount(brushIndex);
    case B::WidthJitterSpacing:
        return defaultWidthJitterSpacing(brushIndex);
    }
    return 0.0;
}

} // namespace

double StrokeBrushSettings::fallbackValue(BrushSetting setting, int index) {
    StrokeBrushSettings preset;
    if (findPackBrushPreset(index, preset) && preset.isSet(setting))
        return preset.storedValue(setting);
    return perBrushDefault(setting, index);
}

double StrokeBrushSettings::effectiveValue(BrushSetting setting) const {
    if (isSet(setting))
        return storedValue(setting);
    return fallbackValue(setting, brushIndex);
}

double StrokeBrushSettings::effectiveSpacing() const {
    return effectiveValue(B::Spacing);
}

double StrokeBrushSettings::effectiveAngleOffset() const {
    return effectiveValue(B::AngleOffset);
}

double StrokeBrushSettings::effectiveSizeMultiplier() const {
    return effectiveValue(B::SizeMultiplier);
}

double StrokeBrushSettings::effectiveTileScale() const {
    return effectiveValue(B::TileScale);
}

double StrokeBrushSettings::effectiveRotation() const {
    return effectiveValue(B::Rotation);
}

double StrokeBrushSettings::effectiveScatterAmount() const {
    return effectiveValue(B::ScatterAmount);
}

double StrokeBrushSettings::effectiveAngleJitter() const {
    return effectiveValue(B::AngleJitter);
}

double StrokeBrushSettings::effectiveScaleJitter() const {
    return effectiveValue(B::ScaleJitter);
}

std::int32_t StrokeBrushSettings::effectiveCountPerStep() const {
    return std::int32_t(effectiveValue(B::CountPerStep));
}

std::int32_t StrokeBrushSettings::effectiveOrientationMode() const {
    return std::int32_t(effectiveValue(B::OrientationMode));
}

double StrokeBrushSettings::effectiveHueJitter() const {
    return effectiveValue(B::HueJitter);
}

double StrokeBrushSettings::effectiveLightnessJitter() const {
    return effectiveValue(B::LightnessJitter);
}

double StrokeBrushSettings::effectiveSaturationJitter() const {
    return effectiveValue(B::SaturationJitter);
}

double StrokeBrushSettings::effectiveAlphaJitter() const {
    return effectiveValue(B::AlphaJitter);
}

double StrokeBrushSettings::effectiveAspectRatio() const {
    return effectiveValue(B::AspectRatio);
}

double StrokeBrushSettings::effectiveEndFade() const {
    return effectiveValue(B::EndFade);
}

double StrokeBrushSettings::effectiveWidthJitterAmount() const {
    return effectiveValue(B::WidthJitterAmount);
}

double StrokeBrushSettings::effectiveWidthJitterSpacing() const {
    return effectiveValue(B::WidthJitterSpacing);
}

QTransform StrokeBrushSettings::tileBrushTransform() const {
    const double scale = effectiveTileScale() / brushTextureTileSizePx(brushIndex);
    QTransform transform;
    transform.rotate(effectiveRotation());
    transform.scale(scale, scale);
    return transform;
}

bool StrokeBrushSettings::overrideDiffers(BrushSetting setting, int index) const {
    if (!isSet(setting))
        return false;
    const double fallback = fallbackValue(setting, index);
    const BrushSettingInfo& info = brushSettingInfo(setting);
    if (info.isInteger())
        return double(this->*info.intValue) != fallback;
    // A NaN override differs from everything.
    return !(std::abs(this->*info.doubleValue - fallback) <= kDefaultTolerance);
}

bool StrokeBrushSettings::differsFromDefaults(int index) const {
    for (const BrushSettingInfo& info : brushSettingInfos())
        if (overrideDiffers(info.setting, index))
            return true;
    return false;
}
