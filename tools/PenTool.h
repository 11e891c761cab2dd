#pragma once

#include "tools/Tool.h"

#include <QPointF>
#include <QVector>

// One node of the pen tool's path with its two handles.
struct PenNode {
    QPointF position;
    QPointF inHandle;
    QPointF outHandle;
    bool corner = false;
    bool sharp = false;
};

// Builds a Bezier path node by node. An unfinished path is never committed by
// a tool switch: activating or deactivating clears it.
class PenTool : public Tool {
public:
    using Tool::Tool;

    void activate() override;
    void deactivate() override;

    void clearPath();
    // Takes back the last placed node; false when the path has none.
    bool removeLastPoint();

    QVector<PenNode> nodes;
    QVector<QPointF> nodePositions;
    QPointF pointerPosition;
    QPointF hoverPoint;
    bool heldControl = false;
    bool heldAlt = false;
    bool heldShift = false;
    int mode = 0;
    QPointF dragOrigin;
    bool handleDragged = false;
    bool closing = false;
    bool cornerClick = false;
};
