#include "model/DrawingStroke.h"

DrawingStroke::DrawingStroke()
    : fillGradient(GradientData::fromColor(QColor(0, 0, 0))) {}
