#pragma once

#include "tools/ShapeOutline.h"
#include "tools/Tool.h"

#include <QPointF>
#include <QVector>

#include <vector>

// One node of the pen tool's path with its two handles.
struct PenNode {
    QPointF position;
    QPointF inHandle;
    QPointF outHandle;
    bool corner = false;
    bool sharp = false;
    // Placed by a click without a drag: auto-curve derives its handles.
    bool automatic = false;
};

// Builds a Bezier path node by node. An unfinished path is never committed by
// a tool switch: activating or deactivating clears it.
class PenTool : public Tool {
public:
    using Tool::Tool;

    // A press places a node, or closes the path on its first node; a drag
    // pulls the new node's handles; moves without a press follow the pointer.
    bool press(const ToolPointerEvent& event) override;
    bool move(const ToolPointerEvent& event) override;
    bool release(const ToolPointerEvent& event) override;
    void activate() override;
    void deactivate() override;

    void clearPath();
    // With the pen's auto-curve on and two nodes or more, gives the
    // automatic nodes smooth handles along their neighbours, as long as the
    // auto-curve strength says, and refreshes the canvas.
    void refreshAutoCurve();
    // Takes back the last placed node; false when the path has none.
    bool removeLastPoint();
    // The path's pieces from node to node, with the piece back to the first
    // node while it closes.
    std::vector<CubicPiece> pieces() const;
    // Pointers within this distance of the first node close the path.
    static constexpr double closeDistance = 8.0;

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
