#include "tools/PenTool.h"

#include "core/Director.h"
#include "core/canvasedit/PenPath.h"

#include <QLineF>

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

std::vector<CubicPiece> PenTool::pieces() const {
    std::vector<CubicPiece> result;
    for (int i = 1; i < nodes.size(); ++i)
        result.push_back({nodes[i - 1].position, nodes[i - 1].outHandle, nodes[i].inHandle,
                          nodes[i].position});
    if (closing && nodes.size() > 1)
        result.push_back(
            {nodes.back().position, nodes.back().outHandle, nodes.front().inHandle,
             nodes.front().position});
    return result;
}

bool PenTool::press(const ToolPointerEvent& event) {
    const QPointF p = event.position;
    if (nodes.size() > 1 && QLineF(p, nodes.front().position).length() <= closeDistance) {
        closing = true;
        commitPenPath(*director);
        return true;
    }
    nodes.append(PenNode{p, p, p, false, false});
    nodePositions.append(p);
    pointerPosition = p;
    dragOrigin = p;
    handleDragged = false;
    mode = 1;
    director->updateViewer(true);
    return true;
}

bool PenTool::move(const ToolPointerEvent& event) {
    pointerPosition = event.position;
    if (mode == 1 && !nodes.isEmpty()) {
        // The out handle follows the pointer, the in handle mirrors it.
        PenNode& node = nodes.back();
        node.outHandle = event.position;
        node.inHandle = 2 * node.position - event.position;
        handleDragged = true;
    } else {
        closing = nodes.size() > 1 &&
                  QLineF(event.position, nodes.front().position).length() <= closeDistance;
    }
    director->updateViewer(true);
    return true;
}

bool PenTool::release(const ToolPointerEvent&) {
    mode = 0;
    return true;
}
