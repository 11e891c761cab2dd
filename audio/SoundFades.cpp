/*
 * Computes fade gains by easing the decibel level, not the amplitude, so halfway either ramp sits
 * at -30 dB, about 0.032.
 */
#include "audio/SoundFades.h"

#include <algorithm>
#include <cmath>

namespace {

double smoothstep(double x) {
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3.0 - 2.0 * x);
}

const double sixtyDecibels = std::log(1000.0);

} // namespace

double fadeInGain(double x) {
    return std::exp(-sixtyDecibels * (1.0 - smoothstep(x)));
}

double fadeOutGain(double x) {
    return std::exp(-sixtyDecibels * smoothstep(x));
}
