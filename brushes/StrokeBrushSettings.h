/*
 * Holds the overrides of one brush as plain pairs of a flag and a value, which the settings table
 * addresses through member pointers. Code that writes a field directly must set its flag too, or
 * the value has no effect.
 */
#pragma once

#include <cstdint>

// A brush index plus eighteen optional overrides. An override's value means
// nothing while its set flag is false: equality and hashing ignore it.
struct StrokeBrushSettings {
    StrokeBrushSettings() = default;
    // Explicit, so a bare integer never turns into a settings record by accident.
    explicit StrokeBrushSettings(int brushIndex);

    // Not reflexive when a set double is NaN: such a record is unequal even to itself.
    bool operator==(const StrokeBrushSettings& other) const;
    bool hasOverrides() const;

    int brushIndex = 0;

    // A factor of the dab size, not a distance.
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
    // 0 is fixed, 1 follows the stroke with jitter, 2 follows it without.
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
