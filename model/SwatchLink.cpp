/*
 * Picks the paint by reference: the swatch found by linkedSwatch, or the caller's fallback when
 * that is null.
 */
#include "model/SwatchLink.h"

#include "model/ColorPalette.h"

const GradientData& SwatchLink::resolve(const GradientData& fallback,
                                        const ColorPalette* palette) const {
    const ColorSwatch* swatch = linkedSwatch(*this, palette);
    return swatch ? swatch->paint : fallback;
}
