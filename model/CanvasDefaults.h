#pragma once

#include "model/GradientData.h"

#include <QColor>

// The built-in canvas colour of a new scene.
QColor fallbackCanvasColor();
// The built-in canvas background: a solid paint of fallbackCanvasColor.
GradientData fallbackCanvasBackground();
