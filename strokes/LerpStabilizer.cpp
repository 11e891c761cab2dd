/*
 * Smooths a freehand stroke by moving the tip a fraction of the way to each new pointer sample.
 * begin() must come first, since process() returns nothing while inactive; finish() in the base
 * class then closes the remaining gap from the same position, pressure and direction.
 */
#include "strokes/LerpStabilizer.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double referenceInterval = 0.008333333333333333;
}

void LerpStabilizer::begin(const QPointF& point, double startPressure, double startFactor) {
    position = point;
    pressure = startPressure;
    active = true;
    factor = startFactor;
    direction = QPointF();
    drainStep = 4.0;
}

void LerpStabilizer::process(const QPointF& pointer, double newPressure, double dtSeconds,
                             std::vector<QPointF>& outPoints, std::vector<double>& outPressures) {
    outPoints.clear();
    outPressures.clear();
    if (!active)
        return;
    const double f = factor;
    // Compounds the fraction over the elapsed time: a factor of 0.5 over two reference intervals
    // gives 1 - 0.5 * 0.5 = 0.75.
    const double h = dtSeconds > 0 ? 1.0 - std::pow(1.0 - f, dtSeconds / referenceInterval) : f;
    // The pressure follows even when the move itself is too small to count.
    pressure += (newPressure - pressure) * std::clamp(h, 0.0, 1.0);

    const QPointF delta = pointer - position;
    const double d = std::hypot(delta.x(), delta.y());
    // The position stays put, so small moves add up until they pass minMove.
    if (d < minMove)
        return;
    if (f >= 1.0) {
        direction = delta / d;
        position = pointer;
        pressure = newPressure;
        outPoints.push_back(pointer);
        outPressures.push_back(newPressure);
        return;
    }
    // Distance raises the fraction so the tip cannot lag far behind: factor 0.2 and d = 40 give
    // 0.4.
    double w = std::min(f + catchUp * d, 1.0);
    if (dtSeconds > 0)
        w = std::clamp(1.0 - std::pow(1.0 - w, dtSeconds / referenceInterval), 0.0, 1.0);
    const QPointF tip = position + delta * w;
    const QPointF moved = tip - position;
    const double movedLength = std::hypot(moved.x(), moved.y());
    if (movedLength > 1e-6)
        direction = moved / movedLength;
    position = tip;
    outPoints.push_back(tip);
    outPressures.push_back(pressure);
}
