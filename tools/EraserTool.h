#pragma once

#include "core/Tool.h"

// The eraser: erases along the pointer; Shift erases a straight line from the
// press instead, Control turning it in 15 degree steps, committed when Shift
// is let go or at the release.
class EraserTool : public Tool {
public:
    using Tool::Tool;
    bool press(const ToolPointerEvent& event) override;
    bool move(const ToolPointerEvent& event) override;
    bool release(const ToolPointerEvent& event) override;
    bool heldKeyChanged(int key, bool down, const ToolPointerEvent& event) override;

    // A straight line is being drawn, and whether it snaps its angle.
    bool lineMode = false;
    bool lineSnap = false;

private:
    void commitLine(QPointF point, double pressure);

    QPointF pressPoint;
    double maxPressure = 1.0;
};
