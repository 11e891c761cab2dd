#pragma once

#include "model/FillTextureSettings.h"
#include "model/GradientData.h"

#include <cstdint>

// Everything a fill is drawn with.
struct FillPaintData {
    // Paint modes.
    enum Mode {
        FirstColor = 0,
        Gradient = 1,
        Auto = 2, // the gradient when the paint has more than one stop
    };

    FillPaintData();

    // Settles Auto into FirstColor or Gradient and drops Gradient for a paint
    // with fewer than two stops; other modes are kept.
    void normalizeMode();

    bool operator==(const FillPaintData& other) const = default;

    GradientData paint;
    int paintMode = FirstColor;
    FillTextureSettings texture;
};

// Equal fills give equal keys; computed on the fill as passed (not normalised).
std::uint64_t fillPaintCacheHash(const FillPaintData& fill);
std::int64_t gradientPaintHash(const GradientData& paint);
