/*
 * Turns a wind setting and a clock tick into a force without any stored state. The tick becomes a
 * time, which runs through hashed value noise in three octaves to give four signals; these bend
 * the angle and scale the push along and across it.
 */
#include "physics/WindForce.h"

#include "model/PropKeyframes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

std::uint32_t lowbias32(std::uint32_t h) {
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

// Smooth value noise in [0, 1].
double valueNoise(double x, std::uint32_t seed) {
    const double floor = std::floor(x);
    const auto i = std::uint32_t(std::int32_t(floor));
    const double u = x - floor;
    // Smoothstep weight: u = 0.25 gives 0.15625. Its slope is zero at both ends, so the noise has
    // no kink where two cells meet.
    const double w = u * u * (3.0 - 2.0 * u);
    const auto hash = [seed](std::uint32_t j) {
        return double(lowbias32(seed - j * 0x61C88647u)) / 4294967295.0;
    };
    return hash(i) * (1.0 - w) + hash(i + 1) * w;
}

// The weights add up to 1, which keeps the sum in [0, 1] as the callers' rescaling to [-1, 1]
// expects.
double octaves(double x, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    return 0.28 * valueNoise(2.03 * x, a) + 0.57 * valueNoise(x, b) +
           0.15 * valueNoise(4.11 * x, c);
}

} // namespace

QPointF windForce(const WindKeyframe& wind, int tick, int fps) {
    const double strength = wind.strength;
    // Written as a negation so that a NaN strength also gives no force.
    if (!(strength > 1e-8))
        return {};
    const double force = strength * 1800.0;
    const double turbulence = std::clamp(wind.turbulence, 0.0, 10.0);
    const double degrees = std::numbers::pi / 180.0;
    if (turbulence <= 1e-8)
        return QPointF(std::cos(wind.angle * degrees), std::sin(wind.angle * degrees)) * force;
    const double k = turbulence / 10.0;
    const double t = double(tick) / std::max(fps, 1) * (k * 1.15 + 0.55);
    const double lift = octaves(1.85 * t, 12, 11, 13);
    const double gust = 2.0 * octaves(0.48 * t, 20, 19, 21) - 1.0;
    const double wander = 2.0 * octaves(2.15 * t, 30, 29, 31) - 1.0;
    const double calm = octaves(0.55 * t, 4, 3, 5);
    const double phi = (wind.angle + turbulence * (7.0 * wander + 12.0 * gust)) * degrees;
    // With k = 1 and both calm and lift at 0 the factor would be 1 - 1.15 = -0.15; the clamp stops
    // the push from reversing along phi.
    const double along =
        std::max(0.0, force * (1.0 + k * (2.0 * 1.15 * (calm - 0.5) + 2.4 * lift * lift)));
    const double across = force * k * 2.2 * (0.72 * gust + 0.55 * wander);
    return {along * std::cos(phi) - across * std::sin(phi),
            along * std::sin(phi) + across * std::cos(phi)};
}
