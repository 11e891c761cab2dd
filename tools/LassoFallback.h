#pragma once

#include "core/Tool.h"

// A Control or Shift press on empty canvas that the current tool does not
// take draws a lasso; on release the canvas input selects what it encloses,
// Shift's way or Control's. The canvas offers it every press no tool took.
class LassoFallback : public Tool {
public:
    using Tool::Tool;
    bool press(const ToolPointerEvent& event) override;
    bool move(const ToolPointerEvent& event) override;
    bool release(const ToolPointerEvent& event) override;
    bool cancel() override;

private:
    bool drawing = false;
    bool shiftLasso = false;
};
