/*
 * Resolves swatch links to colours and paints. Both resolve functions go through linkedSwatch,
 * which looks the id up in the given palette or else the registered one, and return the fallback
 * when it finds nothing.
 */
#include "model/ColorPalette.h"

#include "model/SwatchLink.h"

namespace {
// Not owned: a registered palette must stay alive until another, or null, is registered.
const ColorPalette* registeredPalette = nullptr;
}

const ColorPalette* defaultLinkPalette() {
    return registeredPalette;
}

void setDefaultLinkPalette(const ColorPalette* palette) {
    registeredPalette = palette;
}

// The result points into the palette and lasts until its swatches change.
const ColorSwatch* findSwatch(const QString& id, const ColorPalette& palette) {
    if (id.isEmpty())
        return nullptr;
    for (const ColorSwatch& swatch : palette.swatches) {
        if (swatch.id == id)
            return &swatch;
    }
    return nullptr;
}

const ColorSwatch* linkedSwatch(const SwatchLink& link, const ColorPalette* palette) {
    if (!link.inForce())
        return nullptr;
    if (!palette)
        palette = defaultLinkPalette();
    return palette ? findSwatch(link.swatchId, *palette) : nullptr;
}

QColor resolveLinkedColor(const SwatchLink& link, const QColor& fallback,
                          const ColorPalette* palette) {
    const ColorSwatch* swatch = linkedSwatch(link, palette);
    return swatch ? swatch->paint.firstColor() : fallback;
}

GradientData resolveLinkedPaint(const SwatchLink& link, const GradientData& fallback,
                                const ColorPalette* palette) {
    const ColorSwatch* swatch = linkedSwatch(link, palette);
    if (!swatch)
        return fallback;
    GradientData paint = swatch->paint;
    // Works on the copy, so the palette's paint stays as stored.
    paint.normalize();
    return paint;
}
