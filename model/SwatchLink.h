#pragma once

#include <QString>

struct ColorPalette;
class GradientData;

// Ties one colour or paint of a record to a swatch of the project palette. The
// record keeps its own value next to the link as the fallback.
struct SwatchLink {
    // Set only with a swatch id does the link take effect.
    bool inForce() const { return linked && !swatchId.isEmpty(); }

    void link(const QString& id) {
        linked = true;
        swatchId = id;
    }
    void unlink() {
        linked = false;
        swatchId.clear();
    }

    // The linked swatch's own paint while the palette (the default link
    // palette, the project's, when none is given) holds it, else the fallback itself. Do not keep the
    // reference across a change of the palette or the fallback.
    const GradientData& resolve(const GradientData& fallback,
                                const ColorPalette* palette = nullptr) const;

    friend bool operator==(const SwatchLink&, const SwatchLink&) = default;

    bool linked = false;
    QString swatchId;
};
