/*
 * Looks up colours that are linked to swatches. A link becomes a swatch through linkedSwatch(),
 * which searches the given palette or, for null, the one shared project palette; the two resolve
 * functions then read that swatch's paint or return the caller's fallback. Swatch pointers lead
 * into the palette's own list, so they hold only until that list changes.
 */
#include "color/ProjectPalette.h"

#include "color/ColorPalette.h"
#include "model/SwatchLink.h"

#include <QCoreApplication>

ColorPalette& projectPalette() {
    // Built on the first call, so the name keeps the translation in force then.
    static ColorPalette palette{QStringLiteral("project"),
                                QCoreApplication::translate("Director", "Project Colors"),
                                {},
                                false};
    return palette;
}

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
    return findSwatch(link.swatchId, palette ? *palette : projectPalette());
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
    paint.normalize();
    return paint;
}
