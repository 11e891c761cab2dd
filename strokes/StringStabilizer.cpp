/*
 * Smooths a stroke by letting the tip follow the pointer at string length: begin sets the state,
 * then each process call yields at most one point.
 */
#include "strokes/StringStabilizer.h"

#include <algorithm>
#include <cmath>

void StringStabilizer::begin(const QPointF& point, double startPressure, double stringLength) {
    position = point;
    pressure = startPressure;
    active = true;
    length = std::max(stringLength, 0.0);
    direction = QPointF();
    drainStep = std::max(0.5 * length, 2.0);
}

void StringStabilizer::process(const QPointF& pointer, double newPressure, double /*dtSeconds*/,
                               std::vector<QPointF>& outPoints, std::vector<double>& outPressures) {
    outPoints.clear();
    outPressures.clear();
    if (!active)
        return;
    const QPointF delta = pointer - position;
    const double c = std::hypot(delta.x(), delta.y());
    if (length <= 0) {
        if (c > 1e-6)
            direction = delta / c;
        position = pointer;
        pressure = newPressure;
        outPoints.push_back(pointer);
        outPressures.push_back(newPressure);
        return;
    }
    if (length >= c)
        return;
    // The fraction that leaves exactly one string length: with length 10 and the pointer 25 away,
    // r is 0.6, the tip moves 15, and pressure covers 60% of its change.
    const double r = (c - length) / c;
    position += delta * r;
    pressure += (newPressure - pressure) * r;
    if (c > 1e-6)
        direction = delta / c;
    outPoints.push_back(position);
    outPressures.push_back(pressure);
}
