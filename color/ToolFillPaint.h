#pragma once

class Polyfill;
struct DrawingStroke;
struct FillPaintData;
struct SwatchLink;

// A tool's fill paint on an existing fill, linked to the tool's swatch while
// that link is in force, unlinked otherwise.
void applyToolFillPaintToStroke(DrawingStroke& stroke, const FillPaintData& fill,
                                const SwatchLink& link);
void applyToolFillPaintToPolyfill(Polyfill& polyfill, const FillPaintData& fill,
                                  const SwatchLink& link);
