#pragma once

#include "core/Tool.h"

#include <QPointF>

#include <map>
#include <vector>

class Figure;

// Poses the first selected figure by inverse kinematics: the selected
// segment's end follows the pointer while its chain turns, Anchor segments
// holding where they are. The tool registry holds it for the IK tool, whose
// presses the canvas input turns into its drag operations.
class IKTool : public Tool {
public:
    using Tool::Tool;
    bool picksTweenHandles() const override { return true; }
    // chainLimit 0 takes the chain up to the root (or a Static segment).
    void beginDrag(QPointF point, int chainLimit, bool noPins);
    // The drag built again from its press, after its figure was rooted elsewhere.
    void restartDrag();
    // Poses the figure; the caller then rebuilds it and the figures hanging
    // on it (Director::buildFigure), which makes their shapes.
    void drag(QPointF point);
    void endDrag();
    // Length times the figure's scale of the segment and all its ancestors.
    static double chainReach(const Figure& figure, int segmentId);

    bool active = false;
    bool figurePinMode = false;
    std::vector<int> chain;
    QPointF basePoint;
    std::vector<int> excludedSegments;
    std::map<int, QPointF> pins;
    QPointF figurePositionAtPress;
    QPointF pressPoint;
    int pressChainLimit = 0;
    bool pressNoPins = false;
    bool chainPinMode = false;
    int targetSegment = -1;

private:
    void buildChain(const Figure& figure, int selected, int chainLimit);
    void dragChain(QPointF point);
    // Mode A (the chain with pins) and, without a pointer target, mode B.
    void dragWithPins(const QPointF* point);
};
