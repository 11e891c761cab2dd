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
