/*
 * Ends a stabilized stroke and holds the small state shared by the stabilizers. While a stroke is
 * active, a subclass moves position, pressure and direction with each sample, and finish() uses
 * these to carry the tip over the gap left by smoothing. After that the object is inactive until a
 * subclass activates it again.
 */
#include "strokes/IncrementalStabilizer.h"

#include <algorithm>
#include <cmath>

void IncrementalStabilizer::finish(const QPointF& pointer, double finalPressure,
                                   std::vector<QPointF>& outPoints,
                                   std::vector<double>& outPressures) {
    outPoints.clear();
    outPressures.clear();
    if (!active)
        return;
    const QPointF delta = pointer - position;
    const double d = std::hypot(delta.x(), delta.y());
    // A tip already on the pointer yields no points, but the stroke still ends.
    if (d > 1e-6) {
        // Without an earlier movement there is no tangent to leave along, so the gap closes in one
        // step.
        if (std::hypot(direction.x(), direction.y()) < 1e-6) {
            outPoints.push_back(pointer);
            outPressures.push_back(finalPressure);
        } else {
            // Hermite curve from the tip, leaving along the last movement, so the
            // stroke bends into the final pointer instead of kinking.
            const int n =
                std::clamp(static_cast<int>(std::lround(d / std::max(drainStep, 2.0))), 2, 24);
            const QPointF startTangent = direction * (0.8 * d);
            const QPointF endTangent = (delta / d) * (0.8 * d);
            const QPointF start = position;
            const double oldPressure = pressure;
            // u = 0 would repeat the current tip, so i starts at 1. For d = 20 and drainStep 4, n
            // is 5 and u runs 0.2, 0.4 up to 1.
            for (int i = 1; i <= n; ++i) {
                const double u = double(i) / n;
                const double u2 = u * u;
                const double u3 = u2 * u;
                QPointF p = start * (2 * u3 - 3 * u2 + 1) + startTangent * (u3 - 2 * u2 + u) +
                            pointer * (3 * u2 - 2 * u3) + endTangent * (u3 - u2);
                // Rounding in the blend could miss the pointer by a hair.
                if (i == n)
                    p = pointer;
                outPoints.push_back(p);
                outPressures.push_back(oldPressure + (finalPressure - oldPressure) * u);
            }
        }
        position = pointer;
        pressure = finalPressure;
    }
    active = false;
}

void IncrementalStabilizer::reset() {
    active = false;
    pressure = 1.0;
    direction = QPointF();
    drainStep = 4.0;
}

// An amount of 50 gives 20 pixels; amounts above 100 stay at 40.
double stringStabilizerLength(int amount) {
    return amount > 0 ? std::min(amount, 100) * 0.4 : 0.0;
}
