/*
 * Drives the reading, writing, comparing and hashing of brush overrides from one static table.
 * Each row ties a setting to its flag and its value through member pointers, so the operations
 * hold no code for single settings. Adding a setting therefore takes an enum entry, a larger
 * count, the two fields and a row in the matching position. Values from files enter through
 * setStoredOverride, which checks them and then hands them to setOverride, which writes without
 * checking.
 */
#include "model/StrokeBrushSettings.h"

#include "model/HashCombine.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {
using S = StrokeBrushSettings;
using B = BrushSetting;
} // namespace

// A row's position must equal its enum value, because lookup indexes the array by that value. Each
// row fills exactly one of the two value pointers, and that choice decides whether the setting is
// handled as an integer or a double.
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

const BrushSettingInfo& brushSettingInfo(BrushSetting setting) {
    // The index is not checked, so the setting must be a real enumerator; a number cast from
    // elsewhere needs its own range test first.
    return brushSettingInfos()[std::size_t(setting)];
}

StrokeBrushSettings::StrokeBrushSettings(int index)
    : brushIndex(index) {}

bool StrokeBrushSettings::isSet(BrushSetting setting) const {
    return this->*brushSettingInfo(setting).isSet;
}

double StrokeBrushSettings::storedValue(BrushSetting setting) const {
    const BrushSettingInfo& info = brushSettingInfo(setting);
    return info.isInteger() ? double(this->*info.intValue) : this->*info.doubleValue;
}

void StrokeBrushSettings::setOverride(BrushSetting setting, double value) {
    const BrushSettingInfo& info = brushSettingInfo(setting);
    this->*info.isSet = true;
    // Integer settings lose their fraction by truncation: 3.9 for CountPerStep is stored as 3. The
    // value must fit in 32 bits, which direct callers have to ensure themselves.
    if (info.isInteger())
        this->*info.intValue = std::int32_t(value);
    else
        this->*info.doubleValue = value;
}

bool StrokeBrushSettings::setStoredOverride(BrushSetting setting, double value) {
    // This test has to come before the clamp: NaN compares false with both bounds, so clamping
    // would not bring it into range, and an infinity would turn into an ordinary limit value.
    if (!std::isfinite(value)) {
        const BrushSettingInfo& info = brushSettingInfo(setting);
        this->*info.isSet = false;
        if (info.isInteger())
            this->*info.intValue = 0;
        else
            this->*info.doubleValue = 0.0;
        return false;
    }
    // True means that an override was set, not that the value was kept: a TileScale of 4 is stored
    // as 16 and a CountPerStep of 1000 as 12.
    const BrushSettingInfo& info = brushSettingInfo(setting);
    setOverride(setting, std::clamp(value, info.minValue, info.maxValue));
    return true;
}

bool StrokeBrushSettings::operator==(const StrokeBrushSettings& o) const {
    if (brushIndex != o.brushIndex)
        return false;
    for (const BrushSettingInfo& info : brushSettingInfos()) {
        const bool set = this->*info.isSet;
        if (set != o.*info.isSet)
            return false;
        // Both flags are clear at this point, so leftover values from an earlier override must not
        // make the two records differ.
        if (!set)
            continue;
        // Plain floating-point comparison: a NaN value is never equal.
        const bool same = info.isInteger() ? this->*info.intValue == o.*info.intValue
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

std::uint64_t StrokeBrushSettings::cacheHash() const {
    // Going through a signed 64-bit integer gives a negative index a defined, sign-extended
    // pattern: -1 becomes 64 one bits.
    auto seed = std::uint64_t(std::int64_t(brushIndex));
    for (const BrushSettingInfo& info : brushSettingInfos()) {
        if (!(this->*info.isSet))
            continue;
        // Doubles contribute their exact bits, not a rounded number, so even a change in the last
        // bit alters what is mixed in.
        const std::uint64_t v = info.isInteger()
                                    ? std::uint64_t(std::int64_t(this->*info.intValue))
                                    : std::bit_cast<std::uint64_t>(this->*info.doubleValue);
        HashCombine::add(seed, v);
    }
    return seed;
}
