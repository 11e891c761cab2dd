#pragma once

#include "strokes/IncrementalStabilizer.h"

// The tip is dragged behind the pointer on a string of fixed length; it moves
// only once the pointer pulls the string taut.
class StringStabilizer : public IncrementalStabilizer {
public:
    void process(const QPointF& pointer, double pressure, double dtSeconds,
                 std::vector<QPointF>& outPoints, std::vector<double>& outPressures) override;

    void begin(const QPointF& point, double pressure, double length);

    double length = 0.0;
};
