#pragma once

#include <QPointF>

#include <vector>

// Sits between raw pointer samples and the stored points of a freehand stroke:
// each sample answers with zero or more stabilized points, one pressure each.
class IncrementalStabilizer {
public:
    virtual ~IncrementalStabilizer() = default;

    // Empties both outputs, then appends the stabilized points for this sample.
    // dtSeconds is the time since the previous event, 0 without timestamps.
    virtual void process(const QPointF& pointer, double pressure, double dtSeconds,
                         std::vector<QPointF>& outPoints, std::vector<double>& outPressures) = 0;

    // Drains the tip to the final pointer position along a smooth curve and
    // deactivates; the last output point is exactly the pointer.
    void finish(const QPointF& pointer, double pressure, std::vector<QPointF>& outPoints,
                std::vector<double>& outPressures);

    void reset();

    QPointF position;
    double pressure = 1.0;
    bool active = false;
    QPointF direction;
    double drainStep = 4.0;
};

// String length in pixels for a stabilization amount (0..100).
double stringStabilizerLength(int amount);
