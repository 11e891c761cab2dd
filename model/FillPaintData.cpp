/*
 * Settles a fill's paint mode and folds fills and gradients into integer hashes for use as cache
 * keys. The fill hash covers the mode and texture settings, then mixes in the gradient hash, which
 * rounds fractional values to scaled integers first.
 */
#include "model/FillPaintData.h"

#include "model/HashCombine.h"

#include <QColor>

#include <algorithm>
#include <cmath>

FillPaintData::FillPaintData()
    : paint(GradientData::fromColor(QColor(0, 0, 0))) {}

void FillPaintData::normalizeMode() {
    if (paintMode == Auto)
        paintMode = paint.isGradient() ? Gradient : FirstColor;
    // Catches a stored Gradient mode too: with a single stop, Gradient becomes FirstColor.
    if (paintMode == Gradient && !paint.isGradient())
        paintMode = FirstColor;
}

namespace {

std::int64_t nearest32(double value) {
    // NaN has no integer value, and clamping before rounding keeps llround within its range.
    if (std::isnan(value))
        return 0;
    return std::llround(std::clamp(value, -2147483648.0, 2147483647.0));
}

} // namespace

std::int64_t gradientPaintHash(const GradientData& paint) {
    // Unsigned arithmetic wraps where signed overflow would be undefined.
    std::uint64_t h = std::uint64_t(std::int64_t(paint.type));
    h = h * 131 + std::uint64_t(std::int64_t(paint.derivedDirection()));
    h = h * 131 + std::uint64_t(nearest32(GradientData::wrapAngle(paint.angle) * 1000.0));
    h = h * 131 + std::uint64_t(paint.stops.size());
    for (const GradientStop& stop : paint.stops) {
        // Positions count in millionths, so 0.3333333 enters as 333333. Closer positions share a
        // hash, so equal keys don't prove equal paints.
        h = h * 131 + std::uint64_t(nearest32(stop.position * 1000000.0));
        h = h * 131 + std::uint64_t(stop.color.rgba());
    }
    return std::int64_t(h);
}

std::uint64_t fillPaintCacheHash(const FillPaintData& fill) {
    const FillTextureSettings& t = fill.texture;
    std::uint64_t seed = std::uint64_t(std::int64_t(fill.paintMode));
    HashCombine::add(seed, int(t.textureId));
    for (double value : {t.scale, t.scaleX, t.scaleY, t.rotation})
        HashCombine::add(seed, value);
    HashCombine::add(seed, bool(t.tintWithFillColor));
    for (double value : {t.brightness, t.contrast, t.saturation, t.strength})
        HashCombine::add(seed, value);
    return seed ^ std::uint64_t(gradientPaintHash(fill.paint));
}
