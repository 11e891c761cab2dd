#pragma once

#include "model/CanvasDefaults.h"
#include "model/GradientData.h"

#include <QColor>
#include <QString>

class SettingsStore;

// Built-in defaults for new scenes and the settings keys that override them.
int defaultInterpolationPreset();
QString defaultCanvasGradientKey();
QString defaultCanvasColorKey();
QString defaultInterpolationKey();

// The BackgroundGradient fragment of the fallback canvas background (one
// stop of fallbackCanvasColor, linear at 90 degrees).
QString fallbackCanvasBackgroundXml();

// Tween type of the first key of a new scene.
int defaultNewSceneTweenType();
// The user's default interpolation of new keys (0..16); the built-in preset
// without a settings store or a valid setting.
int readDefaultInterpolation(const SettingsStore* settings);
// The user's default canvas background; the built-in one without a settings
// store or a readable setting.
GradientData readDefaultCanvasBackground(const SettingsStore* settings);
