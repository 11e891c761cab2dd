#include "model/SwatchLink.h"

#include "color/ColorPalette.h"
#include "color/ProjectPalette.h"

const GradientData& SwatchLink::resolve(const GradientData& fallback,
                                        const ColorPalette* palette) const {
    const ColorSwatch* swatch = linkedSwatch(*this, palette);
    return swatch ? swatch->paint : fallback;
}
