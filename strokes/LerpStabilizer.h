#pragma once

#include "strokes/IncrementalStabilizer.h"

// The tip eases towards the pointer by a fraction per reference interval of
// 1/120 s, so the smoothing feels the same at any event rate.
class LerpStabilizer : public IncrementalStabilizer {
public:
    void process(const QPointF& pointer, double pressure, double dtSeconds,
                 std::vector<QPointF>& outPoints, std::vector<double>& outPressures) override;

    // factor must already be limited to (0, 1].
    void begin(const QPointF& point, double pressure, double factor);

    double factor = 1.0;
    double minMove = 0.1;
    double catchUp = 0.005;
};
