#pragma once

#include "core/Tool.h"

// Picks figures, segments and clips and drags what it picked; a press on
// empty canvas starts a rubber band, with Control or Shift the lasso. Its
// drags and release are the canvas input's, shared with the IK tool.
class MoveTool : public Tool {
public:
    using Tool::Tool;
    // The join and attach modes' clicks first, then the pick.
    bool press(const ToolPointerEvent& event) override;
    bool picksTweenHandles() const override { return true; }
    // A press on another part switches to it; the locked part stays as it is.
    bool pressOnLockedPart(const ToolPointerEvent& event) override;
};
