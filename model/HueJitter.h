#pragma once

#include <QColor>

// The colour with its hue turned by a repeatable amount of up to
// amount × 180 degrees either way (amount clamped to [0, 1]), chosen by the
// seed. Colours without a hue and amounts not above 0 come back unchanged.
QColor jitterHue(const QColor& color, double amount, int seed);
