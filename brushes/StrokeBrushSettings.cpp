/*
 * Turns a brush index with optional overrides into the values a stroke is drawn with. A static
 * table ties each setting to its set flag, its value field and its allowed range, and the generic
 * code reaches the record's fields through the member pointers in that table. Reading a value
 * takes the override if its flag is set, then the pack preset of the brush, then the per-brush
 * default. Equality, hashing and the comparison with the defaults walk the same table, so they
 * look at a value only while its flag is set.
 */
#include "brushes/StrokeBrushSettings.h"

#include "brushes/BrushCatalogue.h"
#include "brushes/BrushDefaults.h"
#include "geometry/HashCombine.h"

#include <bit>
#include <cmath>

namespace {

using S = StrokeBrushSettings;
using B = BrushSetting;

// Largest gap at which a double override still counts as equal to its fallback, so tiny rounding
// differences are not reported as changes.
constexpr double kDefaultTolerance = 1e-6;

// Last link of the fallback chain. Integer settings also come back as double, so one return type
// serves both kinds. Rotation has no per-brush default and is zero for every brush.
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
    // Reached only by a value that matches no case; the switch has no default label, so a compiler
    // can warn when an enumerator is left out.
    return 0.0;
}

// Each table row has either a double or an integer member pointer and null for the other. Code
// must ask here before it dereferences one, because using a null member pointer is undefined.
bool isIntegerSetting(const BrushSettingInfo& info) {
    return info.intValue != nullptr;
}

} // namespace

// The rows must stand in the order of the enum's values, since brushSettingInfo() uses the value
// as an index; a swapped row would read and write another setting's field. The last two numbers of
// a row are the limits that setStoredOverride() clamps to.
const std::array<BrushSettingInfo, kBrushSettingCount>& brushSettingInfos() {
    // Ranges cover the editor's sliders for every brush default.
    static const std::array<BrushSettingInfo, kBrushSettingCount> infos = {{
        {B::Spacing, "Spacing", "spacing", &S::hasSpacing, &S::spacing, nullptr, 0.01, 10.0},
        {B::AngleOffset, "AngleOffset", "angleOffset", &S::hasAngleOffset, &S::angleOffset, nullptr,
         -360.0, 360.0},
        {B::SizeMultiplier, "SizeMultiplier", "sizeMultiplier", &S::hasSizeMultiplier,
         &S::sizeMultiplier, nullptr, 0.05, 20.0},
        {B::TileScale, "TileScale", "tileScale", &S::hasTileScale, &S::tileScale, nullptr, 16.0,
         512.0},
        {B::Rotation, "Rotation", "rotation", &S::hasRotation, &S::rotation, nullptr, -360.0,
         360.0},
        {B::ScatterAmount, "ScatterAmount", "scatterAmount", &S::hasScatterAmount,
         &S::scatterAmount, nullptr, 0.0, 5.0},
        {B::AngleJitter, "AngleJitter", "angleJitter", &S::hasAngleJitter, &S::angleJitter, nullptr,
         0.0, 360.0},
        {B::ScaleJitter, "ScaleJitter", "scaleJitter", &S::hasScaleJitter, &S::scaleJitter, nullptr,
         0.0, 3.0},
        {B::CountPerStep, "CountPerStep", "countPerStep", &S::hasCountPerStep, nullptr,
         &S::countPerStep, 1.0, 12.0},
        {B::OrientationMode, "OrientationMode", "orientationMode", &S::hasOrientationMode, nullptr,
         &S::orientationMode, 0.0, 2.0},
        {B::HueJitter, "HueJitter", "hueJitter", &S::hasHueJitter, &S::hueJitter, nullptr, 0.0,
         540.0},
        {B::LightnessJitter, "LightnessJitter", "lightnessJitter", &S::hasLightnessJitter,
         &S::lightnessJitter, nullptr, 0.0, 300.0},
        {B::SaturationJitter, "SaturationJitter", "saturationJitter", &S::hasSaturationJitter,
         &S::saturationJitter, nullptr, 0.0, 300.0},
        {B::AlphaJitter, "AlphaJitter", "alphaJitter", &S::hasAlphaJitter, &S::alphaJitter, nullptr,
         0.0, 3.0},
        {B::AspectRatio, "AspectRatio", "aspectRatio", &S::hasAspectRatio, &S::aspectRatio, nullptr,
         0.05, 4.0},
        {B::EndFade, "EndFade", "endFade", &S::hasEndFade, &S::endFade, nullptr, 0.0, 0.5},
        {B::WidthJitterAmount, "WidthJitterAmount", "widthJitterAmount", &S::hasWidthJitterAmount,
         &S::widthJitterAmount, nullptr, 0.0, 0.35},
        {B::WidthJitterSpacing, "WidthJitterSpacing", "widthJitterSpacing",
         &S::hasWidthJitterSpacing, &S::widthJitterSpacing, nullptr, 2.0, 48.0},
    }};
    return infos;
}

// A direct index without a bounds check, so the setting must be a real enumerator with a row in
// the table.
const BrushSettingInfo& brushSettingInfo(BrushSetting setting) {
    return brushSettingInfos()[std::size_t(setting)];
}

// Leaves every override unset, so all effective values come from the preset or the defaults of
// this brush.
StrokeBrushSettings::StrokeBrushSettings(int index)
    : brushIndex(index) {}

bool StrokeBrushSettings::isSet(BrushSetting setting) const {
    return this->*brushSettingInfo(setting).isSet;
}

// Ignores the set flag, so callers check isSet() first; an unset setting yields whatever its field
// holds. Widening a 32-bit integer to double is exact.
double StrokeBrushSettings::storedValue(BrushSetting setting) const {
    const BrushSettingInfo& info = brushSettingInfo(setting);
    return isIntegerSetting(info) ? double(this->*info.intValue) : this->*info.doubleValue;
}

// Stores the value without a range check. An integer setting drops the fraction, so 2.7 becomes 2,
// and the value must be finite and fit 32 bits for that conversion to be defined. Use
// setStoredOverride() for values that may break this.
void StrokeBrushSettings::setOverride(BrushSetting setting, double value) {
    const BrushSettingInfo& info = brushSettingInfo(setting);
    this->*info.isSet = true;
    if (isIntegerSetting(info))
        this->*info.intValue = std::int32_t(value);
    else
        this->*info.doubleValue = value;
}

// Returns whether an override is now set. Finite values are pulled into the table's range: a
// spacing of 25 is stored as 10, and a count per step of 0 as 1.
bool StrokeBrushSettings::setStoredOverride(BrushSetting setting, double value) {
    // This test has to come before the clamp, because std::clamp would pass a NaN through. A value
    // that is not finite also drops an override set earlier, so the setting goes back to its
    // fallback.
    if (!std::isfinite(value)) {
        const BrushSettingInfo& info = brushSettingInfo(setting);
        this->*info.isSet = false;
        if (isIntegerSetting(info))
            this->*info.intValue = 0;
        else
            this->*info.doubleValue = 0.0;
        return false;
    }
    const BrushSettingInfo& info = brushSettingInfo(setting);
    // The clamp runs before the integer conversion, so that conversion stays within the row's
    // limits: a count per step of 3.9 is in range and then becomes 3.
    setOverride(setting, std::clamp(value, info.minValue, info.maxValue));
    return true;
}

// An override that merely equals the default still differs from an unset one, because the flags
// are compared before the values.
bool StrokeBrushSettings::operator==(const StrokeBrushSettings& o) const {
    if (brushIndex != o.brushIndex)
        return false;
    for (const BrushSettingInfo& info : brushSettingInfos()) {
        const bool set = this->*info.isSet;
        if (set != o.*info.isSet)
            return false;
        if (!set)
            continue;
        // Plain floating-point comparison: a NaN value is never equal.
        const bool same = isIntegerSetting(info) ? this->*info.intValue == o.*info.intValue
                                                 : this->*info.doubleValue == o.*info.doubleValue;
        if (!same)
            return false;
    }
    return true;
}

bool StrokeBrushSettings::hasOverrides() const {
    for (const BrushSettingInfo& info : brushSettingInfos())
        if (this->*info.isSet)
            return true;
    return false;
}

// Takes a brush index instead of using the record's own, so a caller can ask what another brush
// would give. A preset that leaves this setting unset falls through to the per-brush default; one
// with only a spacing, for example, still gets rotation 0.
double StrokeBrushSettings::fallbackValue(BrushSetting setting, int index) {
    StrokeBrushSettings preset;
    if (findPackBrushPreset(index, preset) && preset.isSet(setting))
        return preset.storedValue(setting);
    return perBrushDefault(setting, index);
}

// The value is not clamped here, so an override written by setOverride() or straight into the
// field comes out as it was stored.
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

// An integer override survives the trip through double unchanged; a fallback with a fraction would
// be cut towards zero.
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

// Starts from the brush index, so a record without overrides hashes to the index itself. Set
// values are added in table order, which makes the row order part of the result.
std::uint64_t StrokeBrushSettings::cacheHash() const {
    auto seed = std::uint64_t(std::int64_t(brushIndex));
    for (const BrushSettingInfo& info : brushSettingInfos()) {
        if (!(this->*info.isSet))
            continue;
        // Doubles enter by their bit pattern, because a numeric conversion would drop the fraction
        // and make 0.25 and 0.75 both 0.
        const std::uint64_t v = isIntegerSetting(info)
                                    ? std::uint64_t(std::int64_t(this->*info.intValue))
                                    : std::bit_cast<std::uint64_t>(this->*info.doubleValue);
        HashCombine::add(seed, v);
    }
    return seed;
}

// Maps the texture's pixels to the wanted tile size: a tile scale of 128 on a 256 pixel texture
// gives a factor of 0.5. The scale is the same on both axes, so its order with the rotation does
// not change the result. The pixel size must not be zero.
QTransform StrokeBrushSettings::tileBrushTransform() const {
    const double scale = effectiveTileScale() / brushTextureTileSizePx(brushIndex);
    QTransform transform;
    transform.rotate(effectiveRotation());
    transform.scale(scale, scale);
    return transform;
}

// Compares with the fallback of the given index, which need not be this record's brush. An unset
// override never differs. Integers must match exactly; doubles may be off by the tolerance, so
// 0.3000005 against 0.3 is no difference, but 0.30001 is.
bool StrokeBrushSettings::overrideDiffers(BrushSetting setting, int index) const {
    if (!isSet(setting))
        return false;
    const double fallback = fallbackValue(setting, index);
    const BrushSettingInfo& info = brushSettingInfo(setting);
    if (isIntegerSetting(info))
        return double(this->*info.intValue) != fallback;
    // A NaN override differs from everything.
    return !(std::abs(this->*info.doubleValue - fallback) <= kDefaultTolerance);
}

// Unlike hasOverrides(), this ignores overrides that repeat what the brush would give anyway.
bool StrokeBrushSettings::differsFromDefaults(int index) const {
    for (const BrushSettingInfo& info : brushSettingInfos())
        if (overrideDiffers(info.setting, index))
            return true;
    return false;
}
