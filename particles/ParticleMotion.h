#pragma once

#include "particles/ParticleText.h"

#include <QPointF>

#include <algorithm>
#include <cstdint>

// The closed-form motion of one particle and the small helpers the particle
// and light evaluations share.

inline double clamp01(double value) {
    return std::clamp(value, 0.0, 1.0);
}
// A normalised position (-1..1) in scene units.
inline double halfScaled(double a, double b) {
    return a * b * 0.5;
}
// A normalised extent in scene units.
inline double absScaled(double a, double b) {
    return (a < 0 ? -a : a) * b;
}
// The curve's smoothstepped value at x (clamped to [0, 1]); a curve of fewer
// than two points is the identity.
double sampleParticleCurve(const ParticleCurve& curve, double x);

// A particle's start state, from which its position at any age follows.
struct ParticleMotion {
    double x0 = 0.0, y0 = 0.0;
    double vx0 = 0.0, vy0 = 0.0;
    double ax = 0.0, ay = 0.0;
    double drag = 0.0; // the rate k: velocity decays by e^(-k) a frame
    std::uint32_t seed = 0;
    double turbulence = 0.0, turbulenceRate = 0.0;
    double swayX = 0.0, swayY = 0.0;
    double swayAmplitude = 0.0, swayFrequency = 0.0, swayPhase = 0.0;

    QPointF positionAt(double age) const;
    // Without turbulence, which only wobbles the position.
    QPointF velocityAt(double age) const;
};
