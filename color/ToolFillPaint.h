#pragma once

class Figure;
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

// Whether the tool's fill paint would change how the fill looks or the swatch
// it follows; a fill that already shows the paint needs no edit.
bool toolFillPaintChangesStroke(const DrawingStroke& stroke, const Figure& figure,
                                const FillPaintData& fill, const SwatchLink& link);
bool toolFillPaintChangesPolyfill(const Polyfill& polyfill, const FillPaintData& fill,
                                  const SwatchLink& link);
