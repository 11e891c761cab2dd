#pragma once

#include "model/GradientData.h"

#include <QColor>
#include <QString>

// Built-in defaults for new scenes and the settings keys that override them.
QColor fallbackCanvasColor();
// The built-in canvas background: a solid paint of fallbackCanvasColor.
GradientData fallbackCanvasBackground();
int defaultInterpolationPreset();
QString defaultCanvasGradientKey();
QString defaultCanvasColorKey();
QString defaultInterpolationKey();

// The BackgroundGradient fragment of the fallback canvas background (one
// stop of fallbackCanvasColor, linear at 90 degrees).
QString fallbackCanvasBackgroundXml();

class MainWindow;

// Tween type of the first key of a new scene.
int defaultNewSceneTweenType();
// The user's default interpolation of new keys (0..16); the built-in preset
// without a window or a valid setting.
int readDefaultInterpolation(const MainWindow* window);
// The user's default canvas background; the built-in one without a window or
// a readable setting.
GradientData readDefaultCanvasBackground(const MainWindow* window);
