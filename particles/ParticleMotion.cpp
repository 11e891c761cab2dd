/*
 * Evaluates life curves and particle motion directly from the age, without stepping through
 * earlier frames, so frames can be asked for in any order. positionAt adds turbulence and sway to
 * the path given by drag and acceleration; velocityAt is the derivative of that path with its
 * sway.
 */
#include "particles/ParticleMotion.h"

#include <cmath>

double sampleParticleCurve(const ParticleCurve& curve, double x) {
    x = clamp01(x);
    if (curve.size() < 2)
        return x;
    if (x <= curve.front().x())
        return curve.front().y();
    if (x >= curve.back().x())
        return curve.back().y();
    for (std::size_t i = 1; i < curve.size(); ++i) {
        const QPointF& b = curve[i];
        if (x > b.x())
            continue;
        const QPointF& a = curve[i - 1];
        // Coincident points would divide by zero; they act as a step.
        if (b.x() - a.x() <= 1e-9)
            return b.y();
        // Eases inside each segment: from (0, 0) to (1, 1), x = 0.25 gives 0.0625 * 2.5 = 0.156.
        const double s = (x - a.x()) / (b.x() - a.x());
        return a.y() + (b.y() - a.y()) * s * s * (3.0 - 2.0 * s);
    }
    return curve.back().y();
}

QPointF ParticleMotion::positionAt(double t) const {
    double x = 0.0;
    double y = 0.0;
    if (drag > 1e-9) {
        // g is the integral of e^(-drag * t); velocity tends to ax / drag. A drag near zero takes
        // the other branch, since this one divides by it.
        const double g = (1.0 - std::exp(-drag * t)) / drag;
        x = x0 + (vx0 - ax / drag) * g + (ax / drag) * t;
        y = y0 + (vy0 - ay / drag) * g + (ay / drag) * t;
    } else {
        x = x0 + vx0 * t + ax * t * t / 2.0;
        y = y0 + vy0 * t + ay * t * t / 2.0;
    }
    if (turbulence > 0.0) {
        const double q = std::max(turbulenceRate, 0.01) * t;
        // Separate seed bits shift each axis's wave; the factor t makes the wobble zero at birth
        // and wider with age.
        x += std::sin((seed & 1023) * 0.007 + 2.1 * q) * turbulence * t * 0.15;
        y += std::cos(((seed >> 10) & 1023) * 0.009 + 2.9 * q) * turbulence * t * 0.15;
    }
    if (swayAmplitude > 0.0) {
        const double w = std::sin(2.0 * M_PI * swayFrequency * t + swayPhase);
        x += swayX * w * swayAmplitude;
        y += swayY * w * swayAmplitude;
    }
    return {x, y};
}

QPointF ParticleMotion::velocityAt(double t) const {
    double vx = 0.0;
    double vy = 0.0;
    if (drag > 1e-9) {
        const double e = std::exp(-drag * t);
        vx = (vx0 - ax / drag) * e + ax / drag;
        vy = (vy0 - ay / drag) * e + ay / drag;
    } else {
        vx = vx0 + ax * t;
        vy = vy0 + ay * t;
    }
    if (swayAmplitude > 0.0) {
        const double c = std::cos(2.0 * M_PI * swayFrequency * t + swayPhase) * swayAmplitude *
                         2.0 * M_PI * swayFrequency;
        vx += swayX * c;
        vy += swayY * c;
    }
    return {vx, vy};
}
