#include "color/ToolFillPaint.h"

#include "model/DrawingStroke.h"
#include "model/FillPaintData.h"
#include "model/Polyfill.h"
#include "model/SwatchLink.h"

void applyToolFillPaintToStroke(DrawingStroke& stroke, const FillPaintData& fill,
                                const SwatchLink& link) {
    if (link.inForce())
        stroke.setLinkedFillGradient(link.swatchId, fill.paint);
    else
        stroke.setFillGradient(fill.paint);
    stroke.setFillTexture(fill.texture);
    stroke.setFillPaintMode(fill.paintMode);
}

void applyToolFillPaintToPolyfill(Polyfill& polyfill, const FillPaintData& fill,
                                  const SwatchLink& link) {
    if (link.inForce())
        polyfill.setLinkedFillGradient(link.swatchId, fill.paint);
    else
        polyfill.setGradient(fill.paint);
}
