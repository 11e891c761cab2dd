#pragma once

#include "strokes/StrokeEditTarget.h"

#include <QLineF>
#include <QPointF>

#include <vector>

class Figure;

// One anchor dot of the edit overlay, in world coordinates.
struct DrawingStrokeAnchorMarker {
    QPointF position;
    DrawingStrokeEditTarget target;
    bool isHole = false;
};

// Every anchor of the figure's strokes; holes only of filled strokes.
std::vector<DrawingStrokeAnchorMarker> drawingStrokeAnchorMarkers(const Figure& figure);
// Lines from an anchor target to its handles.
std::vector<QLineF> editTargetHandleLines(const Figure& figure,
                                          const DrawingStrokeEditTarget& target);
// The handles of both anchors of a piece target.
std::vector<QLineF> pieceHandleLines(const Figure& figure, const DrawingStrokeEditTarget& target);
