#pragma once

#include <QColor>
#include <QTransform>

#include <array>
#include <cstdint>

// The eighteen overridable settings, in slot order: the order of the fields,
// of equality, of the cache hash and of every stored form.
enum class BrushSetting {
    Spacing,
    AngleOffset,
    SizeMultiplier,
    TileScale,
    Rotation,
    ScatterAmount,
    AngleJitter,
    ScaleJitter,
    CountPerStep,
    OrientationMode,
    HueJitter,
    LightnessJitter,
    SaturationJitter,
    AlphaJitter,
    AspectRatio,
    EndFade,
    WidthJitterAmount,
    WidthJitterSpacing,
};
constexpr int kBrushSettingCount = 18;

// A brush index plus eighteen optional overrides. An override's value means
// nothing while its set flag is false: equality and hashing ignore it. The
// record lives here; what an unset override gives comes from the brush
// defaults and packs, whose lookups are defined beside them in brushes/.
struct StrokeBrushSettings {
    StrokeBrushSettings() = default;
    explicit StrokeBrushSettings(int brushIndex);

    bool operator==(const StrokeBrushSettings& other) const;
    bool hasOverrides() const;

    // Render-cache key: the brush index combined with every set override.
    std::uint64_t cacheHash() const;

    bool isSet(BrushSetting setting) const;
    // The stored value (integers widened); meaningless while the flag is clear.
    double storedValue(BrushSetting setting) const;
    void setOverride(BrushSetting setting, double value);
    // Sets an override from a stored file: a value that is not finite clears
    // the override and gives false; others are clamped to the editor's range
    // (so a hostile count or scale cannot exhaust memory).
    bool setStoredOverride(BrushSetting setting, double value);

    int brushIndex = 0;

    bool hasSpacing = false;
    double spacing = 0.0;
    bool hasAngleOffset = false;
    double angleOffset = 0.0;
    bool hasSizeMultiplier = false;
    double sizeMultiplier = 0.0;
    bool hasTileScale = false;
    double tileScale = 0.0;
    bool hasRotation = false;
    double rotation = 0.0;
    bool hasScatterAmount = false;
    double scatterAmount = 0.0;
    bool hasAngleJitter = false;
    double angleJitter = 0.0;
    bool hasScaleJitter = false;
    double scaleJitter = 0.0;
    bool hasCountPerStep = false;
    std::int32_t countPerStep = 1;
    bool hasOrientationMode = false;
    std::int32_t orientationMode = 0;
    bool hasHueJitter = false;
    double hueJitter = 0.0;
    bool hasLightnessJitter = false;
    double lightnessJitter = 0.0;
    bool hasSaturationJitter = false;
    double saturationJitter = 0.0;
    bool hasAlphaJitter = false;
    double alphaJitter = 0.0;
    bool hasAspectRatio = false;
    double aspectRatio = 1.0;
    bool hasEndFade = false;
    double endFade = 0.0;
    bool hasWidthJitterAmount = false;
    double widthJitterAmount = 0.0;
    bool hasWidthJitterSpacing = false;
    double widthJitterSpacing = 0.0;
};

// How one setting is stored and bounded.
struct BrushSettingInfo {
    BrushSetting setting;
    const char* xmlName;
    const char* jsonKey;
    bool StrokeBrushSettings::*isSet;
    double StrokeBrushSettings::*doubleValue;    // null for the two integer settings
    std::int32_t StrokeBrushSettings::*intValue; // null for the double settings
    // Range accepted from files: everything the editor can produce for any brush.
    double minValue;
    double maxValue;

    bool isInteger() const { return intValue != nullptr; }
};

// The eighteen settings in slot order.
const std::array<BrushSettingInfo, kBrushSettingCount>& brushSettingInfos();
const BrushSettingInfo& brushSettingInfo(BrushSetting setting);
