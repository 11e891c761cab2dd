#include "model/FillPaintData.h"

#include <QColor>

FillPaintData::FillPaintData()
    : paint(GradientData::fromColor(QColor(0, 0, 0))) {}

void FillPaintData::normalizeMode() {
    if (paintMode == Auto)
        paintMode = paint.isGradient() ? Gradient : FirstColor;
    if (paintMode == Gradient && !paint.isGradient())
        paintMode = FirstColor;
}
