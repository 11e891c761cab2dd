#pragma once

#include "geometry/DrawingAnchorMapping.h"
#include "model/DrawingStroke.h"

#include <QPointF>

#include <vector>

// The edit tool's nine-handle box around the active drawing stroke, in scene
// units, and what a drag of one of its handles started from.
struct StrokeTransformBox {
    bool active = false;
    int figureId = -1;
    int segmentId = -1;
    int strokeIndex = -1;
    QPointF centre;
    double angle = 0.0; // radians
    double halfWidth = 0.0;
    double halfHeight = 0.0;
    // -1 none, 0..3 corners, 4..7 edge middles, 8 rotation, 9 move.
    int handle = -1;

    QPointF pressCentre;
    double pressAngle = 0.0;
    double pressHalfWidth = 0.0;
    double pressHalfHeight = 0.0;
    QPointF pressPoint;
    // The stroke as it was at the press, in scene space when the mapping is
    // used: every drag step starts again from it, so rounding never piles up.
    std::vector<DrawingStroke> pressStrokes;
    DrawingAnchorMapping mapping;
    bool mappingUsed = false;
    bool undoOpen = false;
};
