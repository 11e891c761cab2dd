/*
 * Gives new scenes one opaque off-white, as colour and paint.
 */
#include "model/CanvasDefaults.h"

QColor fallbackCanvasColor() {
    return QColor(242, 242, 240, 255);
}

GradientData fallbackCanvasBackground() {
    return GradientData::fromColor(fallbackCanvasColor());
}
