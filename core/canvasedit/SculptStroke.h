#pragma once

#include "strokes/AnchorEditing.h"
#include "strokes/StrokeEditTarget.h"

#include <QPointF>

#include <algorithm>

// One sculpt or width drag: the travel since the last applied step, and the
// width tool's target, locked by the first step that reaches a stroke, with
// its chain as it was, so every step sets the change of the whole drag.
struct SculptStrokeState {
    double travel = 0.0;
    bool hasLastPoint = false;
    QPointF lastPoint;
    int steps = 0;
    bool widthLocked = false;
    DrawingStrokeChainHit widthTarget;
    double lockedSize = 0.0;
    QPointF pressPoint;
    ThickCubicChain chainSnapshot;
};

// The sculpt brush at a pressure of 0..1: half the pressed diameter, never
// below half a unit, and a strength that a light touch keeps at 0.5.
inline double sculptBrushRadius(double pressure, double thickness) {
    return std::max(pressure * thickness, 1.0) * 0.5;
}
inline double sculptBrushStrength(double pressure, double strength) {
    return std::max(pressure * strength * 0.12, 0.5);
}
// How far from the pointer the width tool looks for a stroke at a brush size.
inline double widthSearchRadius(double size) {
    return std::max(std::min(std::max(size, 1.0), 80.0), 24.0);
}
