#pragma once

#include "core/Tool.h"

// Drags out a line or circle segment; the line and circle tools are two objects.
// The first drag makes a figure of one segment; with one figure selected, each
// drag grows it by a segment from the end of the selected one. The press is
// the canvas's own: it selects what is under the pointer.
class LineCircleTool : public Tool {
public:
    using Tool::Tool;
    bool move(const ToolPointerEvent& event) override;
    bool release(const ToolPointerEvent& event) override;
};
