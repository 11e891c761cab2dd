#include "tools/PenTool.h"

#include "core/Director.h"

void PenTool::activate() {
    clearPath();
}

void PenTool::deactivate() {
    const bool discarded = !nodes.isEmpty();
    clearPath();
    if (discarded && director)
        director->updateViewer(false);
}

void PenTool::clearPath() {
    nodes.clear();
    nodePositions.clear();
    pointerPosition = QPointF();
    hoverPoint = QPointF();
    heldControl = false;
    heldAlt = false;
    heldShift = false;
    mode = 0;
    handleDragged = false;
    closing = false;
    cornerClick = false;
}

bool PenTool::removeLastPoint() {
    if (nodes.isEmpty())
        return false;
    nodes.removeLast();
    if (!nodePositions.isEmpty())
        nodePositions.removeLast();
    closing = false;
    return true;
}
