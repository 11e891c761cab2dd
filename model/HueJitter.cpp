/*
 * Rotates the hue in integer HSV by an angle hashed from the seed, then converts back to the
 * input's colour spec.
 */
#include "model/HueJitter.h"

#include "model/ParticleHash.h"

#include <algorithm>
#include <cmath>

QColor jitterHue(const QColor& color, double amount, int seed) {
    // The negated test also catches a NaN amount.
    if (!(amount > 0.0) || !color.isValid())
        return color;
    int hue = 0;
    int saturation = 0;
    int value = 0;
    int alpha = 0;
    color.getHsv(&hue, &saturation, &value, &alpha);
    if (hue == -1)
        return color;
    const double r = mixHashUnit(static_cast<std::uint32_t>(seed));
    const int shift = static_cast<int>(std::round(std::min(amount, 1.0) * (2.0 * r - 1.0) * 180.0));
    // The remainder keeps its sign, so 360 is added: hue 10 with shift -30 gives -20, then 340.
    const int newHue = ((hue + shift) % 360 + 360) % 360;
    return QColor::fromHsv(newHue, saturation, value, alpha).convertTo(color.spec());
}
