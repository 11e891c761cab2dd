// What the brush settings record gives for an unset override: the pack
// preset of its brush, else the per-brush default.
#include "brushes/StrokeBrushSettingsFallbacks.h"

#include "model/StrokeBrushSettings.h"

#include "brushes/BrushCatalogue.h"
#include "brushes/BrushDefaults.h"
#include "geometry/LivelyInk.h"

#include <cmath>

namespace {

using B = BrushSetting;

// Absolute, not relative: the same gap applies to a spacing near 0.1 and to an angle near 300.
constexpr double kDefaultTolerance = 1e-6;

// Answers from the brush index alone and knows nothing of presets or overrides, so fallbackValue()
// must try the preset first. Whole-number settings are returned as double like the rest.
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
        // The same for every brush; only a preset or an override can turn the tile.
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

// The local record starts with nothing set, and it is read only after the lookup succeeds and the
// preset has this setting. A preset therefore replaces defaults one setting at a time, not as a
// whole.
double fallbackValue(BrushSetting setting, int index) {
    StrokeBrushSettings preset;
    if (findPackBrushPreset(index, preset) && preset.isSet(setting))
        return preset.storedValue(setting);
    return perBrushDefault(setting, index);
}

// The one place where an override wins over the fallback; the named getters below all go through
// it. With a spacing override of 0.5 the result is 0.5 whatever the preset says, and once the flag
// is cleared the preset or default shows again.
double effectiveValue(const StrokeBrushSettings& brush, BrushSetting setting) {
    if (brush.isSet(setting))
        return brush.storedValue(setting);
    return fallbackValue(setting, brush.brushIndex);
}

double effectiveSpacing(const StrokeBrushSettings& brush) {
    return effectiveValue(brush, B::Spacing);
}

double effectiveAngleOffset(const StrokeBrushSettings& brush) {
    return effectiveValue(brush, B::AngleOffset);
}

double effectiveSizeMultiplier(const StrokeBrushSettings& brush) {
    return effectiveValue(brush, B::SizeMultiplier);
}

double effectiveTileScale(const StrokeBrushSettings& brush) {
    return effectiveValue(brush, B::TileScale);
}

double effectiveRotation(const StrokeBrushSettings& brush) {
    return effectiveValue(brush, B::Rotation);
}

double effectiveScatterAmount(const StrokeBrushSettings& brush) {
    return effectiveValue(brush, B::ScatterAmount);
}

double effectiveAngleJitter(const StrokeBrushSettings& brush) {
    return effectiveValue(brush, B::AngleJitter);
}

double effectiveScaleJitter(const StrokeBrushSettings& brush) {
    return effectiveValue(brush, B::ScaleJitter);
}

// The shared lookup works in double, so the result is cast back; the cast cuts towards zero and
// does not round.
std::int32_t effectiveCountPerStep(const StrokeBrushSettings& brush) {
    return std::int32_t(effectiveValue(brush, B::CountPerStep));
}

std::int32_t effectiveOrientationMode(const StrokeBrushSettings& brush) {
    return std::int32_t(effectiveValue(brush, B::OrientationMode));
}

double effectiveHueJitter(const StrokeBrushSettings& brush) {
    return effectiveValue(brush, B::HueJitter);
}

double effectiveLightnessJitter(const StrokeBrushSettings& brush) {
    return effectiveValue(brush, B::LightnessJitter);
}

double effectiveSaturationJitter(const StrokeBrushSettings& brush) {
    return effectiveValue(brush, B::SaturationJitter);
}

double effectiveAlphaJitter(const StrokeBrushSettings& brush) {
    return effectiveValue(brush, B::AlphaJitter);
}

double effectiveAspectRatio(const StrokeBrushSettings& brush) {
    return effectiveValue(brush, B::AspectRatio);
}

double effectiveEndFade(const StrokeBrushSettings& brush) {
    return effectiveValue(brush, B::EndFade);
}

double effectiveWidthJitterAmount(const StrokeBrushSettings& brush) {
    return effectiveValue(brush, B::WidthJitterAmount);
}

double effectiveWidthJitterSpacing(const StrokeBrushSettings& brush) {
    return effectiveValue(brush, B::WidthJitterSpacing);
}

// QTransform applies the operation added last to a point first, so the texture is scaled and then
// rotated, by an angle in degrees.
QTransform tileBrushTransform(const StrokeBrushSettings& brush) {
    // Ratio of the wanted tile size to the texture's size in pixels: 64 over 256 shrinks the tile
    // to a quarter, and a divisor of zero would leave no usable transform.
    const double scale = effectiveTileScale(brush) / brushTextureTileSizePx(brush.brushIndex);
    QTransform transform;
    transform.rotate(effectiveRotation(brush));
    transform.scale(scale, scale);
    return transform;
}

// Tells whether an override would change anything on the brush with the given index. An unset one
// returns early, so its leftover field value is never compared.
bool overrideDiffers(const StrokeBrushSettings& brush, BrushSetting setting, int index) {
    if (!brush.isSet(setting))
        return false;
    const double fallback = fallbackValue(setting, index);
    const BrushSettingInfo& info = brushSettingInfo(setting);
    // Must be asked before either member pointer is used, since a row has only one that is not
    // null. Whole numbers need no tolerance.
    if (info.isInteger())
        return double(brush.*info.intValue) != fallback;
    // A NaN override differs from everything.
    return !(std::abs(brush.*info.doubleValue - fallback) <= kDefaultTolerance);
}

// Stops at the first difference. Passing an index other than the record's own measures the
// overrides against that other brush; the two indexes themselves are not compared.
bool differsFromDefaults(const StrokeBrushSettings& brush, int index) {
    for (const BrushSettingInfo& info : brushSettingInfos())
        if (overrideDiffers(brush, info.setting, index))
            return true;
    return false;
}

// Measures the record against its own brush, so a record without overrides always gives false.
bool differsFromDefaults(const StrokeBrushSettings& brush) {
    return differsFromDefaults(brush, brush.brushIndex);
}
