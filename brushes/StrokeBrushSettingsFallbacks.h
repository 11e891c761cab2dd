#pragma once

#include <QTransform>

#include <cstdint>

struct StrokeBrushSettings;
enum class BrushSetting;

// The value in force: the own override, else the preset a shipped pack
// registered for the brush index, else the per-brush default.
double effectiveSpacing(const StrokeBrushSettings& brush);
double effectiveAngleOffset(const StrokeBrushSettings& brush);
double effectiveSizeMultiplier(const StrokeBrushSettings& brush);
double effectiveTileScale(const StrokeBrushSettings& brush);
double effectiveRotation(const StrokeBrushSettings& brush);
double effectiveScatterAmount(const StrokeBrushSettings& brush);
double effectiveAngleJitter(const StrokeBrushSettings& brush);
double effectiveScaleJitter(const StrokeBrushSettings& brush);
std::int32_t effectiveCountPerStep(const StrokeBrushSettings& brush);
std::int32_t effectiveOrientationMode(const StrokeBrushSettings& brush);
double effectiveHueJitter(const StrokeBrushSettings& brush);
double effectiveLightnessJitter(const StrokeBrushSettings& brush);
double effectiveSaturationJitter(const StrokeBrushSettings& brush);
double effectiveAlphaJitter(const StrokeBrushSettings& brush);
double effectiveAspectRatio(const StrokeBrushSettings& brush);
double effectiveEndFade(const StrokeBrushSettings& brush);
double effectiveWidthJitterAmount(const StrokeBrushSettings& brush);
double effectiveWidthJitterSpacing(const StrokeBrushSettings& brush);
double effectiveValue(const StrokeBrushSettings& brush, BrushSetting setting);

// What an unset override of the setting gives for a brush index: the pack
// preset's value when it sets it, else the per-brush default.
double fallbackValue(BrushSetting setting, int brushIndex);

// Brush-space transform of the tiled texture brush: rotation, then a scale
// that makes one tile cover the effective tile scale in scene units.
QTransform tileBrushTransform(const StrokeBrushSettings& brush);

// True when a set override differs from what the brush index gives without
// it (doubles beyond 1e-6, integers when unequal). Dropping the overrides
// for which this is false never changes an effective value.
bool differsFromDefaults(const StrokeBrushSettings& brush, int brushIndex);
// The same test for one setting: false while the override is not set.
bool overrideDiffers(const StrokeBrushSettings& brush, BrushSetting setting, int brushIndex);
bool differsFromDefaults(const StrokeBrushSettings& brush);

