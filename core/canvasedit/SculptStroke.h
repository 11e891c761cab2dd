#pragma once

#include "strokes/AnchorEditing.h"
#include "strokes/StrokeEditTarget.h"

#include <QPointF>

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
