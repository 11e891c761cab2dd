#pragma once

#include "core/Tool.h"
#include "model/ThickCubic.h"

#include <QPointF>
#include <QVector>

#include <utility>
#include <vector>

// One node of the pen tool's path with its two handles. A sharp node is a
// corner of the path: its handles move apart and its pieces meet sharply.
struct PenNode {
    QPointF position;
    QPointF inHandle;
    QPointF outHandle;
    bool sharp = true;
    // Made a corner by an Alt click: auto curve keeps its handles collapsed
    // and the next node's incoming one too.
    bool corner = false;
};

// A node's incoming and outgoing handle.
using PenHandles = std::pair<QPointF, QPointF>;

// Smooth handles through the points: each reaches 2x of the chord to its
// neighbour along the bisecting tangent (a third at x = 1/6); open ends,
// corners and coincident neighbours keep them on the point.
std::vector<PenHandles> computeAutoHandles(const std::vector<QPointF>& points, bool closed,
                                           double x, const std::vector<bool>& corners);
// Pieces from point to point with the handles; none unless there are two
// points or more and a handle pair for each.
std::vector<ThickCubic> cubicsFromHandles(const std::vector<QPointF>& points,
                                          const std::vector<PenHandles>& handles, bool closed);

// Builds a Bezier path node by node: a click adds a node, a drag pulls its
// handles, a click on the first node closes the path, Return ends it open.
// An unfinished path is never committed by a tool switch.
class PenTool : public Tool {
public:
    using Tool::Tool;
    bool press(const ToolPointerEvent& event) override;
    // Also called without a button held, so that the rubber band follows.
    bool move(const ToolPointerEvent& event) override;
    bool followsHover() const override { return true; }
    bool release(const ToolPointerEvent& event) override;
    void activate() override;
    void deactivate() override;
    bool cancel() override { return cancelPenPath(); }
    bool commit() override { return commitPenPath(); }
    bool removeLast() override { return removeLastNode(); }
    void optionsChanged() override { refreshAutoCurve(); }

    void clearPath();
    // ---- Curves ------------------------------------------------------------------------------
    bool autoCurve() const;
    // The handle reach of auto curve: strength / 300 (1/6 at 50).
    double autoCurveFactor() const;
    void applyAutoCurve(bool closed);
    // After a change of the auto-curve options: smooths the path again.
    void refreshAutoCurve();
    std::vector<ThickCubic> buildCubics(bool closed) const;
    std::vector<ThickCubic> autoCurvePath(bool closed) const;

    // ---- What the canvas draws -----------------------------------------------------------------
    std::vector<ThickCubic> displayPath() const;
    // The points the preview runs through, and whether it closes.
    std::pair<std::vector<QPointF>, bool> previewPoints() const;
    bool extendsPath() const;
    ThickCubic rubberBandPiece() const;
    QPointF firstNodePosition() const;
    QPointF lastNodePosition() const;
    QPointF firstInHandle() const;
    QPointF firstOutHandle() const;
    QPointF lastInHandle() const;
    QPointF lastOutHandle() const;
    bool showFirstHandles() const;
    bool showLastHandles() const;

    // ---- Gestures and keys
    // ----------------------------------------------------------------------- Within this scene
    // distance of the first node a click closes the path.
    double closeDistance() const;
    bool nearFirstNode(QPointF point) const;
    // With Shift, the point turned about the anchor to a multiple of 15 degrees.
    static QPointF snapToAngle(const PenNode& anchor, QPointF point, bool shift);
    // Escape: drops the path; false when there is none.
    bool cancelPenPath();
    // Return: commits a path of two nodes or more; false otherwise.
    bool commitPenPath();
    // Backspace: takes back the last node; false when the path is empty.
    bool removeLastNode();
    void modifiersChanged(bool control, bool alt, bool shift);
    void updateHover(bool control, bool alt, bool shift);

    QVector<PenNode> nodes;
    QVector<QPointF> nodePositions;
    QPointF pointerPosition;
    QPointF hoverPoint;
    bool heldControl = false;
    bool heldAlt = false;
    bool heldShift = false;
    // 0 hovering, 1 placing a node, 2 closing drag, 3 moving the last node,
    // 4 its out-handle, 5 its in-handle.
    int mode = 0;
    QPointF dragOrigin;
    bool handleDragged = false;
    bool closing = false;
    bool cornerClick = false;

private:
    void commit(bool closed);
    void rebuildNodePositions();
    void refresh() const;
    void makeLastNodeCorner();
    bool hoveringWithAltAlone() const;
    std::vector<QPointF> positions() const;
    std::vector<bool> corners() const;
    // The computed handles of a node over the preview points, when auto
    // curve gives it some.
    bool computedHandles(int index, PenHandles& handles) const;
};

class ToolService;

// The pen tool of the tool service's registry; null before it is filled.
PenTool* penTool(const ToolService& tools);
