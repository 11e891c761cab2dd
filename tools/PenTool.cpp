#include "tools/PenTool.h"

#include "core/Director.h"
#include "core/ToolSettingsService.h"
#include "core/canvasedit/PenPath.h"

#include <QLineF>

#include <algorithm>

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
        result.push_back(
            {nodes[i - 1].position, nodes[i - 1].outHandle, nodes[i].inHandle, nodes[i].position});
    if (closing && nodes.size() > 1)
        result.push_back({nodes.back().position, nodes.back().outHandle, nodes.front().inHandle,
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
    if (mode == 1 && !handleDragged && !nodes.isEmpty())
        nodes.back().automatic = true;
    mode = 0;
    return true;
}

void PenTool::refreshAutoCurve() {
    const ToolColorSlot& pen = director->toolSettings().toolColorSlot(PenSlot);
    if (!pen.autocurve || nodes.size() < 2)
        return;
    // Catmull-Rom tangents: a third of the way to each neighbour at full strength.
    const double scale = std::clamp(pen.autocurveStrength, 0.0, 100.0) / 100.0 / 3.0;
    for (int i = 0; i < nodes.size(); ++i) {
        PenNode& node = nodes[i];
        if (!node.automatic || node.corner || node.sharp)
            continue;
        const QPointF previous = nodes[std::max(i - 1, 0)].position;
        const QPointF next = nodes[std::min(i + 1, int(nodes.size()) - 1)].position;
        const QPointF tangent = (next - previous) * scale;
        node.outHandle = node.position + tangent;
        node.inHandle = node.position - tangent;
    }
    director->updateViewer(true);
}
