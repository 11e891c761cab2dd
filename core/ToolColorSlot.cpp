/*
 * Recolours a copy of a paint and returns it.
 */
#include "core/ToolColorSlot.h"

FillPaintData applyPickedColorToPaint(const QColor& picked, FillPaintData paint) {
    QColor color = picked;
    const QColor current = paint.paint.firstColor();
    // Without a valid first colour, the picked colour keeps its own alpha.
    if (current.isValid())
        color.setAlpha(current.alpha());
    paint.paint.setColor(color);
    return paint;
}
