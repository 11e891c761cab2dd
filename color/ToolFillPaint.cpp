/*
 * Puts a tool's fill paint on strokes and polyfills, and tells beforehand whether doing so would
 * change anything. The checks run the apply functions on a copy and compare it with the original,
 * so a change to what is applied is also seen by the checks. A stroke also takes the texture and
 * paint mode, a polyfill just the paint.
 */
#include "color/ToolFillPaint.h"

#include "model/DrawingStroke.h"
#include "model/Figure.h"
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

bool toolFillPaintChangesStroke(const DrawingStroke& stroke, const Figure& figure,
                                const FillPaintData& fill, const SwatchLink& link) {
    DrawingStroke painted = stroke;
    applyToolFillPaintToStroke(painted, fill, link);
    // The link counts on its own: the same look following another swatch is still a change.
    return !(painted.fillLink == stroke.fillLink) ||
           !(painted.effectiveFillPaint(figure) == stroke.effectiveFillPaint(figure));
}

bool toolFillPaintChangesPolyfill(const Polyfill& polyfill, const FillPaintData& fill,
                                  const SwatchLink& link) {
    Polyfill painted(polyfill);
    applyToolFillPaintToPolyfill(painted, fill, link);
    return !(painted.fillLink == polyfill.fillLink) ||
           !(painted.effectiveGradient() == polyfill.effectiveGradient());
}
